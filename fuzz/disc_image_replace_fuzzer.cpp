// Replaces files of arbitrary bytes taken as a disc image with new files of several lengths
// (empty, shorter, equal, one byte past the old sectors). A refused replacement is fine; an
// accepted one must plan only inside the image and the file's own sectors, and once written
// the image must open again with the new bytes at the new extent and every other file at its
// extent with its bytes. Inputs are the first sectors of an image after the 16 sectors of its
// system area, which are zeros here.
#include <algorithm>
#include <cstdint>
#include <string>

#include "archive/disc_image.h"
#include "archive/disc_image_replace.h"
#include "fuzz/fuzz_check.h"
#include "platform/binary_file.h"
#include "testkit/afs_builder.h"

namespace {

vantrel::Bytes Extent(const std::string& path, std::int64_t offset, std::int64_t size) {
    vantrel::Bytes bytes(static_cast<std::size_t>(size));
    vantrel::BinaryFile file(path, vantrel::BinaryFile::Mode::Read);
    Check(file.ReadAt(offset, bytes.data(), size));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel;
    static testkit::TempDir dir;
    const std::string input = dir.File("input.iso"), work = dir.File("work.iso"), newFile = dir.File("new.bin");
    Bytes bytes(16 * 2048, 0);
    bytes.insert(bytes.end(), data, data + size);
    testkit::WriteFile(input, bytes);
    DiscImage image;
    if (!OpenDiscImage(input, image)) return 0;
    for (std::size_t n = 0; n < image.files.size() && n < 4; ++n) {
        const DiscImageFile f = image.files[n];
        const std::int64_t span = (f.lSize + 2047) / 2048 * 2048;
        for (const std::int64_t length : {std::int64_t(0), f.lSize / 2, f.lSize, span + 1}) {
            testkit::WriteFile(work, bytes);
            DiscImageReplacePlan plan;
            if (!PlanDiscImageReplace(work, f.sPath, length, {}, plan)) continue;
            const std::int64_t oldImage = static_cast<std::int64_t>(bytes.size());
            Check(plan.bMoves == (length > std::min(span, oldImage - f.lOffset)));
            Check(plan.bMoves ? plan.lNewOffset % 2048 == 0 && plan.lNewOffset >= oldImage : plan.lNewOffset == f.lOffset);
            // Every field lies in the old image, but a UDF bridge's anchor after the moved file.
            for (const DiscImagePatch& p : plan.patches) {
                const std::int64_t end = p.lOffset + static_cast<std::int64_t>(p.bytes.size());
                Check((p.lOffset >= 0 && end <= oldImage) ||
                      (plan.bMoves && p.lOffset >= plan.lNewOffset + length && end <= plan.lNewImageSize));
            }
            Check(plan.lClearOffset >= f.lOffset && plan.lClearOffset + plan.lClearLength <= f.lOffset + span);
            const Bytes content = testkit::Pattern(static_cast<std::size_t>(length), 42);
            testkit::WriteFile(newFile, content);
            Check(ApplyDiscImageReplace(plan, newFile).Ok());
            DiscImage after;
            Check(OpenDiscImage(work, after).Ok());
            Check(after.files.size() == image.files.size());
            for (std::size_t m = 0; m < after.files.size(); ++m) {
                const DiscImageFile& a = after.files[m];
                const DiscImageFile& b = image.files[m];
                if (m == n) {
                    Check(a.lOffset == plan.lNewOffset && a.lSize == length);
                    Check(Extent(work, a.lOffset, a.lSize) == content);
                } else {
                    Check(a.lOffset == b.lOffset && a.lSize == b.lSize);
                    Check(Extent(work, a.lOffset, a.lSize) == Extent(input, b.lOffset, b.lSize));
                }
            }
        }
    }
    return 0;
}
