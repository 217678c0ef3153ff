// afsvantrel list ARCHIVE: every sub-file of the file and, depth-first, of every nested
// archive, one tab-separated line each under a header line. Names are written as OneLine makes
// them (control characters as spaces), so each sub-file stays one line of seven fields.
#include <iostream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "workbench/archive_list.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "list ARCHIVE";

void ListArchive(const clsArchiveList& list, std::int32_t k) {
    const clsAfsFile& a = list.Archive(k);
    for (std::int32_t i = 0; i < a.m_nCount; ++i) {
        const std::string name = a.GetFileName(i);
        std::cout << list.ArchivePathOf(k, i) << '\t' << OneLine(name) << '\t' << a.GetActualFileSize(i) << '\t'
                  << a.GetFileSpace(i) << '\t' << a.GetFileStartOffset(i) - OpenedArchiveStart(list) << '\t'
                  << (IsAfsName(name) ? "Folder" : "File") << '\t' << a.GetFileDateTime(i) << '\n';
        const std::int32_t child = list.ChildArchiveOf(k, i);
        if (child > 0) ListArchive(list, child);
    }
}

int Run(const Args& args) {
    if (args.size() != 1) return UsageError(kUsage);
    clsArchiveList list;
    if (!OpenArchiveFile(args[0], list)) return 1;
    std::cout << "path\tname\tsize\tspace\toffset\ttype\tdate\n";
    ListArchive(list, 0);
    return 0;
}

const Register reg("list", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
