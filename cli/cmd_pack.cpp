// afsvantrel pack DIR OUT.AFS: a new archive from a folder, a subfolder becoming a nested
// archive: with the folder's manifest in its order, names, dates and reserved spaces; without
// one, its files in natural name order with the smallest spaces and their modification dates.
// Prints "<n> Files Packed!"; a failure says why on standard error, exits 1 and leaves an
// existing OUT.AFS as it was.
#include <iostream>

#include "cli/command.h"
#include "cli/progress.h"
#include "workbench/nest_pack.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "pack DIR OUT.AFS";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    NestJobOutcome outcome;
    {
        TerminalProgress progress("pack");
        outcome = PackFolder(args[0], args[1], progress.Callback());
    }
    if (!outcome.Ok()) return Failed(outcome.Reason());
    std::cout << outcome.files << " Files Packed!\n";
    return 0;
}

const Register reg("pack", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
