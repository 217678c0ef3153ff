/*
 * Writes and reads the layout around 16-bit PCM samples; the samples themselves are left to the
 * caller. Reading walks the chunks from offset 12: ReadFormat checks the format chunk and takes
 * channels and rate from it, the data chunk needs the channels to work out whole frames, and the
 * walk ends there. The overload that takes a path goes through OpenWavFile, which also serves
 * callers who want the file left open.
 */
#include "platform/wav_file.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The extensible form needs 40 bytes; a format chunk far longer than that is damage.
constexpr std::uint32_t kMaxFormatChunk = 4096;

bool Named(const std::uint8_t* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

// Checks a format chunk's bytes and takes the channels and the rate from them.
Outcome ReadFormat(ByteView fmt, WavFileInfo& info) {
    // The caller guarantees at least 16 bytes, enough for the fields up to offset 15; the
    // sub-format lies beyond them and needs the longer form.
    std::uint16_t tag = ReadUInt16LE(fmt, 0);
    // The extensible form names its real format in the first two bytes of its sub-format.
    if (tag == kFormatExtensible && fmt.size() >= 40) tag = ReadUInt16LE(fmt, 24);
    if (tag != kFormatPcm || ReadUInt16LE(fmt, 14) != 16) return Outcome::Failure("not a 16-bit PCM WAV file");
    info.nChannels = ReadInt16LE(fmt, 2);
    info.lSampleRate = ReadInt32LE(fmt, 4);
    // The block size must be two bytes per channel, so 4 for stereo. Refusing zero channels here
    // also keeps the later division by the frame size valid.
    if (info.nChannels <= 0 || info.lSampleRate <= 0 || ReadUInt16LE(fmt, 12) != 2 * info.nChannels)
        return Outcome::Failure("the WAV file's format block is damaged");
    return Outcome::Success();
}

}  // namespace

void WriteWavHeader(std::uint8_t* header, std::int16_t channels, std::int32_t sampleRate, std::uint32_t dataSize) {
    const std::span<std::uint8_t> h(header, static_cast<std::size_t>(wav::kHeaderSize));
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, plus the samples. Callers
    // must keep dataSize within wav::kMaxDataSize, as it is not checked here.
    WriteUInt32LE(h, wav::kRiffSize, dataSize + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    WriteInt32LE(h, wav::kFormatSize, 16);
    WriteInt16LE(h, wav::kFormatTag, 1);
    WriteInt16LE(h, wav::kChannels, channels);
    WriteInt32LE(h, wav::kSampleRate, sampleRate);
    const auto blockAlign = static_cast<std::int16_t>(channels * 2);
    // Bytes per second: stereo at 44100 Hz gives 44100 * 4 = 176400.
    WriteUInt32LE(h, wav::kByteRate, static_cast<std::uint32_t>(sampleRate) * static_cast<std::uint32_t>(blockAlign));
    WriteInt16LE(h, wav::kBlockAlign, blockAlign);
    WriteInt16LE(h, wav::kBitsPerSample, 16);
    std::memcpy(header + 36, "data", 4);
    WriteUInt32LE(h, wav::kDataSize, dataSize);
}

Outcome ReadWavFileInfo(BinaryFile& file, WavFileInfo& info) {
    const std::int64_t length = file.Length();
    std::uint8_t riff[12] = {};
    if (!file.ReadAt(0, riff, sizeof riff)) return Outcome::Failure("the WAV file is shorter than its header");
    if (!Named(riff, "RIFF") || !Named(riff + 8, "WAVE")) return Outcome::Failure("not a 16-bit PCM WAV file");
    // Filled apart from info, so a failure part-way leaves the caller's values untouched.
    WavFileInfo result;
    bool haveFormat = false;
    for (std::int64_t at = 12;;) {
        std::uint8_t chunk[8] = {};
        if (!file.ReadAt(at, chunk, sizeof chunk))
            return Outcome::Failure(haveFormat ? "the WAV file has no data chunk" : "the WAV file has no format block");
        const std::uint32_t size = ReadUInt32LE(ByteView(chunk, sizeof chunk), 4);
        at += 8;
        if (Named(chunk, "fmt ")) {
            // Checked before the buffer is allocated, since the size comes from the file.
            if (size < 16 || size > kMaxFormatChunk) return Outcome::Failure("the WAV file's format block is damaged");
            std::vector<std::uint8_t> fmt(size);
            if (!file.ReadAt(at, fmt.data(), size)) return Outcome::Failure("the WAV file ends inside its format block");
            if (Outcome read = ReadFormat(fmt, result); !read) return read;
            haveFormat = true;
        } else if (Named(chunk, "data")) {
            if (!haveFormat) return Outcome::Failure("the WAV file's data chunk comes before its format block");
            const std::int64_t frame = 2 * static_cast<std::int64_t>(result.nChannels);
            const std::int64_t held = std::max<std::int64_t>(length - at, 0);
            result.lDataOffset = at;
            result.lDeclaredSize = size;
            // Rounded down to whole frames: with 1000 bytes declared, 403 held and a stereo frame
            // of 4, 403 / 4 * 4 gives 400.
            result.lDataSize = std::min<std::int64_t>(size, held) / frame * frame;
            result.bCutShort = size > held;
            info = result;
            return Outcome::Success();
        }
        at += size + (size % 2);  // chunks keep an even length
        // A chunk may end exactly at the file's end; the next header read then fails and reports
        // which chunk was missing.
        if (at > length) return Outcome::Failure("the WAV file ends inside a chunk");
    }
}

Outcome OpenWavFile(const std::string& sFile, BinaryFile& file, WavFileInfo& info) {
    if (!file.Open(sFile, BinaryFile::Mode::Read)) return Outcome::Failure("cannot open the WAV file");
    return ReadWavFileInfo(file, info);
}

Outcome ReadWavFileInfo(const std::string& sFile, WavFileInfo& info) {
    BinaryFile file;
    return OpenWavFile(sFile, file, info);
}

}  // namespace vantrel
