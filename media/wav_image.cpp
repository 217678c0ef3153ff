/*
 * Builds and reads 16-bit PCM WAV data, both in memory and on disk. Going out, samples are placed
 * behind a 44-byte header, or a decoder's pieces are gathered into one image. Coming in from disk,
 * the file is opened, its head is checked, the place of the samples is worked out from the format
 * block's size, and only then are samples read. On both reading paths the stated data size is cut
 * to the bytes really present before it is handed on.
 */
#include "media/wav_image.h"

#include <algorithm>
#include <cstring>

#include "platform/binary_file.h"

namespace vantrel {
namespace {

bool HasText(ByteView buffer, std::int64_t offset, const char* text) {
    const auto length = static_cast<std::int64_t>(std::strlen(text));
    return RangeFits(buffer.size(), offset, length) &&
           std::memcmp(buffer.data() + offset, text, static_cast<std::size_t>(length)) == 0;
}

}  // namespace

// The sink appends to a local image, so wavImage is replaced only after decode has returned. The
// decoder's own result is passed on as it is, also when it failed part way.
std::int32_t CollectWavImage(const std::function<std::int32_t(const WavSink& sink)>& decode, Bytes& wavImage) {
    Bytes image;
    std::size_t declared = 0;
    const std::int32_t length = decode([&](const std::uint8_t* bytes, std::size_t count) {
        // The declared size is taken from the first piece alone, and only if that piece holds the
        // whole header. Otherwise it stays 0 and the image is neither reserved nor padded.
        if (image.empty() && count >= static_cast<std::size_t>(wav::kHeaderSize)) {
            declared = static_cast<std::size_t>(wav::kHeaderSize) + ReadUInt32LE(ByteView(bytes, count), wav::kDataSize);
            image.reserve(declared);
        }
        image.insert(image.end(), bytes, bytes + count);
        return true;
    });
    if (image.empty()) return length;
    // A decoder that stops early leaves fewer bytes than its header promises. With 1000 declared
    // and 600 delivered, the image grows from 644 to 1044 bytes, so header and length agree again.
    if (image.size() < declared) image.resize(declared, 0);
    wavImage = std::move(image);
    return length;
}

void WriteWavHeader(std::uint8_t* header, std::int16_t channels, std::int32_t sampleRate, std::uint32_t dataSize) {
    const std::span<std::uint8_t> h(header, static_cast<std::size_t>(wav::kHeaderSize));
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of name and size: 44 - 8 = 36, so 1000 bytes of
    // samples give 1036.
    WriteUInt32LE(h, wav::kRiffSize, dataSize + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    WriteInt32LE(h, wav::kFormatSize, 16);
    WriteInt16LE(h, wav::kFormatTag, 1);
    WriteInt16LE(h, wav::kChannels, channels);
    WriteInt32LE(h, wav::kSampleRate, sampleRate);
    // One frame is a 2-byte sample per channel. Stereo gives 4, and at 44100 Hz a byte rate of
    // 176400.
    const auto blockAlign = static_cast<std::int16_t>(channels * 2);
    WriteUInt32LE(h, wav::kByteRate, static_cast<std::uint32_t>(sampleRate) * static_cast<std::uint32_t>(blockAlign));
    WriteInt16LE(h, wav::kBlockAlign, blockAlign);
    WriteInt16LE(h, wav::kBitsPerSample, 16);
    std::memcpy(header + 36, "data", 4);
    WriteUInt32LE(h, wav::kDataSize, dataSize);
}

Bytes MakeWavImage(std::int16_t channels, std::int32_t sampleRate, std::span<const std::int16_t> samples) {
    const auto dataSize = static_cast<std::int64_t>(samples.size()) * 2;
    // Checked in 64 bits, before the size is narrowed to the header's 32-bit field.
    if (dataSize > wav::kMaxDataSize) return {};
    Bytes image(static_cast<std::size_t>(wav::kHeaderSize + dataSize));
    WriteWavHeader(image.data(), channels, sampleRate, static_cast<std::uint32_t>(dataSize));
    std::uint8_t* p = image.data() + wav::kHeaderSize;
    for (const std::int16_t s : samples) {
        *p++ = static_cast<std::uint8_t>(s & 0xFF);
        *p++ = static_cast<std::uint8_t>((s >> 8) & 0xFF);
    }
    return image;
}

bool ReadWavImageFormat(ByteView image, PcmFormat& format, std::int64_t& dataOffset, std::int64_t& dataSize) {
    if (static_cast<std::int64_t>(image.size()) < wav::kHeaderSize) return false;
    format.nFormatTag = ReadInt16LE(image, wav::kFormatTag);
    format.nChannels = ReadInt16LE(image, wav::kChannels);
    format.lSampleRate = ReadInt32LE(image, wav::kSampleRate);
    format.lByteRate = ReadInt32LE(image, wav::kByteRate);
    format.nBlockAlign = ReadInt16LE(image, wav::kBlockAlign);
    format.nBitsPerSample = ReadInt16LE(image, wav::kBitsPerSample);
    dataOffset = wav::kHeaderSize;
    // A header may state more than the image holds: 1000 declared in a 644-byte image gives 600.
    dataSize = std::min<std::int64_t>(ReadUInt32LE(image, wav::kDataSize),
                                      static_cast<std::int64_t>(image.size()) - wav::kHeaderSize);
    return true;
}

namespace {

Outcome OpenWavFile(const std::string& sFile, BinaryFile& file) {
    if (file.Open(sFile, BinaryFile::Mode::Read)) return Outcome::Success();
    return Outcome::Failure("cannot open the WAV file");
}

}  // namespace

Outcome ReadWavFileInfo(BinaryFile& file, WavFileInfo& info) {
    // 36 bytes reach just past the bits per sample at 34. What follows depends on the format
    // block's size, so it is read separately below.
    std::uint8_t head[36] = {};
    if (!file.ReadAt(0, head, sizeof head)) return Outcome::Failure("the WAV file is shorter than its header");
    const ByteView h(head, sizeof head);
    if (!HasText(h, 0, "RIFF") || !HasText(h, 8, "WAVEfmt ") || ReadInt16LE(h, wav::kFormatTag) != 1 ||
        ReadInt16LE(h, wav::kBitsPerSample) != 16)
        return Outcome::Failure("not a 16-bit PCM WAV file");
    WavFileInfo result;
    result.nChannels = ReadInt16LE(h, wav::kChannels);
    result.lSampleRate = ReadInt32LE(h, wav::kSampleRate);
    result.lFormatSize = ReadInt32LE(h, wav::kFormatSize);
    if (result.nChannels <= 0 || result.lFormatSize < 16) return Outcome::Failure("the WAV file's format block is damaged");
    // The data chunk's name stands at 20 + F and its size right after it.
    const std::int64_t length = file.Length();
    // With F = 16 the size stands at 40 and the samples start at 44; with F = 18 it stands at 42
    // and they start at 46. The sum is made in 64 bits because F comes from the file and may be
    // near the 32-bit limit.
    const std::int64_t sizeOffset = 24 + static_cast<std::int64_t>(result.lFormatSize);
    std::uint8_t chunk[8] = {};
    if (!RangeFits(static_cast<std::uint64_t>(length), sizeOffset, 4) || !file.ReadAt(sizeOffset - 4, chunk, 8))
        return Outcome::Failure("the WAV file has no data chunk");
    result.bDataChunkNamed = HasText(ByteView(chunk, 8), 0, "data");
    result.lDeclaredSize = ReadUInt32LE(ByteView(chunk, 8), 4);
    result.lDataOffset = sizeOffset + 4;
    const std::int64_t frame = 2 * static_cast<std::int64_t>(result.nChannels);
    const std::int64_t held = std::min<std::int64_t>(result.lDeclaredSize, length - result.lDataOffset);
    // Integer division drops a partial last frame: 10 bytes of stereo, at 4 bytes a frame, become
    // 8.
    result.lDataSize = held / frame * frame;
    info = result;
    return Outcome::Success();
}

Outcome ReadWavFileInfo(const std::string& sFile, WavFileInfo& info) {
    BinaryFile file;
    if (Outcome opened = OpenWavFile(sFile, file); !opened) return opened;
    return ReadWavFileInfo(file, info);
}

Outcome ReadWavFile(const std::string& sFile, WavFileInfo& info, std::vector<std::int16_t>& samples) {
    BinaryFile file;
    WavFileInfo head;
    if (Outcome opened = OpenWavFile(sFile, file); !opened) return opened;
    if (Outcome read = ReadWavFileInfo(file, head); !read) return read;
    Bytes raw(static_cast<std::size_t>(head.lDataSize));
    // A data size of 0 passes here, since reading nothing counts as a full read, and gives an
    // empty sample list.
    if (!file.ReadAt(head.lDataOffset, raw.data(), head.lDataSize)) return Outcome::Failure("cannot read the WAV file's samples");
    samples.resize(raw.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    info = head;
    return Outcome::Success();
}

}  // namespace vantrel
