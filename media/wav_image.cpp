/*
 * Gathers streamed decoder output into WAV images, builds images from samples, and reads formats
 * and samples back from images and files. The data size declared in a header decides how far a
 * collected image is padded, while the bytes really present limit what is read from one.
 */
#include "media/wav_image.h"

#include <algorithm>
#include <cstring>

#include "platform/binary_file.h"

namespace vantrel {

std::int32_t CollectWavImage(const std::function<std::int32_t(const WavSink& sink)>& decode, Bytes& wavImage) {
    Bytes image;
    std::size_t declared = 0;
    const std::int32_t length = decode([&](const std::uint8_t* bytes, std::size_t count) {
        // Relies on the first piece carrying the whole header. A declared data size of 1000 makes
        // the total 1044, reserved at once so that later pieces append without reallocation.
        if (image.empty() && count >= static_cast<std::size_t>(wav::kHeaderSize)) {
            declared = static_cast<std::size_t>(wav::kHeaderSize) + ReadUInt32LE(ByteView(bytes, count), wav::kDataSize);
            image.reserve(declared);
        }
        image.insert(image.end(), bytes, bytes + count);
        return true;
    });
    if (image.empty()) return length;
    // This only lengthens: a decoder that sent more than it declared keeps its surplus bytes.
    if (image.size() < declared) image.resize(declared, 0);
    wavImage = std::move(image);
    return length;
}

Bytes MakeWavImage(std::int16_t channels, std::int32_t sampleRate, std::span<const std::int16_t> samples) {
    const auto dataSize = static_cast<std::int64_t>(samples.size()) * 2;
    // The limit is tested on the 64-bit size, before it is narrowed to the header's 32-bit field.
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
    // With 1000 bytes declared in an image of 544 bytes, the size becomes 500.
    dataSize = std::min<std::int64_t>(ReadUInt32LE(image, wav::kDataSize),
                                      static_cast<std::int64_t>(image.size()) - wav::kHeaderSize);
    return true;
}

Outcome ReadWavFile(const std::string& sFile, WavFileInfo& info, std::vector<std::int16_t>& samples) {
    BinaryFile file;
    // Filled apart from `info`, so the caller's copy keeps its old value when opening or reading
    // fails.
    WavFileInfo head;
    if (Outcome read = OpenWavFile(sFile, file, head); !read) return read;
    Bytes raw(static_cast<std::size_t>(head.lDataSize));
    if (!file.ReadAt(head.lDataOffset, raw.data(), head.lDataSize)) return Outcome::Failure("cannot read the WAV file's samples");
    // The division drops an odd last byte, which keeps raw[2 * i + 1] inside the buffer.
    samples.resize(raw.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    info = head;
    return Outcome::Success();
}

}  // namespace vantrel
