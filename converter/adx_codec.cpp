#include "converter/adx_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <tuple>

#include "platform/bytes.h"

// The trials run in wide vector instructions where the processor has them (16 lanes in one
// register with AVX-512, two with AVX2), chosen when the program starts; systems whose program
// format cannot choose at start take the plain build. Every build computes the same integers.
#if defined(__ELF__)
#define MIRELANT_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define MIRELANT_VECTOR_CLONES
#endif

namespace mirelant {

namespace {

constexpr std::uint8_t kEncodingFixedCoefficients = 3;
// The cut-off the game's streams carry at 44100 Hz.
constexpr double kCutOffHzAt44100 = 500.0;
constexpr std::uint8_t kHeaderVersion = 3;
// Offsets of the version 3 loop fields.
constexpr std::size_t kLoopFlagOffset = 0x18;
constexpr std::size_t kLoopFieldsEnd = 0x2C;

using vantrel::ReadUInt16BE;
using vantrel::ReadUInt32BE;
using vantrel::WriteUInt16BE;
using vantrel::WriteUInt32BE;

// Trials run in lanes of a fixed width, so that the compiler can turn each step into a few
// vector instructions.
constexpr int kLanes = 16;
// The trial scales of one frame, as factors of the open-loop estimate. The lanes past the
// eleventh repeat the last factor: equal scales give equal errors, and of equally good trials
// the first is kept, so a repeated scale never changes the choice.
constexpr int kTrials = 11;
constexpr double kTrialFactors[kLanes] = {0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.15, 1.3, 1.6, 2.0,
                                          2.0, 2.0, 2.0, 2.0, 2.0};

// The open-loop estimate of a frame: the largest prediction error when every sample is
// predicted from the true samples before it (the first two from the history), in 16384ths:
// max |16384·x − (29336·h1 − 13136·h2)|, which stays below 2^31 for 16-bit samples. All but
// the first two terms are known before the frame before it is finished.
MIRELANT_VECTOR_CLONES std::int32_t LargestResidual(const std::int16_t* x, const AdxHistory& from) {
    std::int32_t largest = std::max(std::abs(16384 * x[0] - (kAdxCoef1 * from.h1 - kAdxCoef2 * from.h2)),
                                    std::abs(16384 * x[1] - (kAdxCoef1 * x[0] - kAdxCoef2 * from.h1)));
    for (int i = 2; i < kAdxSamplesPerFrame; ++i)
        largest = std::max(largest, std::abs(16384 * std::int32_t{x[i]} - (kAdxCoef1 * x[i - 1] - kAdxCoef2 * x[i - 2])));
    return largest;
}

// Quantises one frame with every trial scale at once, each trial from the same history and
// rebuilt as the decoder will rebuild it, and keeps each trial's squared error, nibbles and
// final history. The trials are independent chains, computed side by side without branches;
// each step depends on the sample the step before rebuilt, so the steps' latency is what the
// frame costs, and the chain is kept short.
//
// A sample's prediction P = 29336·h1 − 13136·h2 is split as P = 16384·p + r (0 ≤ r < 16384).
// The decoder rebuilds nibble n as clamp(floor((16384·n·scale + P) / 16384)) = clamp(n·scale + p),
// and the nibble wanted is floor((16384·x − P) / (16384·scale)) = floor(e / scale) with
// e = floor((16384·x − P) / 16384), clamped to −8 … 7; of it and the one above, the nibble that
// rebuilds closer to x wins (the lower one on a tie). e is first clamped to −8·scale … 8·scale − 1,
// which keeps the quotient in −8 … 8 without changing the clamped nibble; floor(e / scale) + 8 is
// then e·(1/scale) + 8 in single precision plus a bias of 2e-5, which is larger than the rounding
// error there (about 2e-6) and smaller than the gap 1/scale ≥ 1/5766 between a quotient that is
// not whole and the next whole number: the nibble is exact without a division.
// Unless the lower nibble is 7, x lies between the two rebuilt values (the rebuilt value of
// the lower one is at most x, that of the one above at least x), so the one above is closer
// exactly when the two values sum to less than 2·x.
// The squared errors (each below 2^32) are summed in two 32-bit halves, which cannot overflow
// over a frame.
struct FrameTrials {
    std::int32_t scale[kLanes];
    std::uint64_t error[kLanes];
    std::int32_t h1[kLanes], h2[kLanes];
    std::int32_t nibbles[kAdxSamplesPerFrame][kLanes];  // nibble + 8, written whole by each run

    // The search for frames whose trials keep clear of the 16-bit limits, with the shortest
    // chain from one sample to the next. Away from the limits, clamping changes nothing, and
    // the nearer of the two nibbles is the quotient rounded to nearest (the lower on a tie):
    // with D = x − p, n = floor((2·D + scale − 1) / (2·scale)) clamped to −8 … 7, which
    // single precision gives exactly as D·(1/scale) + (scale − 1)/(2·scale) + 8 plus the same bias
    // (the rounding error stays below 3e-6, and a quotient that is not whole lies at least
    // 1/(2·scale) ≥ 1/11532 below the next whole number). The next prediction needs
    // 29336·h1 with h1 = (n + 8)·scale − 8·scale + p, which is one multiplication of the level
    // n + 8 by 29336·scale away (in arithmetic modulo 2^32, whose result is in range).
    // False when some trial rebuilt a sample within one scale of a limit, where clamping
    // might decide; RunNearLimits must then search the frame.
    MIRELANT_VECTOR_CLONES bool RunAwayFromLimits(const std::int16_t* x, const AdxHistory& from) {
        float inverse[kLanes], offset[kLanes];
        std::int32_t lowest[kLanes], lowerRail[kLanes], upperRail[kLanes], level[kLanes];
        std::uint32_t c1Scale[kLanes], c1Base[kLanes], errorHigh[kLanes], errorLow[kLanes], near[kLanes];
        for (int t = 0; t < kLanes; ++t) {
            const std::int32_t s = scale[t];
            inverse[t] = 1.0f / static_cast<float>(s);
            offset[t] = static_cast<float>((s - 1) / (2.0 * s) + 8.00002);
            lowest[t] = -8 * s;
            lowerRail[t] = s - 32768;
            upperRail[t] = 32767 - s;
            c1Scale[t] = static_cast<std::uint32_t>(kAdxCoef1 * s);
            // Before the first sample, 29336·h1 is the history's alone.
            level[t] = 0;
            c1Base[t] = static_cast<std::uint32_t>(kAdxCoef1 * from.h1);
            h1[t] = from.h1;
            h2[t] = from.h2;
            errorHigh[t] = errorLow[t] = near[t] = 0;
        }
        for (int i = 0; i < kAdxSamplesPerFrame; ++i) {
            const std::int32_t xi = x[i];
            const auto target = static_cast<std::uint32_t>(16384 * xi + 16383);
            for (int t = 0; t < kLanes; ++t) {
                const std::int32_t s = scale[t];
                // D = x − floor(P / 16384) = floor((16384·x + 16383 − P) / 16384).
                const std::uint32_t known = target + static_cast<std::uint32_t>(kAdxCoef2) * static_cast<std::uint32_t>(h2[t]) - c1Base[t];
                const std::int32_t d = static_cast<std::int32_t>(known - c1Scale[t] * static_cast<std::uint32_t>(level[t])) >> 14;
                const std::int32_t n = std::clamp(static_cast<std::int32_t>(static_cast<float>(d) * inverse[t] + offset[t]), 0, 15);
                const std::int32_t base = lowest[t] + xi - d;  // −8·scale + p
                const std::int32_t value = n * s + base;
                near[t] |= static_cast<std::uint32_t>((value < lowerRail[t]) | (value > upperRail[t]));
                const auto miss = static_cast<std::uint32_t>(value - xi);
                const std::uint32_t square = miss * miss;
                errorHigh[t] += square >> 16;
                errorLow[t] += square & 0xFFFF;
                nibbles[i][t] = n;
                level[t] = n;
                c1Base[t] = static_cast<std::uint32_t>(kAdxCoef1) * static_cast<std::uint32_t>(base);
                h2[t] = h1[t];
                h1[t] = value;
            }
        }
        std::uint32_t anyNear = 0;
        for (int t = 0; t < kLanes; ++t) {
            anyNear |= near[t];
            error[t] = (std::uint64_t{errorHigh[t]} << 16) + errorLow[t];
        }
        return anyNear == 0;
    }

    // The search written for every frame: the nibble from the quotient, then the one above
    // it taken when its clamped value is nearer.
    MIRELANT_VECTOR_CLONES void RunNearLimits(const std::int16_t* x, const AdxHistory& from) {
        float inverse[kLanes];
        std::int32_t lowest[kLanes], highest[kLanes];
        std::uint32_t errorHigh[kLanes], errorLow[kLanes];
        for (int t = 0; t < kLanes; ++t) {
            inverse[t] = 1.0f / static_cast<float>(scale[t]);
            lowest[t] = -8 * scale[t];
            highest[t] = 8 * scale[t] - 1;
            h1[t] = from.h1;
            h2[t] = from.h2;
            errorHigh[t] = errorLow[t] = 0;
        }
        for (int i = 0; i < kAdxSamplesPerFrame; ++i) {
            const std::int32_t xi = x[i], target = 16384 * xi;
            for (int t = 0; t < kLanes; ++t) {
                const std::int32_t s = scale[t];
                const std::int32_t prediction = kAdxCoef1 * h1[t] - kAdxCoef2 * h2[t];
                const std::int32_t e = std::clamp((target - prediction) >> 14, lowest[t], highest[t]);
                const auto level = static_cast<std::int32_t>(static_cast<float>(e) * inverse[t] + 8.00002f);
                const std::int32_t rebuilt = level * s + lowest[t] + (prediction >> 14);
                const std::int32_t value = std::clamp(rebuilt, -32768, 32767);
                const std::int32_t above = std::clamp(rebuilt + s, -32768, 32767);
                const std::int32_t up = (level < 15) & (value + above < 2 * xi);
                const std::int32_t chosen = up ? above : value;
                const auto d = static_cast<std::uint32_t>(chosen - xi);
                const std::uint32_t square = d * d;
                errorHigh[t] += square >> 16;
                errorLow[t] += square & 0xFFFF;
                nibbles[i][t] = level + up;
                h2[t] = h1[t];
                h1[t] = chosen;
            }
        }
        for (int t = 0; t < kLanes; ++t) error[t] = (std::uint64_t{errorHigh[t]} << 16) + errorLow[t];
    }
};

}  // namespace

bool ParseAdxHeader(std::span<const std::uint8_t> stream, AdxHeader& header, std::string& error) {
    if (stream.size() < 16 || stream[0] != 0x80 || stream[1] != 0x00) {
        error = "not an ADX stream (it does not begin with 0x80 0x00)";
        return false;
    }
    const std::uint32_t x = ReadUInt16BE(stream, 2);
    if (x < 2 || x - 2 > stream.size() || kAdxSignatureBytes > stream.size() - (x - 2) ||
        std::memcmp(stream.data() + (x - 2), kAdxSignature, kAdxSignatureBytes) != 0) {
        error = "not an ADX stream (no \"(c)CRI\" signature at offset " + std::to_string(x >= 2 ? x - 2 : 0) + ")";
        return false;
    }
    AdxHeader h;
    h.firstFrameOffset = x + 4;
    h.channels = stream[7];
    h.sampleRate = ReadUInt32BE(stream, 8);
    h.totalSamples = ReadUInt32BE(stream, 12);
    if (h.channels != 1 && h.channels != 2) {
        error = "the stream has " + std::to_string(h.channels) + " channels; only mono and stereo are supported";
        return false;
    }
    if (x - 2 >= kLoopFieldsEnd && stream[0x12] == kHeaderVersion && ReadUInt32BE(stream, kLoopFlagOffset) != 0) {
        h.looping = true;
        h.loopStartSample = ReadUInt32BE(stream, 0x1C);
        h.loopStartByte = ReadUInt32BE(stream, 0x20);
        h.loopEndSample = ReadUInt32BE(stream, 0x24);
        h.loopEndByte = ReadUInt32BE(stream, 0x28);
    }
    header = h;
    return true;
}

AdxDerivedCoefficients DeriveAdxCoefficients(std::uint32_t cutOff, std::uint32_t sampleRate) {
    const double a = std::sqrt(2.0) - std::cos(2.0 * std::numbers::pi * cutOff / sampleRate);
    const double b = std::sqrt(2.0) - 1.0;
    const double c = (a - std::sqrt((a + b) * (a - b))) / b;
    // Computed as the decoders do: in double, then rounded as single-precision values.
    return {static_cast<int>(std::lrint(static_cast<float>(c * 2.0 * 4096.0))),
            static_cast<int>(std::lrint(static_cast<float>(c * c * 4096.0)))};
}

std::uint16_t AdxCutOffFor(std::uint32_t sampleRate) {
    if (sampleRate == 0) return static_cast<std::uint16_t>(kCutOffHzAt44100);
    const double scaled = kCutOffHzAt44100 * sampleRate / 44100.0;
    // The fixed pair with 12 fraction bits, and the low-frequency gain 1 − c1 + c2 in 4096ths.
    constexpr int kFixed1 = kAdxCoef1 / 4, kFixed2 = kAdxCoef2 / 4;
    const auto lowest = static_cast<std::int64_t>(std::max(1.0, std::floor(scaled * 0.9)));
    const auto highest = static_cast<std::int64_t>(std::min(65535.0, std::ceil(scaled * 1.1)));
    std::uint16_t best = static_cast<std::uint16_t>(std::clamp<std::int64_t>(std::llround(scaled), 1, 65535));
    std::tuple<int, int, double> bestScore{std::numeric_limits<int>::max(), 0, 0.0};
    for (std::int64_t f = lowest; f <= highest; ++f) {
        const AdxDerivedCoefficients d = DeriveAdxCoefficients(static_cast<std::uint32_t>(f), sampleRate);
        const std::tuple<int, int, double> score{std::abs((d.coef1 - d.coef2) - (kFixed1 - kFixed2)),
                                                 std::abs(d.coef1 - kFixed1) + std::abs(d.coef2 - kFixed2),
                                                 std::abs(static_cast<double>(f) - scaled)};
        if (score < bestScore) bestScore = score, best = static_cast<std::uint16_t>(f);
    }
    return best;
}

Bytes MakeAdxHeader(int channels, std::uint32_t sampleRate, std::uint32_t totalSamples, bool looping) {
    Bytes h(kAdxEncodedDataOffset, 0);
    const std::uint32_t x = kAdxEncodedDataOffset - 4;
    h[0] = 0x80;
    WriteUInt16BE(h, 2, x);
    h[4] = kEncodingFixedCoefficients;
    h[5] = kAdxFrameBytes;
    h[6] = 4;
    h[7] = static_cast<std::uint8_t>(channels);
    WriteUInt32BE(h, 8, sampleRate);
    WriteUInt32BE(h, 12, totalSamples);
    WriteUInt16BE(h, 0x10, AdxCutOffFor(sampleRate));
    h[0x12] = kHeaderVersion;
    if (looping) {
        const std::uint64_t frames = (std::uint64_t{totalSamples} + kAdxSamplesPerFrame - 1) / kAdxSamplesPerFrame;
        const std::uint64_t end = kAdxEncodedDataOffset + frames * kAdxFrameBytes * static_cast<std::uint64_t>(channels);
        WriteUInt16BE(h, 0x14, 0);  // samples added to align the loop start: none, it is sample 0
        WriteUInt16BE(h, 0x16, 1);
        WriteUInt32BE(h, kLoopFlagOffset, 1);
        WriteUInt32BE(h, 0x1C, 0);
        WriteUInt32BE(h, 0x20, kAdxEncodedDataOffset);
        WriteUInt32BE(h, 0x24, totalSamples);
        WriteUInt32BE(h, 0x28, static_cast<std::uint32_t>(std::min<std::uint64_t>(end, 0xFFFFFFFFu)));
    }
    std::memcpy(h.data() + (x - 2), kAdxSignature, kAdxSignatureBytes);
    return h;
}

void DecodeAdxFrame(const std::uint8_t* frame, AdxHistory& history, std::int16_t* out, std::size_t stride) {
    const auto scale = static_cast<std::int16_t>((frame[0] << 8) | frame[1]);
    for (int i = 0; i < kAdxSamplesPerFrame; ++i) {
        const std::uint8_t byte = frame[2 + i / 2];
        int nibble = (i % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
        if (nibble >= 8) nibble -= 16;
        const std::int64_t sum = std::int64_t{nibble} * 16384 * scale + std::int64_t{kAdxCoef1} * history.h1 -
                                 std::int64_t{kAdxCoef2} * history.h2;
        const auto sample = static_cast<std::int16_t>(std::clamp<std::int64_t>(sum >> 14, -32768, 32767));
        out[i * stride] = sample;
        history.h2 = history.h1;
        history.h1 = sample;
    }
}

void AdxFrameEncoder::Encode(const std::int16_t* samples, std::uint8_t* frame) {
    // An open-loop look at the frame gives the size of the prediction error; the scales around
    // it are then tried with the decoder's own rebuilding, and the best one kept (the first of
    // equally good ones). The estimate is ceil(largest / 16384 / 7), at least 1, in integers.
    const std::int32_t largest = LargestResidual(samples, m_history);
    const double base = std::max(1, (largest + 7 * 16384 - 1) / (7 * 16384));
    FrameTrials trials;
    // base · factor rounded half away from zero (the products are positive and far below 2^52).
    for (int t = 0; t < kLanes; ++t)
        trials.scale[t] = std::clamp(static_cast<int>(base * kTrialFactors[t] + 0.5), 1, kAdxMaxScale);
    if (!trials.RunAwayFromLimits(samples, m_history)) trials.RunNearLimits(samples, m_history);
    int best = 0;
    for (int t = 1; t < kTrials; ++t)
        if (trials.error[t] < trials.error[best]) best = t;
    m_history.h1 = trials.h1[best];
    m_history.h2 = trials.h2[best];
    const int scale = trials.scale[best];
    frame[0] = static_cast<std::uint8_t>(scale >> 8);
    frame[1] = static_cast<std::uint8_t>(scale);
    // The stored level is the nibble + 8, so its low four bits with the top one flipped are the
    // nibble's.
    for (int i = 0; i < kAdxSamplesPerFrame; i += 2)
        frame[2 + i / 2] = static_cast<std::uint8_t>((((trials.nibbles[i][best] ^ 8) & 0x0F) << 4) | ((trials.nibbles[i + 1][best] ^ 8) & 0x0F));
}

std::vector<std::int16_t> DecodeAdxStream(std::span<const std::uint8_t> stream, const AdxHeader& header) {
    const auto channels = static_cast<std::size_t>(header.channels);
    const std::size_t group = kAdxFrameBytes * channels;
    const std::size_t wholeFrames =
        stream.size() > header.firstFrameOffset ? (stream.size() - header.firstFrameOffset) / group : 0;
    const std::uint64_t samples =
        std::min<std::uint64_t>(header.totalSamples, std::uint64_t{wholeFrames} * kAdxSamplesPerFrame);
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples) * channels);
    AdxHistory history[2];
    std::int16_t block[2 * kAdxSamplesPerFrame];
    std::size_t done = 0;
    for (std::size_t f = 0; done < samples; ++f) {
        const std::uint8_t* frame = stream.data() + header.firstFrameOffset + f * group;
        for (std::size_t ch = 0; ch < channels; ++ch)
            DecodeAdxFrame(frame + ch * kAdxFrameBytes, history[ch], block + ch, channels);
        const std::size_t count = std::min<std::uint64_t>(samples - done, kAdxSamplesPerFrame);
        std::copy_n(block, count * channels, out.begin() + static_cast<std::ptrdiff_t>(done * channels));
        done += count;
    }
    return out;
}

}  // namespace mirelant
