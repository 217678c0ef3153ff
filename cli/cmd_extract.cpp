// afsvantrel extract ARCHIVE PATH OUTFILE: the sub-file an archive path ("1/0/3") names,
// copied out to OUTFILE; prints "File Exported!".
#include <iostream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "texts/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"
#include "workbench/regenerate.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "extract ARCHIVE PATH OUTFILE";

int Run(const Args& args) {
    if (args.size() != 3) return UsageError(kUsage);
    std::int32_t k = 0, i = 0;
    clsArchiveList list;
    if (!OpenSubFile(args, list, k, i)) return 1;
    // Creating the output truncates it first: never the archive being read.
    if (IsOpenedArchive(list, args[2])) {
        std::cerr << kCantSaveOverOriginal << "\n";
        return 1;
    }
    if (const Outcome extracted = ExtractSubFile(list.Archive(k), i, args[2]); !extracted) {
        std::cerr << extracted.Reason() << '\n';
        return 1;
    }
    std::cout << kFileExported << "\n";
    return 0;
}

const Register reg("extract", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
