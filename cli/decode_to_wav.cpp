#include "cli/decode_to_wav.h"

#include <iostream>

#include "platform/binary_file.h"
#include "platform/file_helpers.h"

namespace vantrel::cli {

int RunDecodeToWav(const Args& given, const std::string& usage, const WavDecoder& decode, const DecodeFailure& failure) {
    Args args = given;
    long long offset = 0;
    if (!TakeOffset(args, offset) || args.size() != 2) return UsageError(usage);
    const std::string& input = args[0];
    const std::string& output = args[1];
    if (IsSameFile(input, output)) {
        std::cerr << "OUT.wav may not be the input file.\n";
        return 1;
    }
    Bytes wav;
    const std::int32_t length = decode(input, offset, wav);
    if (length <= 0) {
        std::cerr << failure(wav, offset, input) << "\n";
        return 1;
    }
    if (!ReplaceWholeFile(output, ByteView(wav).first(static_cast<std::size_t>(length)))) {
        std::cerr << "Can't write to file " << output << ": " << LastFileError() << ".\n";
        return 1;
    }
    return 0;
}

}  // namespace vantrel::cli
