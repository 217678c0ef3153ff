#include "converter/adx_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <tuple>

#include "platform/bytes.h"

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

std::int32_t Predict(const AdxHistory& h) { return kAdxCoef1 * h.h1 - kAdxCoef2 * h.h2; }

// The trial scales of one frame, as factors of the open-loop estimate.
constexpr double kTrialFactors[] = {0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.15, 1.3, 1.6, 2.0};
constexpr int kTrials = static_cast<int>(std::size(kTrialFactors));
// Trials run in lanes of a fixed width (unused lanes repeat the last scale), so that the
// compiler can turn each step into a few vector instructions.
constexpr int kLanes = 16;
static_assert(kTrials <= kLanes);

// Quantises one frame with every trial scale at once, each trial from the same history and
// rebuilt as the decoder will rebuild it, and keeps each trial's squared error, nibbles and
// final history. The trials are independent chains, computed side by side without branches.
//
// A sample's prediction P = 29336·h1 − 13136·h2 is split as P = 16384·p + r (0 ≤ r < 16384).
// The decoder rebuilds nibble n as clamp(floor((16384·n·scale + P) / 16384)) = clamp(n·scale + p),
// and the nibble wanted is floor((16384·x − P) / (16384·scale)) = floor(e / scale) with
// e = x − p − (r ≠ 0), clamped to −8 … 7; of it and the one above, the nibble that rebuilds
// closer to x wins (the lower one on a tie). e is first clamped to −8·scale … 8·scale − 1,
// which keeps the quotient in −8 … 8 without changing the clamped nibble; floor(e / scale) is
// then e·(1/scale) in single precision plus a bias of 2e-5, which is larger than the rounding
// error there (about 2e-6) and smaller than the gap 1/scale ≥ 1/5766 between a quotient that is
// not whole and the next whole number: the nibble is exact without a division.
struct FrameTrials {
    int count = 0;
    std::int32_t scale[kLanes] = {};
    std::int64_t error[kLanes] = {};
    std::int32_t h1[kLanes] = {}, h2[kLanes] = {};
    std::int32_t nibbles[kAdxSamplesPerFrame][kLanes];  // written whole by Run

    __attribute__((target_clones("avx2", "default"))) void Run(const std::int16_t* x, const AdxHistory& from) {
        float inverse[kLanes];
        for (int t = 0; t < kLanes; ++t) {
            if (t >= count) scale[t] = scale[count - 1];
            inverse[t] = 1.0f / static_cast<float>(scale[t]);
            h1[t] = from.h1;
            h2[t] = from.h2;
            error[t] = 0;
        }
        for (int i = 0; i < kAdxSamplesPerFrame; ++i) {
            const std::int32_t xi = x[i];
            for (int t = 0; t < kLanes; ++t) {
                const std::int32_t s = scale[t];
                const std::int32_t prediction = kAdxCoef1 * h1[t] - kAdxCoef2 * h2[t];
                const std::int32_t p = prediction >> 14;
                const std::int32_t inexact = ((prediction & 16383) + 16383) >> 14;  // r ≠ 0
                const std::int32_t e = std::clamp(xi - p - inexact, -8 * s, 8 * s - 1);
                const std::int32_t low = static_cast<std::int32_t>(static_cast<float>(e) * inverse[t] + 8.00002f) - 8;
                const std::int32_t value = std::clamp(low * s + p, -32768, 32767);
                const std::int32_t above = std::clamp(low * s + s + p, -32768, 32767);
                const std::int32_t up = (low < 7) & (std::abs(above - xi) < std::abs(value - xi));
                const std::int32_t chosen = up ? above : value;
                const std::int32_t d = chosen - xi;
                error[t] += static_cast<std::int64_t>(d) * d;
                nibbles[i][t] = low + up;
                h2[t] = h1[t];
                h1[t] = chosen;
            }
        }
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
    // it are then tried with the decoder's own rebuilding, and the best one kept (the smallest
    // of equally good ones).
    AdxHistory look = m_history;
    double largest = 0;
    for (int i = 0; i < kAdxSamplesPerFrame; ++i) {
        const double residual = samples[i] - Predict(look) / 16384.0;
        largest = std::max(largest, std::abs(residual));
        look.h2 = look.h1;
        look.h1 = samples[i];
    }
    const double base = std::max(1.0, std::ceil(largest / 7.0));
    // The factors only grow, so equal scales come one after another and are tried once.
    FrameTrials trials;
    for (const double f : kTrialFactors) {
        const int scale = std::clamp(static_cast<int>(std::lround(base * f)), 1, kAdxMaxScale);
        if (trials.count == 0 || trials.scale[trials.count - 1] != scale) trials.scale[trials.count++] = scale;
    }
    trials.Run(samples, m_history);
    int best = 0;
    for (int t = 1; t < trials.count; ++t)
        if (trials.error[t] < trials.error[best]) best = t;
    m_history.h1 = trials.h1[best];
    m_history.h2 = trials.h2[best];
    const int scale = trials.scale[best];
    frame[0] = static_cast<std::uint8_t>(scale >> 8);
    frame[1] = static_cast<std::uint8_t>(scale);
    for (int i = 0; i < kAdxSamplesPerFrame; i += 2)
        frame[2 + i / 2] = static_cast<std::uint8_t>(((trials.nibbles[i][best] & 0x0F) << 4) | (trials.nibbles[i + 1][best] & 0x0F));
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
