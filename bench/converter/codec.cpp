// Throughput of the converter's decoder (a ten-minute stereo stream, file to file) and of the
// companion encoder's frame coding, with and without resampling.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "converter/adx_codec.h"
#include "converter/adxencd.h"
#include "converter/u_adx2wav_alg.h"

namespace {

using namespace mirelant;

std::vector<std::int16_t> Tones(std::size_t frames, int channels) {
    std::vector<std::int16_t> s(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(12000 * std::sin(i * 0.031) + 6000 * std::sin(i * 0.17));
    return s;
}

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
    auto le = [&](std::uint32_t v, int n) { for (int i = 0; i < n; ++i) out.put(static_cast<char>(v >> (8 * i))); };
    const auto data = static_cast<std::uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4); le(data + 36, 4); out.write("WAVEfmt ", 8); le(16, 4); le(1, 2); le(channels, 2); le(rate, 4);
    le(rate * 2 * channels, 4); le(2 * channels, 2); le(16, 2); out.write("data", 4); le(data, 4);
    out.write(reinterpret_cast<const char*>(pcm.data()), data);
}

struct NoReport final : ConversionReport {
    void SetLabels(const std::string&, const std::string&, const std::string&) override {}
    void ShowMessage(const std::string&) override {}
};

void BM_ConverterDecodeTenMinutesStereo(benchmark::State& state) {
    const std::string wav = Folder() + "/ten.wav", adx = Folder() + "/ten.adx", out = Folder() + "/ten-out.wav";
    WriteWav(wav, Tones(44100 * 600, 2), 2, 44100);
    std::string error, warning;
    if (!EncodeWavToAdx(wav, adx, {}, error, warning)) state.SkipWithError(error.c_str());
    NoReport report;
    for (auto _ : state) ConvertAdxToWavFile(adx, out, report);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 44100 * 600 * 4);
}
BENCHMARK(BM_ConverterDecodeTenMinutesStereo)->Unit(benchmark::kMillisecond);

void BM_EncodeFrames(benchmark::State& state) {
    const auto pcm = Tones(1 << 16, 1);
    std::uint8_t frame[18];
    for (auto _ : state) {
        AdxFrameEncoder encoder;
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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(Folder());
    return 0;
}
