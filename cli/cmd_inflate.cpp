// afsvantrel inflate WRAPPER OUT: the bare content of a compressed-wrapper file, whatever its
// tag. Prints the decompressed length. OUT is written beside itself and renamed into place, so
// a failed run leaves an existing OUT as it was; OUT may not be WRAPPER.
#include <iostream>

#include "cli/command.h"
#include "media/compressed_wrapper.h"
#include "platform/binary_file.h"
#include "platform/whole_file.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "inflate WRAPPER OUT";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    const std::string& input = args[0];
    const std::string& output = args[1];
    if (IsSameFile(input, output)) {
        std::cerr << "OUT may not be the wrapper file.\n";
        return 1;
    }
    if (!FileExists(input)) {
        std::cerr << "Can't open file " << input << ".\n";
        return 1;
    }
    Bytes content;
    const std::int32_t length = InflateWrapperFile(input, content);
    if (length <= 0) {
        std::cerr << "Can't extract " << input << " (zlib result " << length << ").\n";
        return 1;
    }
    if (!ReplaceWholeFile(output, ByteView(content).first(static_cast<std::size_t>(length)))) {
        std::cerr << "Can't write to file " << output << ": " << LastFileError() << ".\n";
        return 1;
    }
    std::cout << length << "\n";
    return 0;
}

const Register reg("inflate", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
