// afsvantrel iso-list IMAGE: every file of a disc image, one tab-separated line each under a
// header line: its path in the image, its length and the byte offset of its extent.
#include <iostream>

#include "archive/disc_image.h"
#include "cli/command.h"
#include "cli/open_archive.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "iso-list IMAGE";

int Run(const Args& args) {
    if (args.size() != 1) return UsageError(kUsage);
    RecoverBeforeOpening(args[0]);
    DiscImage image;
    if (const Outcome opened = OpenDiscImage(args[0], image); !opened) return Failed(opened.Reason());
    std::cout << "path\tsize\toffset\n";
    for (const DiscImageFile& f : image.files)
        std::cout << OneLine(f.sPath) << '\t' << f.lSize << '\t' << f.lOffset << '\n';
    return 0;
}

const Register reg("iso-list", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
