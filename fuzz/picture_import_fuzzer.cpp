// The picture import on arbitrary containers: listing the pictures never fails on a container
// the walk accepts, putting every picture back as it is changes no byte, and a picture of new
// colours gives a container that lists the same pictures and shows those colours where the
// palette held them. The input is the container itself (the container seeds start it off).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "media/picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vantrel::Bytes container(data, data + size);
    std::vector<vantrel::PictureShape> shapes;
    std::string error;
    if (!vantrel::ListContainerPictures(container, shapes, error)) {
        Check(!error.empty());
        return 0;
    }
    for (std::size_t k = 0; k < shapes.size() && k < 16; ++k) {
        const auto number = static_cast<std::int32_t>(k);
        vantrel::InputPicture now;
        if (!shapes[k].refusal.empty() || !vantrel::CurrentPicture(container, number, now)) continue;
        Check(now.width == shapes[k].width && now.height == shapes[k].height);
        // The picture as it is changes nothing.
        vantrel::Bytes out;
        std::vector<std::int32_t> changed;
        Check(vantrel::ReplacePictures(container, {{number, now}}, false, out, changed, error));
        Check(changed.empty() && out == container);

        // Its pixels moved on by one index: a real change, in the palette it already has.
        vantrel::InputPicture moved = now;
        for (std::uint8_t& index : moved.indices)
            index = static_cast<std::uint8_t>((index + 1) % std::max(1, moved.PaletteEntries()));
        if (!vantrel::ReplacePictures(container, {{number, moved}}, (size & 1) != 0, out, changed, error)) {
            Check(!error.empty());
            continue;
        }
        std::vector<vantrel::PictureShape> after;
        Check(vantrel::ListContainerPictures(out, after, error));
        Check(after.size() == shapes.size());
        for (std::size_t j = 0; j < after.size(); ++j)
            Check(after[j].width == shapes[j].width && after[j].height == shapes[j].height && after[j].colours == shapes[j].colours);
        vantrel::InputPicture shown;
        Check(vantrel::CurrentPicture(out, number, shown));
        Check(shown.width == moved.width && shown.height == moved.height);
        // Swizzled sizes that are not whole 16 × 4 blocks have pixels no stored byte reaches.
        const bool wholeBlocks = !shapes[k].swizzled || (shapes[k].width % 16 == 0 && shapes[k].height % 4 == 0);
        if (wholeBlocks) {
            vantrel::Bytes want = moved.Rgba(), got = shown.Rgba();
            for (std::size_t p = 3; p < want.size(); p += 4) want[p] = got[p] = 0;
            Check(want == got);
        }
    }
    return 0;
}
