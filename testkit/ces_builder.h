// Test-side writer of synthetic CES sounds, plus test signals and a signal-to-noise measure for
// checking the codec by ear-free numbers; the WAV files come from testkit/wav_builder.h.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "testkit/wav_builder.h"

namespace vantrel::testkit {

using CesBlock = std::array<std::uint8_t, 16>;

struct CesSoundDesc {
    std::int32_t dataOffset = 704;  // P
    std::uint16_t rate = 24000;
    // The ADPCM blocks of each region after its lead block; both regions get the longer
    // count, the shorter one padded with zero blocks.
    std::vector<CesBlock> left, right;
};

// A CES sound laid out as the game stores it: a head whose uninterpreted bytes hold a
// counting pattern (so that a lost or moved byte shows), the length and offset fields, the
// zeros up to P, both regions each behind a lead block, zeros up to a multiple of 2048.
Bytes BuildCesSound(const CesSoundDesc& content);

// A CES sound of the two channels (equal length) encoded block by block as the encoder does,
// the last block padded with silence, flags 6, 2 ... 2, 3.
Bytes EncodeCesSound(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right,
                     std::uint16_t rate = 24000);

// A block from its first byte (filter x 16 + shift), its flag and its 28 nibbles in playing
// order.
CesBlock MakeCesBlock(std::uint8_t filterShift, std::uint8_t flag, const std::array<std::uint8_t, 28>& nibbles);

// Test signals of `frames` samples at `rate`: a voiced, pitch-gliding, syllable-shaped signal
// with formant-like harmonics and breath noise, and a chord of decaying plucked notes.
std::vector<std::int16_t> SpeechLikeSignal(std::size_t frames, std::int32_t rate, std::uint32_t seed = 1);
std::vector<std::int16_t> MusicLikeSignal(std::size_t frames, std::int32_t rate);

// 10 log10(signal energy / error energy) over the common length; large when they match.
double SignalToNoiseDb(const std::vector<std::int16_t>& original, const std::vector<std::int16_t>& decoded);

}  // namespace vantrel::testkit
