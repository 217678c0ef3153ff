/*
 * Encodes 16-bit samples as ADX and assembles the streams. EncodeAdx takes the interleaved input
 * apart by channel and hands EncodeFrame 32 samples at a time; BuildAdxFromFrames then puts the
 * header before the frames and, if asked, an end frame after them. Each channel's History links
 * its frames, so they must be encoded in order. Rebuild supplies both the samples the next
 * prediction starts from and those returned as expected.
 */
#include "testkit/adx_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vantrel::testkit {
namespace {

// Weights of the last two samples in fixed point with 14 fraction bits: 29336 / 16384 is about
// 1.79, 13136 / 16384 about 0.80. Hence the shifts by 14.
constexpr std::int64_t kCoef1 = 29336;
constexpr std::int64_t kCoef2 = 13136;

bool Fits32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// The decoder's rebuild of one sample; false when a step of its sum leaves 32 bits.
bool Rebuild(int n, std::int64_t scale, std::int32_t h1, std::int32_t h2, std::int32_t& sample) {
    // Summed in 64 bits so that a step too large for 32 can be seen: n = 7 with scale 32767 gives
    // 3757981696. On failure `sample` is left as it was.
    const std::int64_t scaled = 16384 * n * scale;
    const std::int64_t predicted = scaled + kCoef1 * h1;
    const std::int64_t sum = predicted - kCoef2 * h2;
    if (!Fits32(scaled) || !Fits32(predicted) || !Fits32(sum)) return false;
    sample = std::clamp<std::int32_t>(static_cast<std::int32_t>(sum >> 14), -32768, 32767);
    return true;
}

// The last two rebuilt samples of one channel, h1 the newer; both are 0 before the first frame.
struct History {
    std::int32_t h1 = 0, h2 = 0;
};

// Encodes 32 samples of one channel into an 18-byte frame at `out`, writing the rebuilt
// samples to `rebuilt`.
void EncodeFrame(const std::int32_t* samples, History& history, std::uint8_t* out, std::int32_t* rebuilt) {
    // The scale covers the largest residual against the prediction from the input itself.
    std::int64_t largest = 0;
    // Only the first two predictions use rebuilt samples; after that the input stands in, because
    // the rebuilt ones depend on the scale still being chosen.
    std::int64_t p1 = history.h1, p2 = history.h2;
    for (int i = 0; i < 32; ++i) {
        const std::int64_t predicted = (kCoef1 * p1 - kCoef2 * p2) >> 14;
        largest = std::max<std::int64_t>(largest, std::llabs(samples[i] - predicted));
        p2 = p1;
        p1 = samples[i];
    }
    // Rounds up so that 7 steps reach the largest residual: 100 gives 15, and 7 * 15 = 105. The
    // minimum of 1 keeps the division below defined for silence; the maximum keeps the stored
    // 16-bit value positive.
    const std::int64_t scale = std::clamp<std::int64_t>((largest + 6) / 7, 1, 0x7FFF);
    out[0] = static_cast<std::uint8_t>(scale >> 8);
    out[1] = static_cast<std::uint8_t>(scale & 0xFF);
    // The nibbles are OR-ed in two to a byte, so the bytes must start at zero.
    std::memset(out + 2, 0, 16);
    for (int i = 0; i < 32; ++i) {
        // Predicts from rebuilt samples, as a decoder must, so rounding errors are corrected by
        // later nibbles instead of piling up. The residual can therefore exceed the one the scale
        // was made for, and n needs its clamp.
        const std::int64_t predicted = (kCoef1 * history.h1 - kCoef2 * history.h2) >> 14;
        const double ideal = static_cast<double>(samples[i] - predicted) / static_cast<double>(scale);
        int n = static_cast<int>(std::clamp<long long>(std::llround(ideal), -8, 7));
        // The loop ends at n = 0 at the latest: the sum is then at most (29336 + 13136) * 32768 =
        // 1391722496 in size.
        std::int32_t sample = 0;
        // Step towards 0 until the decoder's sum stays inside 32 bits (n = 0 always does).
        while (!Rebuild(n, scale, history.h1, history.h2, sample)) n += n > 0 ? -1 : 1;
        out[2 + i / 2] |= static_cast<std::uint8_t>((i & 1) == 0 ? (n & 0xF) << 4 : (n & 0xF));
        rebuilt[i] = sample;
        history.h2 = history.h1;
        history.h1 = sample;
    }
}

}  // namespace

Bytes BuildAdxHeader(const AdxStreamOptions& o, std::int32_t totalSamples) {
    // A smaller X would put the signature, which starts at X - 2, over the sample rate and count
    // in bytes 8 to 15.
    const std::size_t x = std::max<std::size_t>(o.signatureOffset, 18);
    Bytes h(x + 4, 0);
    h[0] = 0x80;
    h[1] = 0x00;
    h[2] = static_cast<std::uint8_t>(x >> 8);
    h[3] = static_cast<std::uint8_t>(x & 0xFF);
    h[4] = 3;   // encoding type
    h[5] = 18;  // frame size
    h[6] = 4;   // bits per sample
    h[7] = static_cast<std::uint8_t>(o.channels);
    WriteUInt32BE(h, 8, static_cast<std::uint32_t>(o.sampleRate));
    WriteUInt32BE(h, 12, static_cast<std::uint32_t>(totalSamples));
    if (x >= 20) {
        WriteInt16BE(h, 16, 500);  // cut-off frequency
        h[18] = 3;                 // version
    }
    std::memcpy(h.data() + x - 2, "(c)CRI", 6);
    return h;
}

Bytes BuildAdxFromFrames(const AdxStreamOptions& options, std::int32_t totalSamples, const Bytes& frames) {
    Bytes stream = BuildAdxHeader(options, totalSamples);
    stream.insert(stream.end(), frames.begin(), frames.end());
    if (options.endFrame) {
        // The 14 bytes not listed are zero.
        const std::uint8_t end[18] = {0x80, 0x01, 0x00, 0x0E};
        stream.insert(stream.end(), end, end + 18);
    }
    return stream;
}

// Nibbles after the 32nd are ignored and missing ones stay 0. A negative scale keeps its bit
// pattern: -2 is stored as FF FE.
Bytes AdxFrame(std::int16_t scale, std::span<const int> nibbles) {
    Bytes f(18, 0);
    f[0] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(scale) >> 8);
    f[1] = static_cast<std::uint8_t>(scale & 0xFF);
    for (std::size_t i = 0; i < 32 && i < nibbles.size(); ++i)
        f[2 + i / 2] |= static_cast<std::uint8_t>((i & 1) == 0 ? (nibbles[i] & 0xF) << 4 : (nibbles[i] & 0xF));
    return f;
}

Bytes EncodeAdx(std::span<const std::int16_t> interleaved, const AdxStreamOptions& options,
                std::vector<std::int16_t>* expected) {
    // Kept to 1 or 2 because there are two histories; the header still gets options.channels
    // unchanged.
    const std::int64_t c = std::clamp(options.channels, 1, 2);
    const std::int64_t total = static_cast<std::int64_t>(interleaved.size()) / c;
    // Rounds up to whole frames: 100 samples per channel take 4 groups, the last 28 places being
    // padding.
    const std::int64_t groups = (total + 31) / 32;
    Bytes frames(static_cast<std::size_t>(groups * 18 * c));
    if (expected != nullptr) expected->assign(static_cast<std::size_t>(total * c), 0);
    History history[2];
    std::int32_t input[32];
    std::int32_t rebuilt[32];
    for (std::int64_t g = 0; g < groups; ++g) {
        for (std::int64_t k = 0; k < c; ++k) {
            for (std::int64_t i = 0; i < 32; ++i) {
                const std::int64_t s = g * 32 + i;
                input[i] = s < total ? interleaved[static_cast<std::size_t>(s * c + k)] : 0;
            }
            // Frames lie group by group, channels side by side: in stereo, group 1 of channel 1
            // starts at (1 * 2 + 1) * 18 = 54.
            EncodeFrame(input, history[k], frames.data() + (g * c + k) * 18, rebuilt);
            if (expected != nullptr)
                for (std::int64_t i = 0; i < 32 && g * 32 + i < total; ++i)
                    (*expected)[static_cast<std::size_t>((g * 32 + i) * c + k)] = static_cast<std::int16_t>(rebuilt[i]);
        }
    }
    return BuildAdxFromFrames(options, static_cast<std::int32_t>(total), frames);
}

std::vector<std::int16_t> TestTone(std::int32_t channels, std::int64_t samplesPerChannel, std::int32_t sampleRate) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(samplesPerChannel * channels));
    // The fixed seed makes equal arguments give equal samples.
    std::uint32_t noise = 12345;
    for (std::int64_t i = 0; i < samplesPerChannel; ++i) {
        for (std::int32_t k = 0; k < channels; ++k) {
            // Unsigned wrap-around is intended. The top 12 bits give noise from -2048 to 2047, so
            // with the sine's 20000 the peak stays near 22048, inside 16 bits.
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(i) / sampleRate;
            const double v = 20000.0 * std::sin(2.0 * 3.14159265358979 * (440.0 + 110.0 * k) * t) +
                             static_cast<double>(static_cast<std::int32_t>(noise >> 20) - 2048);
            out[static_cast<std::size_t>(i * channels + k)] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return out;
}

Bytes TestToneAdx(std::int32_t channels, std::int32_t sampleRate, std::int64_t samplesPerChannel) {
    AdxStreamOptions options;
    options.channels = channels;
    options.sampleRate = sampleRate;
    return EncodeAdx(TestTone(channels, samplesPerChannel, sampleRate), options);
}

}  // namespace vantrel::testkit
