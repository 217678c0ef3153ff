// afsvantrel resolve FILE ARCHIVE-PATH: the absolute offset of the sub-file an archive path
// ("1/1/2/2/0") names, resolved from the start of the file. The number is printed whatever it
// is: -1 when the first index cannot be followed, 0 when the file cannot be opened; both exit 1.
// FILE may be "IMAGE:PATH"; the offset is then counted from the start of PATH.
#include <iostream>

#include "archive/archive_path.h"
#include "cli/command.h"
#include "cli/open_archive.h"
#include "texts/system_texts.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "resolve FILE ARCHIVE-PATH";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    FileExtent extent;
    if (!LocateArgument(args[0], extent)) return 1;
    std::int64_t offset = ResolveArchivePath(extent.sFile, extent.lOffset, args[1]);
    if (offset > 0) offset -= extent.lOffset;
    std::cout << offset << '\n';
    if (offset == 0) std::cerr << CannotOpenText(args[0]) << "\n";
    if (offset < 0) std::cerr << "No sub-file " << args[1] << " in " << args[0] << ".\n";
    return offset > 0 ? 0 : 1;
}

const Register reg("resolve", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
