// afsvantrel unpack ARCHIVE DIR: every sub-file of the archive into DIR (which must not exist or
// be empty); a nested archive becomes a folder with its own sub-files, at any depth; each
// folder receives the manifest `pack` reads back. Prints "<n> Files Unpacked!"; a failure says
// why on standard error, exits 1 and leaves no DIR behind.
#include <iostream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "cli/progress.h"
#include "workbench/archive_list.h"
#include "workbench/nest_pack.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "unpack ARCHIVE DIR";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    clsArchiveList list;
    if (!OpenArchiveFile(args[0], list)) return 1;
    NestJobOutcome outcome;
    {
        TerminalProgress progress("unpack");
        outcome = UnpackNest(list, args[1], progress.Callback());
    }
    for (const std::string& w : outcome.warnings) std::cerr << "Warning: " << w << ".\n";
    if (!outcome.ok) return Failed(outcome.error);
    std::cout << outcome.files << " Files Unpacked!\n";
    return 0;
}

const Register reg("unpack", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
