#include "cli/decode_to_wav.h"

#include <iostream>
#include <memory>

#include "platform/binary_file.h"
#include "platform/replacing_file.h"

namespace vantrel::cli {

int RunDecodeToWav(const Args& given, const std::string& usage, const WavStreamDecoder& decode, const DecodeFailure& failure) {
    Args args = given;
    long long offset = 0;
    if (!TakeOffset(args, offset) || args.size() != 2) return UsageError(usage);
    const std::string& input = args[0];
    const std::string& output = args[1];
    if (IsSameFile(input, output)) {
        std::cerr << "OUT.wav may not be the input file.\n";
        return 1;
    }
    // The output is created only once the decoder has found a sound.
    std::unique_ptr<ReplacingFile> out;
    bool writeFailed = false;
    const std::int32_t length = decode(input, offset, [&](const std::uint8_t* bytes, std::size_t count) {
        if (!out) out = std::make_unique<ReplacingFile>(output);
        const auto n = static_cast<std::int64_t>(count);
        writeFailed = !out->IsOpen() || out->File().Write(bytes, n) != n;
        return !writeFailed;
    });
    if (!writeFailed && length <= 0) {
        std::cerr << failure(out != nullptr, offset, input) << "\n";
        return 1;
    }
    // A decoded sound can be made again from its source at any time: the new file is not
    // flushed to the disk before it takes its name.
    if (writeFailed || !out->Commit(ReplacingFile::Sync::NoFlush)) {
        std::cerr << "Can't write to file " << output << ": " << LastFileError() << ".\n";
        return 1;
    }
    return 0;
}

}  // namespace vantrel::cli
