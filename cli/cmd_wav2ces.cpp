// afsvantrel wav2ces IN.wav CESFILE: the 16-bit PCM WAV file (mono or stereo) encoded into the
// CES sound CESFILE, which serves as the template and is rewritten: its head is kept apart from
// the lengths and offsets, its sample rate stays. CESFILE may be a bare CES sound or, as the
// game and the CES tool keep them, a compressed wrapper around one, which is written back
// wrapped with its own tag. The new file is written beside CESFILE and renamed over it, so a
// failure leaves CESFILE as it was. Prints the new length of CESFILE.
#include <iostream>

#include "cli/command.h"
#include "media/ces_codec.h"
#include "platform/binary_file.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "wav2ces IN.wav CESFILE";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    if (IsSameFile(args[0], args[1])) {
        std::cerr << "IN.wav and CESFILE are the same file.\n";
        return 1;
    }
    Outcome encoded;
    SetLastFileError(0);
    bool wrapped = false;
    const std::int64_t length = EncodeWavIntoCesFile(args[0], args[1], wrapped, &encoded);
    if (length <= 0) {
        // A file that could not be read or written adds the system's words.
        std::string reason = encoded.Reason();
        if (const std::string why = LastFileError(); !why.empty()) reason += ": " + why;
        std::cerr << "Cannot encode " << args[0] << " into " << args[1] << ": " << reason << ".\n";
        return 1;
    }
    std::cout << length << '\n';
    return 0;
}

const Register reg("wav2ces", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
