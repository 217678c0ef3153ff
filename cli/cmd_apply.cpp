// afsvantrel apply PATCH.zip TARGET [--dry-run] [--force] [--beyond-dvd]: applies a patch made
// by diff to TARGET (an archive file, a disc image or a game folder), as one change of every file
// it writes. Prints "action<TAB>change" and one line per change: write (in place), grow (the archive is regenerated with more space), replace (a
// whole file), skip (already done), conflict or missing; the reason of each conflict or missing
// place follows on standard error. A patch with a missing place, or a conflict without --force,
// is refused: "nothing was written", exit 1. --dry-run prints the plan and writes nothing (exit 1
// when applying would be refused). Otherwise the changes are made and "Patch applied: N changes
// written, M already there." is printed.
#include <algorithm>
#include <iostream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "cli/progress.h"
#include "patch/patch_apply.h"
#include "texts/system_texts.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "apply PATCH.zip TARGET [--dry-run] [--force] [--beyond-dvd]";

void PrintPlan(const PatchPlan& plan) {
    std::cout << "action\tchange\n";
    for (const PatchStep& step : plan.steps) std::cout << PatchActionName(step.action) << '\t' << OneLine(step.Where()) << '\n';
    for (const PatchStep& step : plan.steps)
        if (!step.sWhy.empty()) std::cerr << (step.bForced ? "Forced: " : "") << step.sWhy << '\n';
}

int Run(const Args& given) {
    Args args = given;
    const bool bDryRun = TakeFlag(args, "--dry-run");
    PatchApplyOptions options;
    options.bForce = TakeFlag(args, "--force");
    options.image.bBeyondDvd = TakeFlag(args, "--beyond-dvd");
    if (args.size() != 2) return UsageError(kUsage);
    if (WritesOverAnInput(args[1], {args[0]})) return 1;
    PatchReader patch;
    if (const Outcome opened = patch.Open(args[0]); !opened) return Failed(opened.Reason());
    RecoverBeforeOpening(args[1]);
    PatchPlan plan;
    if (bDryRun) {
        if (const Outcome planned = PlanPatch(patch, args[1], options, plan); !planned) return Failed(planned.Reason());
        PrintPlan(plan);
        const bool refused = plan.Count(PatchStep::Action::Missing) > 0 || plan.Count(PatchStep::Action::Conflict) > 0;
        std::cout << "Dry run: nothing written" << (refused ? "; applying would be refused." : ".") << '\n';
        return refused ? 1 : 0;
    }
    Outcome applied;
    {
        TerminalProgress progress("apply");
        applied = ApplyPatch(patch, args[1], options, plan, progress.Callback());
    }
    if (!plan.steps.empty()) PrintPlan(plan);
    if (!applied) return Failed(applied.Reason());
    std::cout << "Patch applied: " << plan.Writes() << " changes written, " << plan.Count(PatchStep::Action::Skip)
              << " already there.\n";
    return 0;
}

const Register reg("apply", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
