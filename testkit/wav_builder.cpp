#include "testkit/wav_builder.h"

namespace vantrel::testkit {

namespace {

void Put(Bytes& b, std::size_t at, const char* text) {
    for (std::size_t i = 0; text[i] != '\0'; ++i) b[at + i] = static_cast<std::uint8_t>(text[i]);
}

}  // namespace

Bytes BuildPcmWav(int channels, std::int32_t rate, const std::vector<std::int16_t>& samples,
                  std::uint32_t formatBlockSize, std::uint16_t formatTag, std::uint16_t bits, const Bytes& extra) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    const std::size_t dataStart = 28 + formatBlockSize;
    Bytes out(dataStart + dataSize, 0);
    Put(out, 0, "RIFF");
    WriteUInt32LE(out, 4, static_cast<std::uint32_t>(out.size() + extra.size() - 8));
    Put(out, 8, "WAVEfmt ");
    WriteUInt32LE(out, 16, formatBlockSize);
    WriteInt16LE(out, 20, static_cast<std::int16_t>(formatTag));
    WriteInt16LE(out, 22, static_cast<std::int16_t>(channels));
    WriteInt32LE(out, 24, rate);
    WriteInt32LE(out, 28, rate * channels * bits / 8);
    WriteInt16LE(out, 32, static_cast<std::int16_t>(channels * bits / 8));
    WriteInt16LE(out, 34, static_cast<std::int16_t>(bits));
    Put(out, dataStart - 8, "data");
    WriteUInt32LE(out, static_cast<std::int64_t>(dataStart - 4), dataSize);
    for (std::size_t i = 0; i < samples.size(); ++i)
        WriteInt16LE(out, static_cast<std::int64_t>(dataStart + 2 * i), samples[i]);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

std::vector<std::int16_t> Interleave(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right) {
    std::vector<std::int16_t> out;
    out.reserve(left.size() * 2);
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
        out.push_back(left[i]);
        out.push_back(right[i]);
    }
    return out;
}

std::vector<std::int16_t> WavChannel(const Bytes& image, int channels, int channel) {
    std::vector<std::int16_t> out;
    for (std::size_t at = 44 + 2 * static_cast<std::size_t>(channel); at + 1 < image.size();
         at += 2 * static_cast<std::size_t>(channels))
        out.push_back(ReadInt16LE(image, static_cast<std::int64_t>(at)));
    return out;
}

}  // namespace vantrel::testkit
