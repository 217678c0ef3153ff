/*
 * Builds ADX and WAV files in memory, byte by byte, along with the test signals and the measure
 * used to compare them. Numbers wider than a byte go through small helpers, big-endian for the ADX
 * header and frames, little-endian for WAV. A test can pass frames from Frame to AdxStream to make
 * an input, then take the converted file apart with ReadWav. No state is kept between calls.
 */
#include "tests/converter/adx_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace mirelant::test {

namespace {
// The buffer must already reach at + width. The rate 22050 (0x5622) written with width 4 becomes
// 00 00 56 22.
void PutBE(Bytes& b, std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
}
void PutLE(Bytes& b, std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Starts at the highest address so that the most significant byte is shifted furthest: 22 56 gives
// 0x56 and then 0x5622.
std::uint32_t GetLE(const Bytes& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}
}  // namespace

Bytes Frame(std::int16_t scale, std::initializer_list<int> nibbles) {
    Bytes f(18, 0);
    PutBE(f, 0, static_cast<std::uint16_t>(scale), 2);
    int i = 0;
    for (int n : nibbles) {
        // The mask keeps the low four bits of the two's complement value, so −2 becomes 0xE. The
        // list {3, -2, 1} is stored as 3E 10. At most 32 nibbles fit into the 16 data bytes.
        const auto v = static_cast<std::uint8_t>(n & 0x0F);
        f[2 + i / 2] |= (i % 2 == 0) ? static_cast<std::uint8_t>(v << 4) : v;
        ++i;
    }
    return f;
}

Bytes AdxStream(int channels, std::uint32_t rate, std::uint32_t samples, const std::vector<Bytes>& frames,
                std::uint16_t signatureOffset) {
    // The header ends four bytes after signatureOffset, exactly where the six-byte signature ends:
    // with 0x20 that is bytes 30 to 35 of 36. An offset below 18 would let the signature overwrite
    // the sample count.
    Bytes s(signatureOffset + 4u, 0);
    s[0] = 0x80;
    PutBE(s, 2, signatureOffset, 2);
    // Encoding type 3, blocks of 18 bytes and 4 bits per sample, which matches what Frame
    // produces.
    s[4] = 3;
    s[5] = 18;
    s[6] = 4;
    s[7] = static_cast<std::uint8_t>(channels);
    PutBE(s, 8, rate, 4);
    PutBE(s, 12, samples, 4);
    std::memcpy(s.data() + signatureOffset - 2, "(c)CRI", 6);
    for (const Bytes& f : frames) s.insert(s.end(), f.begin(), f.end());
    return s;
}

Bytes WavFile(int channels, std::uint32_t rate, const Samples& interleaved) {
    const auto dataSize = static_cast<std::uint32_t>(interleaved.size() * 2);
    Bytes w(44 + dataSize, 0);
    std::memcpy(w.data(), "RIFF", 4);
    // The RIFF size leaves out the first eight bytes of the file: 44 + dataSize − 8.
    PutLE(w, 4, dataSize + 36, 4);
    std::memcpy(w.data() + 8, "WAVEfmt ", 8);
    PutLE(w, 16, 16, 4);
    PutLE(w, 20, 1, 2);
    PutLE(w, 22, static_cast<std::uint32_t>(channels), 2);
    PutLE(w, 24, rate, 4);
    PutLE(w, 28, rate * 2 * static_cast<std::uint32_t>(channels), 4);
    PutLE(w, 32, 2 * static_cast<std::uint32_t>(channels), 2);
    PutLE(w, 34, 16, 2);
    std::memcpy(w.data() + 36, "data", 4);
    PutLE(w, 40, dataSize, 4);
    for (std::size_t i = 0; i < interleaved.size(); ++i) PutLE(w, 44 + 2 * i, static_cast<std::uint16_t>(interleaved[i]), 2);
    return w;
}

// Reads fixed offsets and does not search for chunks, so it fits only files with the plain 44-byte
// header. Samples are taken up to the real end of the file, which lets a test notice a wrong size
// in the header.
Wav ReadWav(const Bytes& file) {
    if (file.size() < 44 || std::memcmp(file.data(), "RIFF", 4) != 0) throw std::runtime_error("not a WAV file");
    Wav w;
    w.riffSize = GetLE(file, 4, 4);
    w.channels = static_cast<int>(GetLE(file, 22, 2));
    w.rate = GetLE(file, 24, 4);
    w.dataSize = GetLE(file, 40, 4);
    for (std::size_t at = 44; at + 1 < file.size(); at += 2) w.samples.push_back(static_cast<std::int16_t>(GetLE(file, at, 2)));
    return w;
}

Samples TwoTones(std::size_t frames, std::uint32_t rate, double f1, double f2, double level, double phase) {
    Samples s(frames);
    const double twoPi = 2 * 3.14159265358979;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Two sines add up to at most 2, so the factor 0.5 keeps the result within 16 bits for any
        // level up to 1.
        s[i] = static_cast<std::int16_t>(std::lround(32767 * level * 0.5 *
                                                     (std::sin(twoPi * f1 * t + phase) + std::sin(twoPi * f2 * t))));
    }
    return s;
}

Samples Interleave(const Samples& left, const Samples& right) {
    Samples out;
    for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
        out.push_back(left[i]);
        out.push_back(right[i]);
    }
    return out;
}

Samples Channel(const Samples& interleaved, int channels, int which) {
    Samples out;
    for (std::size_t i = static_cast<std::size_t>(which); i < interleaved.size(); i += static_cast<std::size_t>(channels))
        out.push_back(interleaved[i]);
    return out;
}

double SnrDb(const Samples& reference, const Samples& got, double gain) {
    double signal = 0, noise = 0;
    const std::size_t n = std::min(reference.size(), got.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double r = reference[i];
        const double d = got[i] * gain - r;
        signal += r * r;
        noise += d * d;
    }
    // Equal signals, or an empty common length, give a fixed 200 dB instead of a division by zero.
    if (noise == 0) return 200;
    return 10 * std::log10(signal / noise);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace mirelant::test
