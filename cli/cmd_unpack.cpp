// afsvantrel unpack [--keep-partial] ARCHIVE DIR: every sub-file of the archive into DIR (which
// must not exist or be empty); a nested archive becomes a folder with its own sub-files, at any
// depth; each folder receives the manifest `pack` reads back. Prints "<n> Files Unpacked!"; a
// failure says why on standard error, exits 1 and leaves no DIR behind. A sub-file that cannot
// be read whole is such a failure unless --keep-partial asks to keep what can be read.
#include <algorithm>
#include <iostream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "cli/progress.h"
#include "workbench/archive_list.h"
#include "workbench/nest_unpack.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "unpack [--keep-partial] ARCHIVE DIR";

int Run(const Args& given) {
    Args args = given;
    const auto keepOption = std::find(args.begin(), args.end(), "--keep-partial");
    const bool keepPartial = keepOption != args.end();
    if (keepPartial) args.erase(keepOption);
    if (args.size() != 2) return UsageError(kUsage);
    clsArchiveList list;
    if (!OpenArchiveFile(args[0], list)) return 1;
    NestJobOutcome outcome;
    {
        TerminalProgress progress("unpack");
        outcome = UnpackNest(list, args[1], progress.Callback(), keepPartial);
    }
    for (const std::string& w : outcome.warnings) std::cerr << "Warning: " << w << ".\n";
    if (!outcome.Ok() && outcome.unreadable)
        return Failed(outcome.Reason() + "\nNothing was unpacked; --keep-partial keeps what can be read.");
    if (!outcome.Ok()) return Failed(outcome.Reason());
    std::cout << outcome.files << " Files Unpacked!\n";
    return 0;
}

const Register reg("unpack", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
