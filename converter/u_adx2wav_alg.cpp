/*
 * Turns an ADX stream into a 16-bit PCM WAV file. ConvertAdxToWavFile checks the header and
 * signature, settles how many sample frames can be written, then reads one ADX frame per channel
 * at a time, has DecodeConverterFrame expand it and interleaves the results. Each channel keeps
 * its own ChannelHistory across the whole stream, because every sample is predicted from the two
 * before it. The WAV header goes out first with the planned count and is rewritten if fewer
 * samples follow.
 */
#include "converter/u_adx2wav_alg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "converter/adx_codec.h"
#include "converter/output_file.h"
#include "platform/bytes.h"
#include "platform/wav_file.h"

namespace mirelant {

namespace {

constexpr int kFrameBytes = kAdxFrameBytes;
constexpr int kSamplesPerFrame = kAdxSamplesPerFrame;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using SourceFile = std::unique_ptr<std::FILE, FileCloser>;

// The 44-byte RIFF WAVE header of 16-bit PCM for `frames` sample frames of `channels` channels.
std::array<std::uint8_t, vantrel::wav::kHeaderSize> MakeWavHeader(int channels, std::uint32_t rate, std::uint32_t frames) {
    std::array<std::uint8_t, vantrel::wav::kHeaderSize> h{};
    // The data size cannot wrap for counts capped by maxWavFrames; 100 stereo frames give 400
    // bytes.
    vantrel::WriteWavHeader(h.data(), static_cast<std::int16_t>(channels), static_cast<std::int32_t>(rate),
                            frames * 2u * static_cast<std::uint32_t>(channels));
    return h;
}

// Reads exactly `size` bytes or reports that the file ended first.
bool ReadExactly(std::FILE* f, void* out, std::size_t size) { return std::fread(out, 1, size, f) == size; }

}  // namespace

void DecodeConverterFrame(const std::uint8_t* frame, ChannelHistory& history, std::int16_t* samples) {
    // The scale is big-endian and signed: bytes 01 00 give 256, and values from 0x8000 up become
    // negative.
    const auto scale = static_cast<std::int16_t>((frame[0] << 8) | frame[1]);
    for (int i = 0; i < kSamplesPerFrame; ++i) {
        // Two samples share a byte, high nibble first: samples 0 and 1 come from frame[2], sample
        // 31 from frame[17].
        const std::uint8_t byte = frame[2 + i / 2];
        int nibble = (i % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
        // Nibbles are 4-bit two's complement, so 8..15 stand for -8..-1.
        if (nibble >= 8) nibble -= 16;
        // Unsigned arithmetic wraps like the two's-complement sum it stands for.
        const std::uint32_t sum = static_cast<std::uint32_t>(nibble) * 8192u * static_cast<std::uint32_t>(scale) +
                                  std::uint32_t{kAdxCoef1} * static_cast<std::uint32_t>(history.h1) -
                                  std::uint32_t{kAdxCoef2} * static_cast<std::uint32_t>(history.h2);
        // The shift rounds towards minus infinity, so a sum of -1 gives -1, not 0. With empty
        // history, nibble 3 and scale 256 give 6291456, which becomes 384.
        const std::int32_t floored = static_cast<std::int32_t>(sum) >> 14;
        const auto sample = static_cast<std::int16_t>(std::clamp<std::int32_t>(floored, -32768, 32767));
        samples[i] = sample;
        // The older value must move before h1 is overwritten. The clamped sample is what feeds the
        // next prediction.
        history.h2 = history.h1;
        history.h1 = sample;
    }
}

std::string ChannelName(int channels) {
    if (channels == 1) return "Mono";
    if (channels == 2) return "Estéreo";
    return {};
}

void ConvertAdxToWavFile(const std::string& sourcePath, const std::string& destPath, ConversionReport& report) {
    SourceFile source(std::fopen(sourcePath.c_str(), "rb"));
    if (!source) {
        report.ShowMessage(kMsgCannotOpenAdx);
        return;
    }
    std::uint8_t head[16];
    std::uint8_t signature[kAdxSignatureBytes];
    const bool haveHead = ReadExactly(source.get(), head, sizeof head);
    const std::uint32_t signatureOffset = haveHead ? ((head[2] << 8) | head[3]) : 0;
    // The order of these tests matters: the offset is known to be at least 2 before 2 is
    // subtracted, as the unsigned difference would otherwise wrap. The signature starts 2 bytes
    // before the offset and the frames 4 bytes after it.
    const bool isAdx = haveHead && head[0] == 0x80 && signatureOffset >= 2 &&
                       std::fseek(source.get(), static_cast<long>(signatureOffset - 2), SEEK_SET) == 0 &&
                       ReadExactly(source.get(), signature, sizeof signature) &&
                       std::memcmp(signature, kAdxSignature, sizeof signature) == 0;
    if (!isAdx) {
        report.ShowMessage(kMsgNotAdx);
        return;
    }
    const int channels = head[7];
    const std::uint32_t rate = vantrel::ReadUInt32BE(head, 8);
    const std::uint32_t declaredSamples = vantrel::ReadUInt32BE(head, 12);
    if (channels != 1 && channels != 2) {
        report.ShowMessage(kMsgUnsupportedChannels);
        return;
    }

    // Only complete frames that the file really holds are decoded: a stream cut short ends
    // with its last whole frame instead of repeating old bytes up to the declared count.
    struct stat info {};
    // A length that cannot be determined counts as 0, which leaves no frames to decode.
    const std::uint64_t fileLength = ::fstat(::fileno(source.get()), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    const std::uint64_t firstFrame = std::uint64_t{signatureOffset} + 4;
    const std::uint64_t frameGroup = std::uint64_t{kFrameBytes} * static_cast<std::uint64_t>(channels);
    // The comparison keeps the unsigned subtraction from wrapping. With frames starting at 36, a
    // 100-byte stereo file holds 64 / 36 = 1 whole group, or 32 samples per channel.
    const std::uint64_t wholeFrames = fileLength > firstFrame ? (fileLength - firstFrame) / frameGroup : 0;
    // The WAV's 32-bit data size bounds the output as well.
    const std::uint64_t maxWavFrames = (0xFFFFFFFFull - 36) / (2ull * static_cast<std::uint64_t>(channels));
    // The smallest limit wins: with one whole group, 50 declared samples become 32, while 20 stay
    // 20.
    const auto samples = static_cast<std::uint32_t>(
        std::min({std::uint64_t{declaredSamples}, wholeFrames * kSamplesPerFrame, maxWavFrames}));

    // The source is still to be read, so a destination that is the same file is refused before the
    // output is opened.
    if (IsSameExistingFile(sourcePath, destPath)) {
        report.ShowMessage(kMsgCannotCreateWav);
        return;
    }
    OutputFile wav;
    if (!wav.Open(destPath)) {
        report.ShowMessage(kMsgCannotCreateWav);
        return;
    }

    const std::uint32_t byteRate = rate * 2u * static_cast<std::uint32_t>(channels);
    report.SetLabels(std::to_string(channels) + " (" + ChannelName(channels) + ")",
                     std::to_string(static_cast<std::int32_t>(rate)) + " Hz",
                     std::to_string(static_cast<std::int32_t>(byteRate)) + " bytes");

    const auto header = MakeWavHeader(channels, rate, samples);
    wav.Write(header.data(), header.size());

    // Declared outside the loop so that prediction carries over from one frame to the next.
    ChannelHistory history[2];
    std::uint8_t frames[2 * kFrameBytes];
    std::int16_t decoded[2][kSamplesPerFrame];
    std::uint8_t out[2 * 2 * kSamplesPerFrame];
    std::uint32_t remaining = samples;
    std::uint32_t written = 0;
    std::fseek(source.get(), static_cast<long>(firstFrame), SEEK_SET);
    while (remaining != 0) {
        if (!ReadExactly(source.get(), frames, static_cast<std::size_t>(frameGroup))) break;  // the file shrank
        // A group holds one frame per channel back to back, the second channel's starting at
        // kFrameBytes.
        for (int ch = 0; ch < channels; ++ch) DecodeConverterFrame(frames + ch * kFrameBytes, history[ch], decoded[ch]);
        // A frame always decodes to 32 samples, but the last group may need fewer: with 8
        // remaining, only 8 are written.
        const std::uint32_t count = std::min<std::uint32_t>(remaining, kSamplesPerFrame);
        std::size_t pos = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            for (int ch = 0; ch < channels; ++ch) {
                vantrel::WriteInt16LE(out, static_cast<std::int64_t>(pos), decoded[ch][i]);
                pos += 2;
            }
        }
        // A block that fails to write is not added to `written`, so the patched header does not
        // count it.
        if (!wav.Write(out, pos)) break;
        remaining -= count;
        written += count;
    }
    // The header has a fixed size, so replacing it at offset 0 leaves the samples where they are.
    if (written != samples) {
        const auto patched = MakeWavHeader(channels, rate, written);
        wav.WriteAt(0, patched.data(), patched.size());
    }
    if (!wav.Commit()) {
        report.ShowMessage(kMsgCannotCreateWav);
        return;
    }
    report.ShowMessage(kMsgConverted);
}

}  // namespace mirelant
