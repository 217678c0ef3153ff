/*
 * Lays out CES sounds in memory and makes the signals that test the codec. EncodeCesSound cuts two
 * channels into blocks of 28 samples, passes them through EncodeBlock and hands the result to
 * BuildCesSound, which places the head and both regions. Blocks made by hand with MakeCesBlock can
 * take the same path in a CesSoundDesc. SignalToNoiseDb then measures a decode against its source.
 */
#include "testkit/ces_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "media/ces_codec.h"

namespace vantrel::testkit {

namespace {

std::int16_t ToSample(double v) {
    return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

}  // namespace

Bytes BuildCesSound(const CesSoundDesc& content) {
    const std::size_t k = std::max(content.left.size(), content.right.size());
    // Counts both regions, each a lead block and k blocks of 16 bytes: k = 1 gives b = 64, so data
    // from 704 ends at 768 and the length becomes 2048.
    const auto b = static_cast<std::int32_t>(32 * k + 32);
    const std::int32_t end = content.dataOffset + b;
    const std::int32_t length = (end + 2047) / 2048 * 2048;
    Bytes out(static_cast<std::size_t>(length), 0);
    // The pattern must go in before the fields, which overwrite parts of it. It covers 704 bytes
    // whatever dataOffset is, so a smaller offset would leave pattern bytes in the lead block.
    for (std::size_t i = 0; i < 704; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 3);
    WriteInt32LE(out, 16, length);
    WriteInt32LE(out, 288, b);
    WriteInt32LE(out, 360, 0);
    WriteInt16LE(out, 364, static_cast<std::int16_t>(content.rate));
    WriteInt32LE(out, 368, b / 2);
    WriteInt32LE(out, 644, b);
    // b is a multiple of 32, so the remainder is 0 or 32: k = 1 stores 64 as it is, k = 2 has b =
    // 96 and stores 96 + 32 + 64 = 192.
    WriteInt32LE(out, 648, b % 64 == 0 ? b : b + b % 64 + 64);
    WriteInt32LE(out, 652, content.dataOffset);
    for (std::size_t ch = 0; ch < 2; ++ch) {
        const auto& blocks = ch == 0 ? content.left : content.right;
        // Steps over the lead block, which stays zero. With P = 704 and b = 64, the left blocks
        // start at 720 and the right ones at 752.
        std::size_t at = static_cast<std::size_t>(content.dataOffset) + ch * static_cast<std::size_t>(b / 2) + 16;
        for (const CesBlock& block : blocks) {
            std::copy(block.begin(), block.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
            at += 16;
        }
    }
    return out;
}

Bytes EncodeCesSound(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right, std::uint16_t rate) {
    CesSoundDesc content;
    content.rate = rate;
    const std::size_t blocks = (left.size() + 27) / 28;
    // One state per channel, kept across the blocks because ADPCM prediction carries on from the
    // samples before.
    CesEncodeState state[2];
    for (std::size_t b = 0; b < blocks; ++b) {
        std::int16_t x[2][28] = {};
        for (std::size_t j = 0; j < 28 && 28 * b + j < left.size(); ++j) {
            x[0][j] = left[28 * b + j];
            x[1][j] = 28 * b + j < right.size() ? right[28 * b + j] : 0;
        }
        // The test for the first block wins, so a sound of a single block carries 6, not 3.
        const std::uint8_t flag = b == 0 ? 6 : b + 1 == blocks ? 3 : 2;
        for (int ch = 0; ch < 2; ++ch) {
            CesBlock block{};
            EncodeBlock(x[ch], state[ch], block.data());
            block[1] = flag;
            (ch == 0 ? content.left : content.right).push_back(block);
        }
    }
    return BuildCesSound(content);
}

CesBlock MakeCesBlock(std::uint8_t filterShift, std::uint8_t flag, const std::array<std::uint8_t, 28>& nibbles) {
    CesBlock block{};
    block[0] = filterShift;
    block[1] = flag;
    // The nibble played first goes into the low half: 1 then 2 gives 0x21.
    for (std::size_t j = 0; j < 14; ++j)
        block[2 + j] = static_cast<std::uint8_t>((nibbles[2 * j] & 0x0F) | ((nibbles[2 * j + 1] & 0x0F) << 4));
    return block;
}

std::vector<std::int16_t> SpeechLikeSignal(std::size_t frames, std::int32_t rate, std::uint32_t seed) {
    constexpr double kPi = std::numbers::pi;
    std::mt19937 noise(seed);
    std::normal_distribution<double> breath(0.0, 1.0);
    const double formants[3][2] = {{600.0, 1.0}, {1500.0, 0.5}, {2600.0, 0.25}};
    std::vector<std::int16_t> out(frames);
    double phase = 0.0;
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        // Pitch glides between 110 and 210 Hz; syllables of 0.2 s with short pauses.
        const double f0 = 160.0 + 50.0 * std::sin(2 * kPi * 0.7 * t);
        phase += 2 * kPi * f0 / rate;
        const double syllable = std::fmod(t, 0.25);
        const double envelope = syllable < 0.2 ? std::sin(kPi * syllable / 0.2) : 0.0;
        double voiced = 0.0;
        // Harmonics stop below half the rate, above which they would alias: at 8000 Hz with f0 =
        // 160 the last one is h = 24.
        for (int h = 1; h * f0 < rate / 2.0 && h <= 30; ++h) {
            double gain = 0.0;
            for (const auto& f : formants) {
                const double d = (h * f0 - f[0]) / 250.0;
                gain += f[1] / (1.0 + d * d);
            }
            voiced += gain * std::sin(h * phase) / h;
        }
        out[n] = ToSample(envelope * (9000.0 * voiced + 300.0 * breath(noise)));
    }
    return out;
}

std::vector<std::int16_t> MusicLikeSignal(std::size_t frames, std::int32_t rate) {
    constexpr double kPi = std::numbers::pi;
    const double notes[] = {220.0, 277.18, 329.63, 440.0, 554.37};
    std::vector<std::int16_t> out(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        double v = 0.0;
        for (std::size_t i = 0; i < std::size(notes); ++i) {
            // Each note is plucked again every 0.6 s, a little after the one below it.
            const double since = std::fmod(t + 0.6 - 0.07 * static_cast<double>(i), 0.6);
            const double decay = std::exp(-4.0 * since);
            for (int h = 1; h <= 6; ++h) v += decay * std::sin(2 * kPi * notes[i] * h * t) / (h * h);
        }
        out[n] = ToSample(3500.0 * v);
    }
    return out;
}

double SignalToNoiseDb(const std::vector<std::int16_t>& original, const std::vector<std::int16_t>& decoded) {
    double signal = 0.0, noise = 0.0;
    for (std::size_t i = 0; i < original.size() && i < decoded.size(); ++i) {
        const double d = static_cast<double>(original[i]) - decoded[i];
        signal += static_cast<double>(original[i]) * original[i];
        noise += d * d;
    }
    // An exact match, or no common samples at all, ends here instead of dividing by zero.
    if (noise == 0.0) return 200.0;
    return 10.0 * std::log10(signal / noise);
}

}  // namespace vantrel::testkit
