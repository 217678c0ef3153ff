// Test-side writer of ADX streams. Samples are encoded with the decoder's fixed prediction
// coefficients, and the encoder tracks exactly what the decoder will rebuild, so a test can
// compare a decode with `expected` sample for sample. Raw frames can be laid behind a header
// as they are, for hand-computed cases and damaged streams.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/bytes.h"

namespace vantrel::testkit {

struct AdxStreamOptions {
    std::int32_t channels = 1;        // written to byte 7 (any value 0..255)
    std::int32_t sampleRate = 22050;
    std::uint16_t signatureOffset = 0x20;  // X: "(c)CRI" at X - 2, frames from X + 4
    bool endFrame = false;            // an 18-byte end frame (0x80 0x01 ...) after the audio
};

// The header up to and including "(c)CRI" (X + 4 bytes) for `totalSamples` per channel.
Bytes BuildAdxHeader(const AdxStreamOptions& options, std::int32_t totalSamples);

// A header followed by `frames` exactly as given (18 bytes per channel per frame group).
Bytes BuildAdxFromFrames(const AdxStreamOptions& options, std::int32_t totalSamples, const Bytes& frames);

// One raw frame: the scale (big-endian) and 32 nibbles (each -8..7), high nibble first.
Bytes AdxFrame(std::int16_t scale, std::span<const int> nibbles);

// Encodes interleaved samples (options.channels channels; 1 or 2) into a whole stream. The
// last frame of each channel is padded with silence. `expected`, when given, receives the
// interleaved samples the decoder rebuilds from the stream.
Bytes EncodeAdx(std::span<const std::int16_t> interleaved, const AdxStreamOptions& options,
                std::vector<std::int16_t>* expected = nullptr);

// Interleaved test tones: a sine per channel (different pitches) with a little noise, so
// every scale and nibble value occurs.
std::vector<std::int16_t> TestTone(std::int32_t channels, std::int64_t samplesPerChannel, std::int32_t sampleRate);

// A whole stream of TestTone samples.
Bytes TestToneAdx(std::int32_t channels, std::int32_t sampleRate, std::int64_t samplesPerChannel);

}  // namespace vantrel::testkit
