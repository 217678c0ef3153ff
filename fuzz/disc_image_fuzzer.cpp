// Opens arbitrary bytes as a disc image and looks every listed file up again. Inputs are the
// first sectors of an image: the volume descriptors lie at sector 16, so small inputs are padded
// with zeros up to them.
#include <cstdint>
#include <string>

#include "archive/disc_image.h"
#include "testkit/afs_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vantrel::testkit::TempDir dir;
    const std::string path = dir.File("input.iso");
    vantrel::Bytes bytes(16 * 2048, 0);
    bytes.insert(bytes.end(), data, data + size);
    vantrel::testkit::WriteFile(path, bytes);
    vantrel::DiscImage image;
    std::string reason;
    if (!vantrel::OpenDiscImage(path, image, reason)) return 0;
    for (const auto& f : image.files)
        if (vantrel::FindDiscImageFile(image, f.sPath) == nullptr) __builtin_trap();
    return 0;
}
