// Speed of the CES codec in multiples of real time: encoding a stereo 24000 Hz WAV file into a
// CES sound (the CES tool's work per file) and decoding a CES sound into a WAV image (the media
// viewer's work per click). The "x_realtime" counter is seconds of sound per second of work.
//
// `bench_ces_codec --write-ces PATH SECONDS` writes a music-like CES sound of that length to
// PATH and exits, for bench/adx_vs_ffmpeg.sh (which measures ces2wav's memory).
// `bench_ces_codec --write-wav WAV CES SECONDS` writes a music-like stereo WAV file of that
// length and a short CES sound to encode it into, for bench/wav2ces_memory.sh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "media/ces_codec.h"
#include "testkit/afs_builder.h"
#include "testkit/ces_builder.h"

namespace {

using namespace vantrel;

constexpr std::int32_t kRate = 24000;

struct Files {
    testkit::TempDir dir;
    std::string wav = dir.File("S.WAV"), ces = dir.File("S.CES"), templ = dir.File("T.CES");
    double seconds = 0;

    explicit Files(std::int64_t secs, bool music) : seconds(static_cast<double>(secs)) {
        const auto frames = static_cast<std::size_t>(secs * kRate);
        const auto left = music ? testkit::MusicLikeSignal(frames, kRate) : testkit::SpeechLikeSignal(frames, kRate, 1);
        const auto right = music ? testkit::MusicLikeSignal(frames, kRate) : testkit::SpeechLikeSignal(frames, kRate, 2);
        testkit::WriteFile(wav, testkit::BuildPcmWav(2, kRate, testkit::Interleave(left, right)));
        testkit::WriteFile(templ, testkit::BuildCesSound({}));
        testkit::WriteFile(ces, testkit::BuildCesSound({}));
        EncodeWavToCes(wav, ces);
    }
};

void Encode(benchmark::State& state, bool music) {
    Files f(state.range(0), music);
    const Bytes templ = testkit::ReadFile(f.templ);
    for (auto _ : state) {
        state.PauseTiming();
        testkit::WriteFile(f.templ, templ);
        state.ResumeTiming();
        benchmark::DoNotOptimize(EncodeWavToCes(f.wav, f.templ));
    }
    state.counters["x_realtime"] = benchmark::Counter(f.seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void Decode(benchmark::State& state, bool music) {
    Files f(state.range(0), music);
    Bytes image;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeCesToWav(f.ces, 0, image));
    state.counters["x_realtime"] = benchmark::Counter(f.seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void EncodeBlocks(benchmark::State& state) {
    const auto x = testkit::MusicLikeSignal(28 * 1024, kRate);
    std::uint8_t block[16];
    for (auto _ : state) {
        CesEncodeState s;
        for (std::size_t b = 0; b < 1024; ++b) EncodeBlock(x.data() + 28 * b, s, block);
        benchmark::DoNotOptimize(block);
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

BENCHMARK_CAPTURE(Encode, speech, false)->Arg(10)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, music, true)->Arg(10)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, speech, false)->Arg(10)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, music, true)->Arg(10)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-ces") == 0) {
        const auto frames = static_cast<std::size_t>(std::atoll(argv[3]) * kRate);
        const auto left = testkit::MusicLikeSignal(frames, kRate), right = testkit::MusicLikeSignal(frames, kRate);
        const std::string wav = std::string(argv[2]) + ".source.wav";
        testkit::WriteFile(wav, testkit::BuildPcmWav(2, kRate, testkit::Interleave(left, right)));
        testkit::WriteFile(argv[2], testkit::BuildCesSound({}));
        const bool ok = EncodeWavToCes(wav, argv[2]) > 0;
        std::remove(wav.c_str());
        return ok ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "--write-wav") == 0) {
        const auto frames = static_cast<std::size_t>(std::atoll(argv[4]) * kRate);
        const auto left = testkit::MusicLikeSignal(frames, kRate), right = testkit::MusicLikeSignal(frames, kRate);
        const bool ok = testkit::WriteFile(argv[2], testkit::BuildPcmWav(2, kRate, testkit::Interleave(left, right))) &&
                        testkit::WriteFile(argv[3], testkit::BuildCesSound({}));
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
