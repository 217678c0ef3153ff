// The game data set of the PC edition (a 6.8 MB executable): loading the folder, exporting
// every player as CSV, and saving (the tables and the executable image, nothing else). Each
// should stay well under 100 ms.
//
//   bench_gamedata                        runs the benchmarks
//   bench_gamedata make FOLDER EDITION    writes a synthetic game folder of the edition (0, 1 or
//                                         2, without the data archive) into FOLDER, for
//                                         bench/players_import_vs_cat.sh
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "gamedata/game_data.h"
#include "gamedata/player_fields.h"
#include "testkit/game_folder.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

const SyntheticGameFolder& PcFolder() {
    static const SyntheticGameFolder folder(2, NoDataArchive());
    return folder;
}

void BM_LoadGameData(benchmark::State& state) {
    const std::string path = PcFolder().Path();
    for (auto _ : state) {
        clsWE7GameData data;
        if (!data.LoadGameData(path)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(data.TeamNames().Derived);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSyntheticExecutableSizes[2]);
}

void BM_ExportPlayersCsv(benchmark::State& state) {
    clsWE7GameData data;
    data.LoadGameData(PcFolder().Path());
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string csv = ExportPlayersCsv(data);
        size = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    state.counters["players"] = data.Layout().PlayerCount;
    state.counters["csv_bytes"] = static_cast<double>(size);
}

void BM_SaveGameData(benchmark::State& state) {
    clsWE7GameData data;
    data.LoadGameData(PcFolder().Path());
    for (auto _ : state)
        if (!data.SaveGameData()) state.SkipWithError("save failed");
}

}  // namespace

BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPlayersCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGameData)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) {
        const int edition = std::atoi(argv[3]);
        if (edition < 0 || edition > 2) return 2;
        return WriteGameFolder(argv[2], BuildGameFiles(edition, NoDataArchive())) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
