// Opens arbitrary bytes as an archive file with every nested archive and reads every entry.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "testkit/afs_builder.h"
#include "workbench/archive_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vantrel::testkit::TempDir dir;
    const std::string path = dir.File("input.afs");
    vantrel::testkit::WriteFile(path, vantrel::Bytes(data, data + size));
    if (!vantrel::OpenArchiveNest(path)) return 0;
    for (int k = 0; k <= vantrel::g_nLastArchive; ++k) {
        const vantrel::clsAfsFile& a = *vantrel::g_Archives[static_cast<std::size_t>(k)].oArchive;
        for (int i = 0; i < a.m_nCount && i < 4096; ++i) {
            (void)a.GetFileName(i);
            (void)a.GetFileDateTime(i);
            (void)a.GetFileSpace(i);
            (void)vantrel::ArchivePathOf(k, i);
        }
    }
    return 0;
}
