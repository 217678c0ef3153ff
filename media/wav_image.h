// WAV images: a complete RIFF WAVE file of 16-bit PCM held in memory, a 44-byte header followed
// by the interleaved little-endian samples. Every decoder of the toolkit produces this layout;
// the player plays it and the viewer writes it to disk unchanged.
//
// Reading WAV files from disk follows one fixed chunk order: "RIFF", "WAVEfmt ", the format
// block, then directly the data chunk. A file whose data chunk does not follow the format block
// is misread; no other order is supported.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel {

class BinaryFile;

namespace wav {
inline constexpr std::int64_t kHeaderSize = 44;
// Offsets in the header (all little-endian).
inline constexpr std::int64_t kRiffSize = 4;
inline constexpr std::int64_t kFormatSize = 16;
inline constexpr std::int64_t kFormatTag = 20;
inline constexpr std::int64_t kChannels = 22;
inline constexpr std::int64_t kSampleRate = 24;
inline constexpr std::int64_t kByteRate = 28;
inline constexpr std::int64_t kBlockAlign = 32;
inline constexpr std::int64_t kBitsPerSample = 34;
inline constexpr std::int64_t kDataSize = 40;
// Largest data size an image may declare: its whole length must fit a signed 32-bit result.
inline constexpr std::int64_t kMaxDataSize = 0x7FFFFFFF - kHeaderSize;
}  // namespace wav

// The PCM format of an image or file: the 16 bytes from offset 20 of the header.
struct PcmFormat {
    std::int16_t nFormatTag = 1;
    std::int16_t nChannels = 0;
    std::int32_t lSampleRate = 0;
    std::int32_t lByteRate = 0;
    std::int16_t nBlockAlign = 0;
    std::int16_t nBitsPerSample = 16;
};

// Receives a WAV image piece by piece as a decoder makes it: first the 44-byte header, then
// the samples in order. Returning false stops the decoder, which then fails.
using WavSink = std::function<bool(const std::uint8_t* bytes, std::size_t count)>;

// Runs a streaming decoder into a whole image held in memory: `wavImage` gets the image when
// the decoder succeeds, and also when it fails after its header (cut at the failure, the rest
// of the declared length zero); it is left as it was when the decoder gives no header.
std::int32_t CollectWavImage(const std::function<std::int32_t(const WavSink& sink)>& decode, Bytes& wavImage);

// Writes the 44-byte header of a 16-bit PCM image with `channels` channels at `sampleRate` Hz
// and `dataSize` bytes of samples into `header` (which must hold 44 bytes).
void WriteWavHeader(std::uint8_t* header, std::int16_t channels, std::int32_t sampleRate, std::uint32_t dataSize);

// A whole image of the interleaved 16-bit samples. Empty when the data would not fit an image.
Bytes MakeWavImage(std::int16_t channels, std::int32_t sampleRate, std::span<const std::int16_t> samples);

// The format of an image and the extent of its samples as the player sees them: the format at
// offset 20 and the data size at 40, cut to the bytes the image really holds. False when the
// image is shorter than its header.
bool ReadWavImageFormat(ByteView image, PcmFormat& format, std::int64_t& dataOffset, std::int64_t& dataSize);

// What ReadWavFile learns of a WAV file on disk.
struct WavFileInfo {
    std::int16_t nChannels = 0;
    std::int32_t lSampleRate = 0;
    std::int32_t lFormatSize = 0;     // F, the format block size at offset 16
    std::int64_t lDataOffset = 0;     // 28 + F
    std::uint32_t lDeclaredSize = 0;  // the data size the file states
    std::int64_t lDataSize = 0;       // the bytes of samples the file really holds from lDataOffset
                                      // (at most the declared size), whole sample frames only
    bool bDataChunkNamed = false;     // the chunk after the format block is named "data" (when it
                                      // is not, its bytes are no samples)
};

// Reads the head of a WAV file: accepted when bytes 0-3 are "RIFF", bytes 8-15 "WAVEfmt ", the
// 16-bit format tag at 20 is 1 and the bits per sample at 34 are 16. From 36 it skips F - 16
// bytes (F the 32-bit value at 16), reads a chunk name it does not check and the 32-bit data
// size; the samples start at 28 + F. Also refused: a format block shorter than 16 bytes, no
// channels, or a file that cannot be opened; the outcome says why. `info` is set only on success.
Outcome ReadWavFileInfo(const std::string& sFile, WavFileInfo& info);
// The same on a file already open, for a reader that goes on to its samples.
Outcome ReadWavFileInfo(BinaryFile& file, WavFileInfo& info);

// ReadWavFileInfo and the samples themselves, interleaved (info.lDataSize / 2 values). A file
// that ends before its declared data does yields the whole frames it holds.
Outcome ReadWavFile(const std::string& sFile, WavFileInfo& info, std::vector<std::int16_t>& samples);

}  // namespace vantrel
