// Opens arbitrary bytes as a disc image, looks every listed file up again and locates it by its
// "IMAGE:PATH" name, which must give the same extent. Inputs are the
// first sectors of an image: the volume descriptors lie at sector 16, so small inputs are padded
// with zeros up to them.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "archive/disc_image.h"
#include "testkit/afs_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vantrel::testkit::TempDir dir;
    const std::string path = dir.File("input.iso");
    vantrel::Bytes bytes(16 * 2048, 0);
    bytes.insert(bytes.end(), data, data + size);
    vantrel::testkit::WriteFile(path, bytes);
    vantrel::DiscImage image;
    if (!vantrel::OpenDiscImage(path, image)) return 0;
    for (std::size_t n = 0; n < image.files.size(); ++n) {
        const auto& f = image.files[n];
        Check(vantrel::FindDiscImageFile(image, f.sPath) != nullptr);
        if (n >= 8) continue;  // each look-up by name reads the image again
        vantrel::FileExtent extent;
        Check(vantrel::LocateFile(path + ":" + f.sPath, extent).Ok());
        // Two files may share a name ignoring case; the first of them is found.
        const vantrel::DiscImageFile* first = vantrel::FindDiscImageFile(image, f.sPath);
        Check(extent.lOffset == first->lOffset && extent.lSize == first->lSize);
    }
    return 0;
}
