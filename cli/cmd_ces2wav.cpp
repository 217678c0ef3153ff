// afsvantrel ces2wav INPUT [--offset N] OUT.wav: the CES sound that starts at byte N of INPUT
// (0 unless given) decoded into a stereo 16-bit PCM WAV file. The sound may be bare or inside a
// compressed wrapper, as the game and the CES tool keep it.
#include "cli/decode_to_wav.h"
#include "media/ces_codec.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "ces2wav INPUT [--offset N] OUT.wav";

int Run(const Args& args) {
    return RunDecodeToWav(args, kUsage, DecodeCesSoundToWavStream, [](bool, long long offset, const std::string& input) {
        return "No CES sound at offset " + std::to_string(offset) + " of " + input + ".";
    });
}

const Register reg("ces2wav", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
