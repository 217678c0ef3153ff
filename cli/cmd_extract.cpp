// afsvantrel extract ARCHIVE PATH OUTFILE: the sub-file an archive path ("1/0/3") names,
// copied out to OUTFILE; prints "File Exported!".
#include <iostream>

#include "cli/command.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"
#include "workbench/regenerate.h"

namespace vantrel::cli {
namespace {

int Run(const Args& args) {
    if (args.size() != 3) return UsageError("extract ARCHIVE PATH OUTFILE");
    if (!OpenArchiveNest(args[0])) {
        std::cerr << "Failed to open AFS file.\n";
        return 1;
    }
    std::int32_t k = 0, i = 0;
    if (!FindSubFile(args[1], k, i)) {
        std::cerr << "No sub-file " << args[1] << " in " << args[0] << ".\n";
        return 1;
    }
    // Creating the output truncates it first: never the archive being read.
    if (IsOpenedArchive(args[2])) {
        std::cerr << "Can't save over the original file!\n";
        return 1;
    }
    if (!g_Archives[static_cast<std::size_t>(k)].oArchive->ExtractSingleFile(i, args[2])) {
        std::cerr << "Cannot write " << args[2] << ".\n";
        return 1;
    }
    std::cout << "File Exported!\n";
    return 0;
}

const Register reg("extract", "extract ARCHIVE PATH OUTFILE", Run);

}  // namespace
}  // namespace vantrel::cli
