// The RIFF WAVE file of 16-bit PCM, the one sound file every program here writes and reads.
//
// Written: the 44-byte header ("RIFF", "WAVEfmt ", a 16-byte format block, "data" and its size)
// followed by the interleaved little-endian samples.
//
// Read chunk by chunk: after "RIFF" and "WAVE" the "fmt " and "data" chunks may stand among
// other chunks (LIST, fact, ...) in any order but that the format comes first, an odd-sized
// chunk carries its pad byte, the extensible format block counts by the format its sub-format
// names, and a data chunk that claims more than the file holds gives the file's last whole
// sample frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/outcome.h"

namespace vantrel {

class BinaryFile;

namespace wav {
inline constexpr std::int64_t kHeaderSize = 44;
// Offsets in the written header (all little-endian).
inline constexpr std::int64_t kRiffSize = 4;
inline constexpr std::int64_t kFormatSize = 16;
inline constexpr std::int64_t kFormatTag = 20;
inline constexpr std::int64_t kChannels = 22;
inline constexpr std::int64_t kSampleRate = 24;
inline constexpr std::int64_t kByteRate = 28;
inline constexpr std::int64_t kBlockAlign = 32;
inline constexpr std::int64_t kBitsPerSample = 34;
inline constexpr std::int64_t kDataSize = 40;
// Largest data size a header may declare: the whole file's length must fit a signed 32-bit
// value.
inline constexpr std::int64_t kMaxDataSize = 0x7FFFFFFF - kHeaderSize;
}  // namespace wav

// Writes the 44-byte header of 16-bit PCM with `channels` channels at `sampleRate` Hz and
// `dataSize` bytes of samples into `header` (which must hold 44 bytes).
void WriteWavHeader(std::uint8_t* header, std::int16_t channels, std::int32_t sampleRate, std::uint32_t dataSize);

// What reading a WAV file learns of it.
struct WavFileInfo {
    std::int16_t nChannels = 0;
    std::int32_t lSampleRate = 0;
    std::int64_t lDataOffset = 0;     // where the data chunk's samples start
    std::uint32_t lDeclaredSize = 0;  // the data size the file states
    std::int64_t lDataSize = 0;       // the bytes of samples the file really holds from lDataOffset
                                      // (at most the declared size), whole sample frames only
    bool bCutShort = false;           // the file ends before the data it declares
};

// Reads the chunks of a WAV file up to its data. Accepted: 16-bit PCM with at least one
// channel, a sample rate and a block size of two bytes per channel. Refused, with the reason:
// a file that cannot be opened or is shorter than "RIFF" and "WAVE", another format, a format
// chunk shorter than 16 bytes or absurdly long, a data chunk missing or before the format, a
// chunk that runs past the end. `info` is set only on success.
Outcome ReadWavFileInfo(BinaryFile& file, WavFileInfo& info);
Outcome ReadWavFileInfo(const std::string& sFile, WavFileInfo& info);
// Opens `sFile` into `file` and reads its chunks; the file stays open for its samples.
Outcome OpenWavFile(const std::string& sFile, BinaryFile& file, WavFileInfo& info);

}  // namespace vantrel
