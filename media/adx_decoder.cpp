#include "media/adx_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "media/wav_image.h"
#include "workbench/platform/binary_file.h"

namespace vantrel {
namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

constexpr bool Fits32(std::int64_t v) { return v >= kInt32Min && v <= kInt32Max; }

// Frame groups (one frame per channel) read from the file at once.
constexpr std::int64_t kGroupsPerRead = 2048;

}  // namespace

bool ParseAdxHeader(ByteView head, AdxHeaderInfo& info) {
    if (head.size() < 16 || head[0] != 0x80 || head[1] != 0x00) return false;
    info.lSignaturePos = static_cast<std::int32_t>(static_cast<std::uint16_t>(ReadInt16BE(head, 2))) - 2;
    info.nChannels = head[7];
    info.lSampleRate = ReadInt32BE(head, 8);
    info.lTotalSamples = ReadInt32BE(head, 12);
    return true;
}

bool DecodeAdxFrame(const std::uint8_t* frame, AdxHistory& history, std::uint8_t* out, std::ptrdiff_t stride) {
    const std::int64_t scale = static_cast<std::int16_t>((frame[0] << 8) | frame[1]);
    std::int32_t h1 = history.h1;
    std::int32_t h2 = history.h2;
    bool ok = true;
    for (int i = 0; i < 32 && ok; ++i) {
        const std::uint8_t byte = frame[2 + i / 2];
        const int nibble = (i & 1) == 0 ? byte >> 4 : byte & 0x0F;
        const std::int64_t n = nibble >= 8 ? nibble - 16 : nibble;
        // Every step of the sum must stay inside 32 bits, in this order.
        const std::int64_t scaled = 16384 * n * scale;
        const std::int64_t predicted = scaled + static_cast<std::int64_t>(adx::kCoef1) * h1;
        const std::int64_t sum = predicted - static_cast<std::int64_t>(adx::kCoef2) * h2;
        if (!Fits32(scaled) || !Fits32(predicted) || !Fits32(sum)) {
            ok = false;
            break;
        }
        // Floor division by 16384 (an arithmetic shift), then clamped to 16 bits.
        const std::int32_t sample = std::clamp<std::int32_t>(static_cast<std::int32_t>(sum >> 14), -32768, 32767);
        out[0] = static_cast<std::uint8_t>(sample & 0xFF);
        out[1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
        out += stride;
        h2 = h1;
        h1 = sample;
    }
    history.h1 = static_cast<std::int16_t>(h1);
    history.h2 = static_cast<std::int16_t>(h2);
    return ok;
}

std::int32_t DecodeAdxToWav(const std::string& sFilename, std::int64_t lFileOffset, Bytes& wavImage) {
    if (lFileOffset < 0) return 0;
    BinaryFile file(sFilename, BinaryFile::Mode::Read);
    if (!file.IsOpen() || !file.Seek(lFileOffset)) return 0;
    std::uint8_t head[adx::kHeaderReadSize] = {};
    const std::int64_t got = file.Read(head, sizeof head);
    AdxHeaderInfo info;
    if (got < 0 || !ParseAdxHeader(ByteView(head, static_cast<std::size_t>(got)), info)) return 0;

    char signature[adx::kSignatureLength] = {};
    if (info.lSignaturePos < 0 || !file.ReadAt(lFileOffset + info.lSignaturePos, signature, sizeof signature) ||
        std::memcmp(signature, "(c)CRI", sizeof signature) != 0)
        return 0;
    const std::int64_t channels = info.nChannels;
    if (channels <= 0 || info.lTotalSamples < 0) return 0;

    // A count that asks for more frames than the file holds is cut to the whole frame groups
    // that are there, so a damaged header never sizes the image beyond the file's data.
    const std::int64_t firstFrame = lFileOffset + info.lSignaturePos + adx::kSignatureLength;
    const std::int64_t groupBytes = adx::kFrameBytes * channels;
    const std::int64_t available = std::max<std::int64_t>(0, file.Length() - firstFrame);
    const std::int64_t samples = std::min<std::int64_t>(info.lTotalSamples, available / groupBytes * adx::kFrameSamples);
    const std::int64_t dataSize = samples * 2 * channels;
    if (dataSize > wav::kMaxDataSize) return 0;

    Bytes image(static_cast<std::size_t>(wav::kHeaderSize + dataSize));
    WriteWavHeader(image.data(), static_cast<std::int16_t>(channels), info.lSampleRate,
                   static_cast<std::uint32_t>(dataSize));
    if (channels == 1 || channels == 2) {
        AdxHistory history[2];
        const std::int64_t stride = 2 * channels;
        const std::int64_t groupOut = adx::kFrameSamples * stride;
        std::vector<std::uint8_t> frames(static_cast<std::size_t>(groupBytes * kGroupsPerRead));
        std::uint8_t scratch[adx::kFrameSamples * 4];
        std::uint8_t* write = image.data() + wav::kHeaderSize;
        std::int64_t remaining = samples;
        if (!file.Seek(firstFrame)) return 0;
        while (remaining > 0) {
            const std::int64_t groups = std::min<std::int64_t>(kGroupsPerRead, (remaining + 31) / 32);
            if (file.Read(frames.data(), groups * groupBytes) != groups * groupBytes) break;  // file shrank
            const std::uint8_t* frame = frames.data();
            for (std::int64_t g = 0; g < groups; ++g, frame += groupBytes) {
                const bool whole = remaining >= adx::kFrameSamples;
                std::uint8_t* target = whole ? write : scratch;
                bool ok = true;
                for (std::int64_t k = 0; k < channels && ok; ++k)
                    ok = DecodeAdxFrame(frame + k * adx::kFrameBytes, history[k], target + 2 * k, stride);
                if (!whole) std::memcpy(write, scratch, static_cast<std::size_t>(remaining * stride));
                if (!ok) {
                    wavImage = std::move(image);
                    return 0;
                }
                remaining -= std::min<std::int64_t>(adx::kFrameSamples, remaining);
                write += groupOut;
            }
        }
    }
    wavImage = std::move(image);
    return static_cast<std::int32_t>(wav::kHeaderSize + dataSize);
}

}  // namespace vantrel
