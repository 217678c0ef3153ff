// afsvantrel iso-list IMAGE: every file of a disc image, one tab-separated line each under a
// header line: its path in the image, its length and the byte offset of its extent.
#include <charconv>
#include <iostream>
#include <string>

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
    // Tens of thousands of lines: gathered and written a block at a time.
    constexpr std::size_t kBlock = 1 << 16;
    std::string text = "path\tsize\toffset\n";
    text.reserve(kBlock + 4096);
    const auto number = [&text](std::int64_t n) {
        char digits[24];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    };
    for (const DiscImageFile& f : image.files) {
        AppendOneLine(text, f.sPath);
        text += '\t';
        number(f.lSize);
        text += '\t';
        number(f.lOffset);
        text += '\n';
        if (text.size() >= kBlock) {
            std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    return 0;
}

const Register reg("iso-list", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
