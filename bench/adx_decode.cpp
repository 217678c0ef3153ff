// Speed of the ADX decoder: one frame, and a whole ten-minute stereo stream at 44100 Hz decoded
// from a file into a WAV image (the media viewer's work per click on a long piece of music).
// The "x_realtime" counter is seconds of sound per second of work.
//
// `bench_adx_decode --write-stream PATH [SECONDS]` writes the ten-minute stream (or one of the
// length given) to PATH and exits; the comparison script decodes that same file with another
// decoder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "media/adx_decoder.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"

namespace {

using namespace vantrel;

constexpr std::int32_t kRate = 44100;
constexpr std::int64_t kSeconds = 600;

Bytes StereoStream(std::int64_t seconds) {
    testkit::AdxStreamOptions o;
    o.channels = 2;
    o.sampleRate = kRate;
    o.endFrame = true;
    return testkit::EncodeAdx(testkit::TestTone(2, seconds * kRate, kRate), o);
}

void Frame(benchmark::State& state) {
    testkit::AdxStreamOptions o;
    const Bytes stream = testkit::EncodeAdx(testkit::TestTone(1, 32, kRate), o);
    const std::uint8_t* frame = stream.data() + 0x24;
    std::uint8_t out[64];
    for (auto _ : state) {
        AdxHistory h{1000, -1000};
        benchmark::DoNotOptimize(DecodeAdxFrame(frame, h, out, 2));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 32);
}

void TenMinutesStereo(benchmark::State& state) {
    testkit::TempDir dir;
    const std::string path = dir.File("TEN.ADX");
    testkit::WriteFile(path, StereoStream(kSeconds));
    Bytes image;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeAdxToWav(path, 0, image));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.size()));
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(kSeconds), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(Frame);
BENCHMARK(TenMinutesStereo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--write-stream") == 0) {
        if (!testkit::WriteFile(argv[2], StereoStream(argc == 4 ? std::atoll(argv[3]) : kSeconds))) {
            std::cerr << "cannot write " << argv[2] << "\n";
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
