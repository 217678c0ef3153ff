// afsvantrel adx2wav INPUT [--offset N] OUT.wav: the ADX stream that starts at byte N of INPUT
// (0 unless given) decoded into a 16-bit PCM WAV file by the toolkit's decoder.
#include "cli/decode_to_wav.h"
#include "media/adx_decoder.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "adx2wav INPUT [--offset N] OUT.wav";

int Run(const Args& args) {
    return RunDecodeToWav(args, kUsage, DecodeAdxToWavStream, [](bool started, long long offset, const std::string& input) {
        const std::string where = " at offset " + std::to_string(offset) + " of " + input;
        return started ? "The ADX stream" + where + " is damaged." : "No ADX stream" + where + ".";
    });
}

const Register reg("adx2wav", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
