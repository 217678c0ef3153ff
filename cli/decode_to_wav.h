// What adx2wav and ces2wav share: INPUT [--offset N] OUT.wav, a decoder that hands the WAV
// file of the sound at the offset over piece by piece, and OUT written beside itself as the
// pieces come and renamed into place, so a failed run leaves an existing OUT as it was. OUT may
// not be INPUT. Memory stays the same whatever the length of the sound.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/command.h"
#include "media/wav_image.h"

namespace vantrel::cli {

// The decoder reads nothing of sFile past lFileEnd (the end of INPUT's extent in a disc image).
using WavStreamDecoder =
    std::function<std::int32_t(const std::string& sFile, std::int64_t lOffset, const WavSink& sink, std::int64_t lFileEnd)>;
// The reason printed when the decoder gives 0 or less; `started` tells whether it had handed
// over a header (the sound was found but is damaged).
using DecodeFailure = std::function<std::string(bool started, long long offset, const std::string& input)>;

int RunDecodeToWav(const Args& given, const std::string& usage, const WavStreamDecoder& decode, const DecodeFailure& failure);

}  // namespace vantrel::cli
