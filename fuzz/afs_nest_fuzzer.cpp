// Opens arbitrary bytes as an archive file with every nested archive and reads every entry.
// Whatever the bytes claim, the nest may hold only a small multiple of the file's size: the
// target stops with an error when the entries loaded outgrow it. The first run also opens a
// nest whose entries share their archives, which expands into a million archives as a tree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "testkit/afs_builder.h"
#include "workbench/archive_list.h"

namespace {

void OpenAndRead(const std::string& path, std::size_t size) {
    vantrel::clsArchiveList list;
    if (!list.Open(path)) return;
    std::int64_t held = 0;
    for (int k = 0; k <= list.m_nLastArchive; ++k) {
        const vantrel::clsAfsFile& a = list.Archive(k);
        held += a.HeldBytes();
        for (int i = 0; i < a.m_nCount && i < 4096; ++i) {
            (void)a.GetFileName(i);
            (void)a.GetFileDateTime(i);
            (void)a.GetFileSpace(i);
            (void)list.ArchivePathOf(k, i);
        }
    }
    if (held > 2 * static_cast<std::int64_t>(size) + vantrel::kNestTableSlack) {
        std::fprintf(stderr, "the nest holds %lld bytes of tables for a file of %zu bytes\n", static_cast<long long>(held), size);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vantrel::testkit::TempDir dir;
    static bool sharedNestDone = false;
    if (!sharedNestDone) {
        sharedNestDone = true;
        const vantrel::Bytes shared = vantrel::testkit::SharedNestArchive(6, 10);
        vantrel::testkit::WriteFile(dir.File("shared.afs"), shared);
        OpenAndRead(dir.File("shared.afs"), shared.size());
    }
    const std::string path = dir.File("input.afs");
    vantrel::testkit::WriteFile(path, vantrel::Bytes(data, data + size));
    OpenAndRead(path, size);
    return 0;
}
