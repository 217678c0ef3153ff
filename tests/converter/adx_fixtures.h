// Small builders for the converter's tests: ADX streams from hand-written frames, WAV files,
// test signals and a signal-to-noise measure; folders and files through the test kit.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "testkit/temp_folder.h"

namespace mirelant::test {

using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<std::int16_t>;

// One 18-byte frame: the scale, then the nibbles given (−8…7, high nibble first), the rest 0.
Bytes Frame(std::int16_t scale, std::initializer_list<int> nibbles = {});

// An ADX stream: a header declaring `channels`, `rate` and `samples`, its "(c)CRI" signature at
// signatureOffset − 2, and `frames` appended from signatureOffset + 4.
Bytes AdxStream(int channels, std::uint32_t rate, std::uint32_t samples, const std::vector<Bytes>& frames,
                std::uint16_t signatureOffset = 0x20);

// A 16-bit PCM WAV file with the plain 44-byte header.
Bytes WavFile(int channels, std::uint32_t rate, const Samples& interleaved);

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
// Interleaves two channels.
Samples Interleave(const Samples& left, const Samples& right);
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
