// afsvantrel deflate INPUT OUT --tag HEX: INPUT compressed into a wrapper file with the given
// tag (hexadecimal, "10700" or "0x10700"). Prints the compressed length. A failed run leaves an
// existing OUT as it was; OUT may not be INPUT itself.
#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "cli/command.h"
#include "media/compressed_wrapper.h"
#include "platform/binary_file.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "deflate INPUT OUT --tag HEX";

bool ParseHex(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 16);
    if (errno != 0 || end == nullptr || *end != '\0' || v > 0xFFFFFFFFull) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

int Run(const Args& given) {
    Args args = given;
    std::string tagText;
    bool bad = false;
    std::uint32_t tag = 0;
    if (!TakeOption(args, "--tag", tagText, bad) || bad || !ParseHex(tagText, tag) || args.size() != 2)
        return UsageError(kUsage);
    if (WritesOverAnInput(args[1], {args[0]})) return 1;
    SetLastFileError(0);
    const std::int32_t packed = DeflateToWrapper(args[0], args[1], tag);
    if (packed == 0) {
        std::cerr << "Can't read " << args[0] << " or write " << args[1];
        if (const std::string reason = LastFileError(); !reason.empty()) std::cerr << ": " << reason;
        std::cerr << ".\n";
        return 1;
    }
    if (packed < 0) {
        std::cerr << "Can't compress " << args[0] << " (zlib result " << packed << ").\n";
        return 1;
    }
    std::cout << packed << "\n";
    return 0;
}

const Register reg("deflate", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
