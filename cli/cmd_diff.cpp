// afsvantrel diff OLD NEW PATCH.zip: writes the patch that turns OLD into NEW (two archive files,
// two disc images or two game folders of one edition). Prints "change<TAB>old size<TAB>new size"
// and one such line per change (where it lies, as "FILE:PATH (NAME)"), for game folders
// "field<TAB>old<TAB>new" and one line per field ("player 7 TopSpeed") followed, when sub-files of
// the folder's archives changed, by their "change" lines, then "N changes written to PATCH.zip.";
// a failure says why on standard error and exits 1, with no patch written.
#include <iostream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "patch/patch_diff.h"
#include "texts/system_texts.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "diff OLD NEW PATCH.zip";

int Run(const Args& args) {
    if (args.size() != 3) return UsageError(kUsage);
    if (WritesOverAnInput(args[2], {args[0], args[1]})) return 1;
    RecoverBeforeOpening(args[0]);
    RecoverBeforeOpening(args[1]);
    PatchManifest manifest;
    if (const Outcome made = MakePatch(args[0], args[1], args[2], manifest); !made) return Failed(made.Reason());
    if (manifest.kind == PatchKind::GameFolder) {
        std::cout << "field\told\tnew\n";
        for (const FieldChange& f : manifest.fields) std::cout << f.Where() << '\t' << OneLine(f.sOld) << '\t' << OneLine(f.sNew) << '\n';
        // The sub-files of the folder's archives follow, as for archives.
        if (!manifest.changes.empty()) {
            std::cout << "change\told size\tnew size\n";
            for (const PatchChange& c : manifest.changes) std::cout << OneLine(c.Where()) << '\t' << c.lOldSize << '\t' << c.lNewSize << '\n';
        }
        std::cout << manifest.fields.size() + manifest.changes.size() << " changes written to " << args[2] << ".\n";
        return 0;
    }
    std::cout << "change\told size\tnew size\n";
    for (const PatchChange& c : manifest.changes) std::cout << OneLine(c.Where()) << '\t' << c.lOldSize << '\t' << c.lNewSize << '\n';
    std::cout << manifest.changes.size() << " changes written to " << args[2] << ".\n";
    return 0;
}

const Register reg("diff", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
