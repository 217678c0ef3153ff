// Throughput of the converter's decoder (a ten-minute stereo stream, file to file) and of the
// companion encoder's frame coding, with and without resampling.
//
//   bench_converter_codec --write-wav PATH [SECONDS]   writes the test signal (stereo, 44100
//                                                      Hz, ten minutes unless given) to PATH
//   bench_converter_codec --snr SOURCE.wav CODED.adx   prints the signal-to-noise ratio in dB
//                                                      of the ADX stream decoded with the
//                                                      fixed coefficients, against the source
// bench/adxencd_vs_ffmpeg.sh uses both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "converter/adx_codec.h"
#include "converter/adxencd.h"
#include "converter/u_adx2wav_alg.h"
#include "converter/wav_reader.h"

namespace {

using namespace mirelant;

// Fills interleaved samples from one running index, so with two channels the left and right
// samples are successive points of the same curve. The two sines peak at 12000 + 6000 = 18000,
// which fits 16 bits without clamping.
std::vector<std::int16_t> Tones(std::size_t frames, int channels) {
    std::vector<std::int16_t> s(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(12000 * std::sin(i * 0.031) + 6000 * std::sin(i * 0.17));
    return s;
}

// Something closer to music than a pair of steady tones: chords whose notes change every
// quarter second, a gliding tone and a little noise, different on the two channels.
std::vector<std::int16_t> Music(std::size_t frames) {
    std::vector<std::int16_t> s(frames * 2);
    std::uint32_t noise = 12345;
    const double notes[] = {220.0, 261.6, 329.6, 392.0, 440.0, 523.3, 659.3, 784.0};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        // 11025 frames are a quarter second at 44100 Hz.
        const std::size_t bar = i / 11025;
        for (int ch = 0; ch < 2; ++ch) {
            double v = 0;
            // In bar 0 the left channel plays notes 0, 2 and 4 (220, 329.6 and 440 Hz) and the
            // right plays 1, 3 and 5. The next bar starts three notes further on, wrapping at
            // eight.
            for (int n = 0; n < 3; ++n) v += 4000 * std::sin(2 * M_PI * notes[(bar * 3 + n * 2 + ch) % 8] * t);
            v += 2500 * std::sin(2 * M_PI * (200 + 100 * std::sin(t)) * t * (1 + ch));
            // Unsigned arithmetic wraps modulo 2^32, and the fixed seed makes the signal the same
            // on each run.
            noise = noise * 1664525u + 1013904223u;
            // The top 16 bits, centred on zero and divided by 64, give noise within about ±512.
            v += static_cast<double>(static_cast<std::int32_t>(noise >> 16) - 32768) / 64.0;
            s[2 * i + ch] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return s;
}

// Creates the scratch folder on the first call and returns the same path afterwards. The process
// id in the name keeps concurrent runs apart.
std::string Folder() {
    static const std::string folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("mirelant-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return folder;
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& pcm, int channels, std::uint32_t rate) {
    std::ofstream out(path, std::ios::binary);
    // Emits the low n bytes of v, lowest first, whatever the byte order of the host.
    auto le = [&](std::uint32_t v, int n) { for (int i = 0; i < n; ++i) out.put(static_cast<char>(v >> (8 * i))); };
    const auto data = static_cast<std::uint32_t>(pcm.size() * 2);
    // 36 is what follows the size field before the samples: 4 bytes of "WAVE", 8 + 16 of the
    // format chunk and 8 of the data chunk's header.
    out.write("RIFF", 4); le(data + 36, 4); out.write("WAVEfmt ", 8); le(16, 4); le(1, 2); le(channels, 2); le(rate, 4);
    le(rate * 2 * channels, 4); le(2 * channels, 2); le(16, 2); out.write("data", 4); le(data, 4);
    // The samples go out as they lie in memory, so the file is right only on a little-endian host.
    out.write(reinterpret_cast<const char*>(pcm.data()), data);
}

// Discards labels and messages, so that reporting adds next to nothing to the measured time.
struct NoReport final : ConversionReport {
    void SetLabels(const std::string&, const std::string&, const std::string&) override {}
    void ShowMessage(const std::string&) override {}
};

// The source WAV and its ADX stream are prepared before the loop, so only the decode, with its
// file reading and writing, is timed.
void BM_ConverterDecodeTenMinutesStereo(benchmark::State& state) {
    const std::string wav = Folder() + "/ten.wav", adx = Folder() + "/ten.adx", out = Folder() + "/ten-out.wav";
    WriteWav(wav, Tones(44100 * 600, 2), 2, 44100);
    std::string error, warning;
    if (!EncodeWavToAdx(wav, adx, {}, error, warning)) state.SkipWithError(error.c_str());
    NoReport report;
    for (auto _ : state) ConvertAdxToWavFile(adx, out, report);
    // Counts the decoded PCM, not the ADX input: 4 bytes per stereo frame, 105,840,000 bytes per
    // pass.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 44100 * 600 * 4);
}
BENCHMARK(BM_ConverterDecodeTenMinutesStereo)->Unit(benchmark::kMillisecond);

void BM_EncodeFrames(benchmark::State& state) {
    const auto pcm = Tones(1 << 16, 1);
    std::uint8_t frame[18];
    for (auto _ : state) {
        // A new encoder for each pass keeps state from the previous pass out of the measurement.
        AdxFrameEncoder encoder;
        // Each step codes 32 samples into the same 18-byte buffer; 65536 samples make 2048 frames
        // with none left over.
        for (std::size_t at = 0; at + 32 <= pcm.size(); at += 32) encoder.Encode(&pcm[at], frame);
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pcm.size()));
}
BENCHMARK(BM_EncodeFrames);

// One minute of stereo at 44100 Hz, kept or resampled to 22050 Hz.
void BM_AdxEncdOneMinute(benchmark::State& state) {
    const std::string wav = Folder() + "/minute.wav", adx = Folder() + "/minute.adx";
    WriteWav(wav, Tones(44100 * 60, 2), 2, 44100);
    AdxEncodeOptions options;
    options.sampleRate = static_cast<std::uint32_t>(state.range(0));
    std::string error, warning;
    for (auto _ : state)
        if (!EncodeWavToAdx(wav, adx, options, error, warning)) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_AdxEncdOneMinute)->Arg(0)->Arg(22050)->Unit(benchmark::kMillisecond);

}  // namespace

// Signal-to-noise ratio of `coded` (an ADX stream) against the WAV file `source`, over the
// samples both hold.
int PrintSnr(const std::string& source, const std::string& coded) {
    WavReader wav;
    if (!wav.Open(source)) return 1;
    std::vector<std::int16_t> original(static_cast<std::size_t>(1) << 16), all;
    // Read counts in frames, hence half the buffer size for stereo and the multiplication by the
    // channel count when appending.
    for (std::size_t got; (got = wav.Read(original.data(), original.size() / 2)) > 0;)
        all.insert(all.end(), original.begin(), original.begin() + static_cast<std::ptrdiff_t>(got * wav.Channels()));
    std::ifstream in(coded, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const Bytes stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AdxHeader header;
    std::string error;
    if (!ParseAdxHeader(stream, header, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::vector<std::int16_t> decoded = DecodeAdxStream(stream, header);
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < std::min(all.size(), decoded.size()); ++i) {
        signal += static_cast<double>(all[i]) * all[i];
        noise += (static_cast<double>(all[i]) - decoded[i]) * (static_cast<double>(all[i]) - decoded[i]);
    }
    // The floor of 1 avoids a division by zero when both signals are identical. A signal sum of
    // 10000 against a noise sum of 1 prints 40.00.
    std::printf("%.2f\n", 10 * std::log10(signal / std::max(noise, 1.0)));
    return 0;
}

int main(int argc, char** argv) {
    // Both tool modes are handled before the benchmark library sees the arguments, and return
    // without running a benchmark.
    if (argc >= 3 && std::strcmp(argv[1], "--write-wav") == 0) {
        const std::size_t seconds = argc >= 4 ? static_cast<std::size_t>(std::atol(argv[3])) : 600;
        WriteWav(argv[2], Music(44100 * seconds), 2, 44100);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--snr") == 0) return PrintSnr(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Must come after the last benchmark, since they keep their files in this folder.
    std::filesystem::remove_all(Folder());
    return 0;
}
