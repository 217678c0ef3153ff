// Test-side writer of 16-bit PCM WAV files and the sample layout helpers that go with them. It
// stands on the platform helpers alone, so that the converter's suites use it as well.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bytes.h"

namespace vantrel::testkit {

// A RIFF WAVE file of 16-bit PCM (or the format tag and bit depth given) with the samples
// interleaved; `formatBlockSize` above 16 adds zero bytes to the format block, and `extra`
// goes after the data chunk (bytes a reader must not take for samples).
Bytes BuildPcmWav(int channels, std::int32_t rate, const std::vector<std::int16_t>& samples,
                  std::uint32_t formatBlockSize = 16, std::uint16_t formatTag = 1, std::uint16_t bits = 16,
                  const Bytes& extra = {});

// Interleaves two channels of equal length.
std::vector<std::int16_t> Interleave(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right);

// The samples of a WAV image (44-byte header) of `channels` channels, one channel picked out.
std::vector<std::int16_t> WavChannel(const Bytes& image, int channels, int channel);

}  // namespace vantrel::testkit
