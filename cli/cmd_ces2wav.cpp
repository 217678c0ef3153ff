// afsvantrel ces2wav INPUT [--offset N] OUT.wav: the CES sound that starts at byte N of INPUT
// (0 unless given) decoded into a stereo 16-bit PCM WAV file. OUT is written beside itself and
// renamed into place, so a failed run leaves an existing OUT as it was; OUT may not be INPUT.
#include <iostream>

#include "cli/command.h"
#include "media/ces_codec.h"
#include "workbench/platform/binary_file.h"
#include "workbench/platform/replacing_file.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "ces2wav INPUT [--offset N] OUT.wav";

int Run(const Args& given) {
    Args args = given;
    std::string offsetText;
    bool bad = false;
    long long offset = 0;
    if (TakeOption(args, "--offset", offsetText, bad) && (!ParseNumber(offsetText, offset) || offset < 0))
        return UsageError(kUsage);
    if (bad || args.size() != 2) return UsageError(kUsage);
    const std::string& input = args[0];
    const std::string& output = args[1];
    if (IsSameFile(input, output)) {
        std::cerr << "OUT.wav may not be the input file.\n";
        return 1;
    }
    Bytes wav;
    const std::int32_t length = DecodeCesToWav(input, offset, wav);
    if (length <= 0) {
        std::cerr << "No CES sound at offset " << offset << " of " << input << ".\n";
        return 1;
    }
    ReplacingFile out(output);
    if (!out.IsOpen() || out.File().Write(wav.data(), length) != length || !out.Commit()) {
        std::cerr << "Can't write to file " << output << ".\n";
        return 1;
    }
    return 0;
}

const Register reg("ces2wav", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
