#include "media/adx_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "media/wav_image.h"
#include "platform/binary_file.h"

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

bool HasAdxSignatureAt(BinaryFile& file, std::int64_t lPosition) {
    char text[adx::kSignatureLength] = {};
    return lPosition >= 0 && file.ReadAt(lPosition, text, sizeof text) && std::memcmp(text, adx::kSignature, sizeof text) == 0;
}

bool HasAdxSignatureAt(ByteView data, std::int64_t lPosition) {
    return RangeFits(data.size(), lPosition, adx::kSignatureLength) &&
           std::memcmp(data.data() + lPosition, adx::kSignature, adx::kSignatureLength) == 0;
}

namespace {

// With |scale| at most this, no step of any sum can leave 32 bits, whatever the history (which
// is -32768..32767): the largest sum is 16384 * 8 * 5766 + 29336 * 32767 + 13136 * 32768 =
// 2147454312 and the smallest -(16384 * 8 * 5766 + 29336 * 32768 + 13136 * 32767) =
// -2147470512, both inside 32 bits; one step more of the scale and they are not. Real streams
// stay far below it, so their frames take the unchecked path.
constexpr std::int32_t kSafeScale = 5766;

inline std::int32_t Scale(const std::uint8_t* frame) {
    return static_cast<std::int16_t>((frame[0] << 8) | frame[1]);
}

// A sample as 16-bit little-endian: on a little-endian processor that is its own bytes, stored
// at once.
inline void Store(std::uint8_t* out, std::int32_t sample) {
    const auto value = static_cast<std::uint16_t>(sample);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, 2);
    } else {
        out[0] = static_cast<std::uint8_t>(value & 0xFF);
        out[1] = static_cast<std::uint8_t>(value >> 8);
    }
}

// One sample whose sum is known to fit: floor(sum / 16384) clamped to 16 bits.
// Each sample waits for the one before it, so the chain from h1 to the sample is kept short:
// the part from h2 is summed first, and the clamp, which real streams seldom need, is a branch
// the processor predicts instead of a step in the chain.
inline std::int32_t Predict(std::int32_t scaled, std::int32_t& h1, std::int32_t& h2) {
    const std::int32_t older = scaled - adx::kCoef2 * h2;
    std::int32_t sample = (older + adx::kCoef1 * h1) >> 14;
    if (__builtin_expect(sample < -32768 || sample > 32767, 0)) sample = sample < 0 ? -32768 : 32767;
    h2 = h1;
    h1 = sample;
    return sample;
}

inline std::int32_t HighNibble(std::uint8_t byte) { return static_cast<std::int8_t>(byte) >> 4; }
inline std::int32_t LowNibble(std::uint8_t byte) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(byte << 4)) >> 4; }

// One frame whose scale is safe, its samples `stride` bytes apart.
void DecodeSafeFrame(const std::uint8_t* frame, AdxHistory& history, std::uint8_t* out, std::ptrdiff_t stride) {
    const std::int32_t scale = Scale(frame) * 16384;
    std::int32_t h1 = history.h1, h2 = history.h2;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t byte = frame[2 + i];
        Store(out, Predict(HighNibble(byte) * scale, h1, h2));
        Store(out + stride, Predict(LowNibble(byte) * scale, h1, h2));
        out += 2 * stride;
    }
    history.h1 = static_cast<std::int16_t>(h1);
    history.h2 = static_cast<std::int16_t>(h2);
}

// A stereo frame pair whose scales are safe, both channels side by side so that their
// prediction chains overlap in the processor.
void DecodeSafeStereo(const std::uint8_t* group, AdxHistory* history, std::uint8_t* out) {
    const std::uint8_t* left = group;
    const std::uint8_t* right = group + adx::kFrameBytes;
    const std::int32_t scaleL = Scale(left) * 16384, scaleR = Scale(right) * 16384;
    std::int32_t l1 = history[0].h1, l2 = history[0].h2, r1 = history[1].h1, r2 = history[1].h2;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t bl = left[2 + i], br = right[2 + i];
        std::uint8_t* o = out + 8 * i;
        Store(o, Predict(HighNibble(bl) * scaleL, l1, l2));
        Store(o + 2, Predict(HighNibble(br) * scaleR, r1, r2));
        Store(o + 4, Predict(LowNibble(bl) * scaleL, l1, l2));
        Store(o + 6, Predict(LowNibble(br) * scaleR, r1, r2));
    }
    history[0].h1 = static_cast<std::int16_t>(l1);
    history[0].h2 = static_cast<std::int16_t>(l2);
    history[1].h1 = static_cast<std::int16_t>(r1);
    history[1].h2 = static_cast<std::int16_t>(r2);
}

// The checked decode of one frame: every step of every sum is tested.
bool DecodeCheckedFrame(const std::uint8_t* frame, AdxHistory& history, std::uint8_t* out, std::ptrdiff_t stride) {
    const std::int64_t scale = Scale(frame);
    std::int32_t h1 = history.h1;
    std::int32_t h2 = history.h2;
    bool ok = true;
    for (int i = 0; i < 32; ++i) {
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
        Store(out, sample);
        out += stride;
        h2 = h1;
        h1 = sample;
    }
    history.h1 = static_cast<std::int16_t>(h1);
    history.h2 = static_cast<std::int16_t>(h2);
    return ok;
}

bool IsSafe(const std::uint8_t* frame) {
    const std::int32_t scale = Scale(frame);
    return scale >= -kSafeScale && scale <= kSafeScale;
}

// One frame group (one frame per channel, 1 or 2 channels) into `out`. When a sum leaves 32
// bits, the samples after it in the group are left zero.
bool DecodeGroup(const std::uint8_t* group, std::int64_t channels, AdxHistory* history, std::uint8_t* out) {
    if (channels == 2) {
        if (IsSafe(group) && IsSafe(group + adx::kFrameBytes)) {
            DecodeSafeStereo(group, history, out);
            return true;
        }
        std::memset(out, 0, 4 * adx::kFrameSamples);
        return DecodeCheckedFrame(group, history[0], out, 4) &&
               DecodeCheckedFrame(group + adx::kFrameBytes, history[1], out + 2, 4);
    }
    if (IsSafe(group)) {
        DecodeSafeFrame(group, history[0], out, 2);
        return true;
    }
    std::memset(out, 0, 2 * adx::kFrameSamples);
    return DecodeCheckedFrame(group, history[0], out, 2);
}

}  // namespace

bool DecodeAdxFrame(const std::uint8_t* frame, AdxHistory& history, std::uint8_t* out, std::ptrdiff_t stride) {
    if (!IsSafe(frame)) return DecodeCheckedFrame(frame, history, out, stride);
    DecodeSafeFrame(frame, history, out, stride);
    return true;
}

std::int32_t DecodeAdxToWav(const std::string& sFilename, std::int64_t lFileOffset, Bytes& wavImage, std::int64_t lFileEnd) {
    return CollectWavImage([&](const WavSink& sink) { return DecodeAdxToWavStream(sFilename, lFileOffset, sink, lFileEnd); },
                           wavImage);
}

std::int32_t DecodeAdxToWavStream(const std::string& sFilename, std::int64_t lFileOffset, const WavSink& sink,
                                  std::int64_t lFileEnd) {
    if (lFileOffset < 0) return 0;
    BinaryFile file(sFilename, BinaryFile::Mode::Read);
    if (!file.IsOpen()) return 0;
    file.LimitTo(lFileEnd);
    if (!file.Seek(lFileOffset)) return 0;
    std::uint8_t head[adx::kHeaderReadSize] = {};
    const std::int64_t got = file.Read(head, sizeof head);
    AdxHeaderInfo info;
    if (got < 0 || !ParseAdxHeader(ByteView(head, static_cast<std::size_t>(got)), info)) return 0;

    if (info.lSignaturePos < 0 || !HasAdxSignatureAt(file, lFileOffset + info.lSignaturePos)) return 0;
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
    if (!file.Seek(firstFrame)) return 0;

    std::uint8_t header[wav::kHeaderSize];
    WriteWavHeader(header, static_cast<std::int16_t>(channels), info.lSampleRate, static_cast<std::uint32_t>(dataSize));
    if (!sink(header, sizeof header)) return 0;
    // Channel counts other than 1 and 2 decode to silence, as does whatever a file that shrank
    // meanwhile no longer holds: the samples always fill the length the header declares.
    const std::int64_t stride = 2 * channels;
    const std::int64_t groupOut = adx::kFrameSamples * stride;
    std::vector<std::uint8_t> frames(static_cast<std::size_t>(groupBytes * kGroupsPerRead));
    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(groupOut * kGroupsPerRead), 0);
    AdxHistory history[2];
    bool decoding = channels == 1 || channels == 2;
    for (std::int64_t remaining = samples; remaining > 0;) {
        const std::int64_t groups = std::min<std::int64_t>(kGroupsPerRead, (remaining + 31) / 32);
        const std::int64_t pieceSamples = std::min<std::int64_t>(remaining, groups * adx::kFrameSamples);
        if (decoding && file.Read(frames.data(), groups * groupBytes) != groups * groupBytes) decoding = false;
        if (decoding) {
            const std::uint8_t* frame = frames.data();
            std::uint8_t* out = pcm.data();
            for (std::int64_t g = 0; g < groups; ++g, frame += groupBytes, out += groupOut) {
                if (!DecodeGroup(frame, channels, history, out)) {
                    // What was decoded up to the failing step still reaches the sink.
                    sink(pcm.data(), static_cast<std::size_t>(std::min<std::int64_t>((g + 1) * groupOut, pieceSamples * stride)));
                    return 0;
                }
            }
        } else {
            std::fill(pcm.begin(), pcm.end(), 0);
        }
        if (!sink(pcm.data(), static_cast<std::size_t>(pieceSamples * stride))) return 0;
        remaining -= pieceSamples;
    }
    return static_cast<std::int32_t>(wav::kHeaderSize + dataSize);
}

}  // namespace vantrel
