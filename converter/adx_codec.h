// ADX streams as the companion programs read and write them: a big-endian header whose
// signature offset X puts "(c)CRI" at X - 2 and the first frame at X + 4, then frames of 18
// bytes per channel (a signed 16-bit scale and 32 signed 4-bit samples, high nibble first),
// alternating left and right in a stereo stream. Each sample is predicted from the two before
// it with the fixed coefficients 29336 and 13136 (14 fraction bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mirelant {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kAdxFrameBytes = 18;
inline constexpr int kAdxSamplesPerFrame = 32;
inline constexpr int kAdxCoef1 = 29336;
inline constexpr int kAdxCoef2 = 13136;
// The signature that ends the header, at X - 2 (without its terminating zero).
inline constexpr char kAdxSignature[] = "(c)CRI";
inline constexpr std::size_t kAdxSignatureBytes = sizeof kAdxSignature - 1;
// Where the encoder puts the first frame; the signature lies just before it.
inline constexpr std::uint32_t kAdxEncodedDataOffset = 0x40;

// The header fields the programs use.
struct AdxHeader {
    std::uint32_t firstFrameOffset = 0;  // X + 4
    int channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t totalSamples = 0;  // per channel
    bool looping = false;            // the loop fields of a version 3 header
    std::uint32_t loopStartSample = 0, loopStartByte = 0, loopEndSample = 0, loopEndByte = 0;
};

// Reads the header at the start of `stream`. False, with a reason in `error`, when the stream
// does not begin 0x80 0x00, the signature is not where X says, or the channel count is not 1
// or 2.
bool ParseAdxHeader(std::span<const std::uint8_t> stream, AdxHeader& header, std::string& error);

// Standard decoders take no fixed coefficients: they derive them from the header's cut-off
// frequency f and the sample rate R as a = √2 − cos(2πf / R), b = √2 − 1,
// c = (a − √((a + b)(a − b))) / b, coef1 = 2c and coef2 = c² (the prediction being
// coef1 × h1 − coef2 × h2), with 12 fraction bits. This is that derivation.
struct AdxDerivedCoefficients {
    int coef1 = 0, coef2 = 0;  // in 4096ths
};
AdxDerivedCoefficients DeriveAdxCoefficients(std::uint32_t cutOff, std::uint32_t sampleRate);

// The cut-off the encoder writes for a rate, so that decoders deriving their coefficients read
// its streams as the fixed ones do. The fixed pair, 7334 and 3284 in 4096ths, lies just off
// the derivation's curve: no cut-off gives both. Of the cut-offs within 10 % of 500 Hz scaled
// from 44100 Hz to the rate, the one is taken whose pair has the same low-frequency gain
// 1 − coef1 + coef2 as the fixed one (a difference there grows the most through the filter),
// then the pair nearest the fixed one, then the cut-off nearest the scaled 500 Hz.
std::uint16_t AdxCutOffFor(std::uint32_t sampleRate);

// The header the encoder writes (kAdxEncodedDataOffset bytes): encoding type 3, 18-byte frames
// of 4-bit samples, the cut-off of AdxCutOffFor, version 3. A looping stream loops from its first sample to
// its end, with the byte positions of the first frame and of the end of the last frame.
Bytes MakeAdxHeader(int channels, std::uint32_t sampleRate, std::uint32_t totalSamples, bool looping);

// One channel's decoder or encoder history: the previous sample and the one before it.
struct AdxHistory {
    std::int32_t h1 = 0;
    std::int32_t h2 = 0;
};

// Full-gain decoding of one frame into 32 samples written `stride` samples apart:
// floor((nibble × 16384 × scale + 29336 × h1 − 13136 × h2) / 16384), clamped to 16 bits.
void DecodeAdxFrame(const std::uint8_t* frame, AdxHistory& history, std::int16_t* out, std::size_t stride);

// Encodes 32 samples into one 18-byte frame. It predicts exactly as the decoder does from the
// samples the decoder will have produced, and picks the scale that keeps the error of the whole
// frame smallest. Scales stay small enough that no prediction sum ever leaves the signed 32-bit
// range, so decoders that refuse such sums read every frame it writes.
class AdxFrameEncoder {
public:
    void Encode(const std::int16_t* samples, std::uint8_t* frame);

private:
    AdxHistory m_history;
};

// The largest scale the encoder writes: 8 × 16384 × scale plus the largest prediction sum stays
// within the signed 32-bit range.
inline constexpr int kAdxMaxScale = 5766;

// Decodes a whole stream at full gain into interleaved samples. Only frames that lie wholly
// inside `stream` are decoded: a stream cut short gives fewer samples than its header declares.
std::vector<std::int16_t> DecodeAdxStream(std::span<const std::uint8_t> stream, const AdxHeader& header);

}  // namespace mirelant
