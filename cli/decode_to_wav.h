// What adx2wav and ces2wav share: INPUT [--offset N] OUT.wav, a decoder that turns the sound
// at the offset into a WAV image, and OUT written beside itself and renamed into place, so a
// failed run leaves an existing OUT as it was. OUT may not be INPUT.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/command.h"
#include "platform/bytes.h"

namespace vantrel::cli {

using WavDecoder = std::function<std::int32_t(const std::string& sFile, std::int64_t lOffset, Bytes& wavImage)>;
// The reason printed when the decoder gives 0 or less (`wavImage` as the decoder left it).
using DecodeFailure = std::function<std::string(const Bytes& wavImage, long long offset, const std::string& input)>;

int RunDecodeToWav(const Args& given, const std::string& usage, const WavDecoder& decode, const DecodeFailure& failure);

}  // namespace vantrel::cli
