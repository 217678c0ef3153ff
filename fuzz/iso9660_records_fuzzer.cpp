// Lists a disc image whose root folder and the sectors after it are the input: the records,
// their names (Joliet, Rock Ridge entries, continuation areas) and the folders they point at,
// behind volume descriptors that are always valid. The first byte chooses a Joliet tree (bit
// 0), the second the root folder's length (1 to 8 sectors); the rest begins at the root's sector.
// Every listed file must lie inside the image and be found again by its path.
#include <algorithm>
#include <cstdint>
#include <string>

#include "archive/disc_image.h"
#include "fuzz/fuzz_check.h"
#include "testkit/afs_builder.h"
#include "testkit/iso9660_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static vantrel::testkit::TempDir dir;
    const bool bJoliet = (data[0] & 1) != 0;
    const std::size_t nRoot = std::size_t(1 + data[1] % 8) * 2048;
    const std::size_t nRest = size - 2;
    const vantrel::Bytes folder(data + 2, data + 2 + std::min(nRest, nRoot));
    const vantrel::Bytes after(data + 2 + folder.size(), data + size);
    const std::string path = dir.File("input.iso");
    vantrel::testkit::WriteFile(path, vantrel::testkit::ImageWithRootFolder(folder, bJoliet, 0, after));
    vantrel::DiscImage image;
    if (!vantrel::OpenDiscImage(path, image)) {
        Check(image.files.empty());
        return 0;
    }
    for (std::size_t n = 0; n < image.files.size(); ++n) {
        const vantrel::DiscImageFile& f = image.files[n];
        Check(!f.sPath.empty() && f.sPath.front() == '/');
        Check(f.lOffset >= 0 && f.lSize >= 0 && f.lOffset + f.lSize <= image.lImageSize);
        if (n < 64) Check(vantrel::FindDiscImageFile(image, f.sPath) != nullptr);  // each look-up walks the list
    }
    // No more files than records fit in the image.
    Check(static_cast<std::int64_t>(image.files.size()) <= image.lImageSize / 34);
    return 0;
}
