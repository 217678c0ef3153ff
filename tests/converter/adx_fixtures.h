// Small helpers for the converter's tests: ADX streams from hand-written frames and WAV files
// (written by the test kit's builders), a reader of the WAV files the converter writes, test
// signals and a signal-to-noise measure; folders and files through the test kit.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "testkit/adx_builder.h"
#include "testkit/temp_folder.h"
#include "testkit/wav_builder.h"

namespace mirelant::test {

using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<std::int16_t>;

// One 18-byte frame: the scale, then the nibbles given (−8…7, high nibble first), the rest 0.
inline Bytes Frame(std::int16_t scale, std::initializer_list<int> nibbles = {}) {
    return vantrel::testkit::AdxFrame(scale, std::span<const int>(nibbles.begin(), nibbles.size()));
}

// An ADX stream: a header declaring `channels`, `rate` and `samples`, its "(c)CRI" signature
// ending at 0x24, and `frames` appended from there.
Bytes AdxStream(int channels, std::uint32_t rate, std::uint32_t samples, const std::vector<Bytes>& frames);

// 16-bit PCM WAV files with the plain 44-byte header, and two channels interleaved.
using vantrel::testkit::BuildPcmWav;
using vantrel::testkit::Interleave;

// A WAV file as the tests read one back.
struct Wav {
    int channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t dataSize = 0;  // as the header says
    std::uint32_t riffSize = 0;
    Samples samples;             // what the file holds after the header
};
Wav ReadWav(const Bytes& file);

// A mix of two sines (amplitude `level` of full scale), `frames` long, at `rate`.
Samples TwoTones(std::size_t frames, std::uint32_t rate, double f1, double f2, double level, double phase = 0);
// One channel of an interleaved signal.
Samples Channel(const Samples& interleaved, int channels, int which);

// Signal-to-noise ratio of `got` × gain against `reference`, in dB, over the common length.
double SnrDb(const Samples& reference, const Samples& got, double gain = 1.0);

// Files and private folders come from the test kit.
using vantrel::testkit::NamesIn;
using vantrel::testkit::ReadFile;
using vantrel::testkit::TempDir;
using vantrel::testkit::WriteFile;
bool Exists(const std::string& path);

}  // namespace mirelant::test
