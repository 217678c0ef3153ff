// afsvantrel iso-replace IMAGE PATH NEWFILE [--beyond-dvd]: replaces the file PATH of a disc
// image with NEWFILE, whatever its length. A file that fits the old sectors stays there; a
// longer one moves to the end of the image, and every other file keeps its sectors. Prints
// "PATH<TAB>size<TAB>offset" of the new file under a header line and "moved" or "in place";
// a refused or failed replacement says why on standard error, exits 1 and leaves the image as
// it was. --beyond-dvd lets the image grow past what a single-layer DVD holds.
#include <algorithm>
#include <iostream>

#include "archive/disc_image_replace.h"
#include "cli/command.h"
#include "cli/open_archive.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "iso-replace IMAGE PATH NEWFILE [--beyond-dvd]";

int Run(const Args& given) {
    Args args = given;
    DiscImageReplaceOptions options;
    if (const auto it = std::find(args.begin(), args.end(), "--beyond-dvd"); it != args.end()) {
        options.bBeyondDvd = true;
        args.erase(it);
    }
    if (args.size() != 3) return UsageError(kUsage);
    DiscImageReplacePlan plan;
    RecoverBeforeOpening(args[0]);
    if (const Outcome replaced = ReplaceDiscImageFile(args[0], args[1], args[2], options, plan); !replaced)
        return Failed(replaced.Reason());
    PrintReplaced(plan);
    return 0;
}

const Register reg("iso-replace", kUsage, Run);

}  // namespace

void PrintReplaced(const DiscImageReplacePlan& plan) {
    std::cout << "path\tsize\toffset\n"
              << OneLine(plan.sPath) << '\t' << plan.lNewSize << '\t' << plan.lNewOffset << '\n'
              << (plan.bMoves ? "moved" : "in place") << '\n';
}

}  // namespace vantrel::cli
