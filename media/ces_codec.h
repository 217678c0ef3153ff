// CES sounds: a 704-byte head followed by two channel regions of 4-bit ADPCM in 16-byte blocks
// of 28 samples with five prediction filters. The decoder turns a CES sound into a stereo WAV
// image; the encoder writes a 16-bit PCM WAV file into an existing CES sound, which serves as
// the template for everything the encoder does not compute itself.
#pragma once

#include <cstdint>
#include <string>

#include "media/wav_image.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel {

// Layout of the head, offsets from the sound's first byte (all little-endian).
namespace ces {
inline constexpr std::int32_t kHeadSize = 704;
inline constexpr std::int32_t kFileLength = 16;      // whole file, a multiple of 2048
inline constexpr std::int32_t kDataLength = 288;     // B = 32 + 32 x blocks per channel
inline constexpr std::int32_t kRegion0 = 360;        // from the sound data start
inline constexpr std::int32_t kSampleRate = 364;     // 16 bits
inline constexpr std::int32_t kRegion1 = 368;        // from the sound data start
inline constexpr std::int32_t kDataLength2 = 644;    // B again
inline constexpr std::int32_t kDataLengthAligned = 648;
inline constexpr std::int32_t kDataOffset = 652;     // P, from the sound's first byte
inline constexpr std::int32_t kBlockBytes = 16;
inline constexpr std::int32_t kBlockSamples = 28;
inline constexpr std::int32_t kFileAlign = 2048;
// Byte 1 of a block.
inline constexpr std::uint8_t kFlagFirst = 6, kFlagMiddle = 2, kFlagLast = 3;
}  // namespace ces

// Prediction history of one channel while decoding: the previous output and the one before,
// kept unrounded.
struct CesDecodeState {
    double h1 = 0.0, h2 = 0.0;
};

// One channel's encoder state: the filter-search history (the last two clamped input samples)
// and the quantisation error fed back into the next residuals.
struct CesEncodeState {
    double s1 = 0.0, s2 = 0.0;
    double t1 = 0.0, t2 = 0.0;
};

// Decodes one 16-byte block into 28 samples and advances the history. Filter numbers above 4,
// which no encoder writes, decode without prediction (as filter 0) so that a damaged block
// stays bounded and cannot index past the filter table.
void DecodeCesBlock(const std::uint8_t block[16], CesDecodeState& state, std::int16_t samples[28]);

// Encodes 28 samples into one block with the channel's state: picks the filter with the
// smallest largest residual, the shift that fits it, and packs the residuals with error
// feedback. Byte 1 (the block flag) is left 0 for the caller.
void EncodeBlock(const std::int16_t samples[28], CesEncodeState& state, std::uint8_t block[16]);

// Reads the CES sound at `lFileOffset` of `sFilename` and replaces `wavImage` by a stereo WAV
// image. Returns the image length, or 0 when the file cannot be read, the sound declares no
// whole block, or its head points outside the file (wavImage is then left as it was). The file
// counts as ending at `lFileEnd` (the end of its extent for a file inside a disc image), here
// and in the functions below: nothing past it is read.
std::int32_t DecodeCesToWav(const std::string& sFilename, std::int64_t lFileOffset, Bytes& wavImage,
                            std::int64_t lFileEnd = BinaryFile::kNoLimit);

// The same decoding, handed to `sink` piece by piece (the header, then the samples of both
// channels a few thousand blocks at a time) instead of held whole: memory stays the same
// whatever the length of the sound. Gives the image length, or 0 as above (also when the file
// cannot be read on the way or the sink refuses a piece).
std::int32_t DecodeCesToWavStream(const std::string& sFilename, std::int64_t lFileOffset, const WavSink& sink,
                                  std::int64_t lFileEnd = BinaryFile::kNoLimit);

// The same decoding for a CES sound held in memory from its first byte.
std::int32_t DecodeCesBufferToWavStream(ByteView sound, const WavSink& sink);

// A CES sound at `lFileOffset`, bare or inside a compressed wrapper (as the game and the CES
// tool keep them, whatever the wrapper's tag): a wrapper there is inflated in memory and its
// content decoded; anything else is decoded as a bare sound.
std::int32_t DecodeCesSoundToWavStream(const std::string& sFilename, std::int64_t lFileOffset, const WavSink& sink,
                                       std::int64_t lFileEnd = BinaryFile::kNoLimit);

// Encodes the 16-bit PCM WAV file (mono or stereo) into the CES sound that `sCesFile` holds
// from its first byte. The template's head is kept apart from the lengths, offsets and flags
// the encoder computes; the sample rate stays the template's. The new sound is written beside
// the CES file and renamed over it, so a failure leaves the file as it was. Returns the new file
// length, or 0 on failure; `outcome`, when given, says why.
std::int32_t EncodeWavToCes(const std::string& sWavFile, const std::string& sCesFile, Outcome* outcome = nullptr);

// The encoding for a template held in memory (a CES sound from its first byte): the new sound
// goes to `newSound` (replaced only on success). Returns its length, or 0 (`outcome` says why).
std::int32_t EncodeWavToCesBuffer(const std::string& sWavFile, ByteView templateSound, Bytes& newSound, Outcome* outcome = nullptr);

// The encoding for a template held in memory, written into the open file `out` from its
// current position (a working copy the caller holds). Returns the length written, or 0
// (`outcome` says why).
std::int64_t EncodeWavToCesFile(const std::string& sWavFile, ByteView templateSound, BinaryFile& out, Outcome* outcome = nullptr);

// Encodes the WAV file into the CES file as the CES tool's files are kept, or bare: when the
// file is a compressed wrapper around a CES sound, the sound inside is the template and the
// file is written back wrapped, with its own tag (`bWrapped` set); otherwise EncodeWavToCes.
// The file is replaced only when the new one is whole. Returns the file's new length, or 0 on
// failure (`outcome` says why).
std::int64_t EncodeWavIntoCesFile(const std::string& sWavFile, const std::string& sCesFile, bool& bWrapped, Outcome* outcome = nullptr);

}  // namespace vantrel
