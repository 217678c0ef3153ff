// The WAV to ADX encoder behind the adxencd program: 16-bit PCM in, an ADX stream out, with a
// new sample rate (resampled with libsamplerate), a channel layout and a whole-stream loop on
// request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirelant {

enum class ChannelChoice {
    Keep = -1,  // as the WAV file has them
    Left = 0,   // -ch0: the left channel alone
    Right = 1,  // -ch1: the right channel alone
    Stereo = 2, // -ch2: two channels (a mono file is doubled)
    Mix = 3,    // -ch3: one channel, (left + right) / 2
};

struct AdxEncodeOptions {
    std::uint32_t sampleRate = 0;  // 0 keeps the WAV file's rate
    ChannelChoice channels = ChannelChoice::Keep;
    bool looping = false;  // -lpa: the stream loops from its start to its end
};

// Reads the options that follow the two paths: -sf11025, -sf22050, -sf44100, -ch0 to -ch3 and
// -lpa, in any order, each at most once. False, with the reason, for anything else.
bool ParseAdxEncodeOptions(const std::vector<std::string>& args, AdxEncodeOptions& options, std::string& error);

// Encodes `wavPath` into `adxPath`. The ADX file appears only when complete; on failure an
// earlier file of that name is left as it was. `warning` receives a note when the WAV file
// ends before its data chunk does (what is there is encoded).
bool EncodeWavToAdx(const std::string& wavPath, const std::string& adxPath, const AdxEncodeOptions& options,
                    std::string& error, std::string& warning);

// The program: adxencd WAV ADX [options]. Returns its exit status.
int AdxEncdMain(int argc, char** argv);

}  // namespace mirelant
