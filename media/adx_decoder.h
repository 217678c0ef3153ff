// ADX streams: 4-bit ADPCM behind a big-endian header. One stream, found at a byte offset in any
// file, decodes into a WAV image (see wav_image.h).
//
// Stream layout (big-endian): 0x80 0x00; at 2 the signature offset X (unsigned 16-bit); at 7
// the channel count; at 8 the sample rate; at 12 the total samples per channel; "(c)CRI" at
// X - 2; the frames from X + 4 on. A frame holds 32 samples of one channel in 18 bytes: a signed
// 16-bit scale, then 16 bytes of signed nibbles, high nibble first. Stereo frames alternate
// left, right. The last frame of a channel may carry fewer than 32 meaningful samples.
#pragma once

#include <cstdint>
#include <string>

#include "media/wav_image.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

namespace adx {
inline constexpr std::int32_t kFrameBytes = 18;
inline constexpr std::int32_t kFrameSamples = 32;
inline constexpr std::int32_t kHeaderReadSize = 48;
inline constexpr std::int32_t kSignatureLength = 6;
inline constexpr char kSignature[kSignatureLength] = {'(', 'c', ')', 'C', 'R', 'I'};
// Prediction coefficients with 14 fraction bits; fixed, not derived from the cut-off frequency.
inline constexpr std::int32_t kCoef1 = 29336;  // 0x7298
inline constexpr std::int32_t kCoef2 = 13136;  // 0x3350
}  // namespace adx

// The header fields the decoder works from.
struct AdxHeaderInfo {
    std::int32_t lSignaturePos = 0;  // X - 2, from the stream's first byte
    std::int16_t nChannels = 0;
    std::int32_t lSampleRate = 0;
    std::int32_t lTotalSamples = 0;  // per channel
};

// One channel's prediction history: the previous output sample and the one before it. Both
// start at 0 and carry over from one frame of the channel to the next.
struct AdxHistory {
    std::int16_t h1 = 0;
    std::int16_t h2 = 0;
};

// Reads the header fields from the stream's first bytes. False unless they begin 0x80 0x00 and
// hold the fields through offset 15.
bool ParseAdxHeader(ByteView head, AdxHeaderInfo& info);

// True when the six bytes at `lPosition` are the signature "(c)CRI"; false for a position
// outside the data.
bool HasAdxSignatureAt(BinaryFile& file, std::int64_t lPosition);
bool HasAdxSignatureAt(ByteView data, std::int64_t lPosition);

// Decodes one 18-byte frame of one channel into 32 samples, stored as 16-bit little-endian
// values from `out` on, `stride` bytes apart. Each sample is floor(sum / 16384) clamped to
// 16 bits, the sum being 16384 * nibble * scale + 29336 * h1 - 13136 * h2. False when a step
// of that sum leaves the signed 32-bit range: decoding stops there, the samples before it are
// stored and the history holds the last of them.
bool DecodeAdxFrame(const std::uint8_t* frame, AdxHistory& history, std::uint8_t* out, std::ptrdiff_t stride);

// Decodes the stream at `lFileOffset` of `sFilename` into `wavImage` (replaced). Returns the
// image length, or 0 on failure: the file cannot be opened, the stream does not begin 0x80 0x00,
// "(c)CRI" is missing, it declares no channels or a negative sample count, or its image would
// not fit 32 bits (wavImage is then left as it was). A sum outside 32 bits also returns 0, with
// wavImage holding what was decoded up to that frame. Channel counts other than 1 and 2 decode
// to silence. A stream whose file ends early is cut to the whole frames the file holds, and the
// image's header says so. The file counts as ending at `lFileEnd` (the end of its extent for a
// file inside a disc image): nothing past it is read.
std::int32_t DecodeAdxToWav(const std::string& sFilename, std::int64_t lFileOffset, Bytes& wavImage,
                            std::int64_t lFileEnd = BinaryFile::kNoLimit);

// The same decoding, handed to `sink` piece by piece (the header, then the samples of each
// read from the file) instead of held whole: memory stays the same whatever the length of the
// sound. Gives the image length, or 0 as above (also when the sink refuses a piece).
std::int32_t DecodeAdxToWavStream(const std::string& sFilename, std::int64_t lFileOffset, const WavSink& sink,
                                  std::int64_t lFileEnd = BinaryFile::kNoLimit);

}  // namespace vantrel
