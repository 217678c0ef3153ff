/*
 * Builds ADX streams and test signals, and takes WAV files and interleaved samples apart so that
 * tests can compare them. A stream's frames are joined in the order given and handed to the test
 * kit, which writes the header. ReadWav takes header fields from fixed offsets, so it suits only
 * files whose sample data starts at byte 44.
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
// Goes from the highest byte down: 22 56 00 00 with width 4 gives 0x5622, or 22050. The caller
// keeps at + width within b.
std::uint32_t GetLE(const Bytes& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}
}  // namespace

Bytes AdxStream(int channels, std::uint32_t rate, std::uint32_t samples, const std::vector<Bytes>& frames) {
    vantrel::testkit::AdxStreamOptions options;
    options.channels = channels;
    options.sampleRate = static_cast<std::int32_t>(rate);
    Bytes all;
    for (const Bytes& f : frames) all.insert(all.end(), f.begin(), f.end());
    return vantrel::testkit::BuildAdxFromFrames(options, static_cast<std::int32_t>(samples), all);
}

Wav ReadWav(const Bytes& file) {
    if (file.size() < 44 || std::memcmp(file.data(), "RIFF", 4) != 0) throw std::runtime_error("not a WAV file");
    Wav w;
    w.riffSize = GetLE(file, 4, 4);
    w.channels = static_cast<int>(GetLE(file, 22, 2));
    w.rate = GetLE(file, 24, 4);
    w.dataSize = GetLE(file, 40, 4);
    // Counts by the real size of the file, which may differ from dataSize; an odd last byte is
    // dropped.
    for (std::size_t at = 44; at + 1 < file.size(); at += 2) w.samples.push_back(static_cast<std::int16_t>(GetLE(file, at, 2)));
    return w;
}

Samples TwoTones(std::size_t frames, std::uint32_t rate, double f1, double f2, double level, double phase) {
    Samples s(frames);
    const double twoPi = 2 * 3.14159265358979;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Halving the sum keeps it within ±level, so a level up to 1 fits 16 bits.
        s[i] = static_cast<std::int16_t>(std::lround(32767 * level * 0.5 *
                                                     (std::sin(twoPi * f1 * t + phase) + std::sin(twoPi * f2 * t))));
    }
    return s;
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
    // Avoids dividing by zero: identical or empty signals give 200.
    if (noise == 0) return 200;
    return 10 * std::log10(signal / noise);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace mirelant::test
