// Writes into arbitrary bytes opened as an archive nest: imports into sub-files, name blocks
// rewritten in place, the whole nest regenerated and read back. An import or a name block
// never changes the file's length, a failed import leaves the file byte for byte as it was,
// and a regenerated nest has the length planned for it and opens again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_check.h"
#include "testkit/afs_builder.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"
#include "workbench/regenerate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel;
    static testkit::TempDir dir;
    const std::string path = dir.File("input.afs");
    const std::string in = dir.File("in.bin");
    const std::string out = dir.File("out.afs");
    // The first byte chooses the length of the file imported, the rest is the archive.
    if (size < 1) return 0;
    testkit::WriteFile(in, testkit::Pattern(static_cast<std::size_t>(data[0]) * 37, data[0]));
    const Bytes archive(data + 1, data + size);
    testkit::WriteFile(path, archive);
    clsArchiveList list;
    if (!list.Open(path)) return 0;

    int imports = 0;
    for (std::int32_t k = 0; k <= list.m_nLastArchive && imports < 8; ++k) {
        for (std::int32_t i = 0; i < list.Archive(k).m_nCount && imports < 8; ++i, ++imports) {
            const Bytes before = testkit::ReadFile(path);
            const bool imported = ImportSubFile(list, k, i, in, {}).Ok();
            const Bytes after = testkit::ReadFile(path);
            Check(after.size() == before.size());
            if (!imported) Check(after == before);
        }
        RebuildNameBlockInNest(list, k);
        Check(testkit::ReadFile(path).size() == archive.size());
    }

    const std::int64_t planned = RegeneratedLength(list);
    if (planned >= 0 && planned <= (8 << 20) && RegenerateArchive(list, out).Ok()) {
        Check(static_cast<std::int64_t>(testkit::ReadFile(out).size()) == planned);
        clsAfsFile again;
        Check(again.LoadAFSInfo(out, 0).Ok());
        Check(again.m_nCount == list.Archive(0).m_nCount);
    }
    DeleteFileAt(out);
    return 0;
}
