// Opening a nest of archives: the core load of every nested archive, for growing counts of
// sub-files. The time should grow linearly with the count (reported as the complexity fit).
#include <benchmark/benchmark.h>

#include "testkit/afs_builder.h"
#include "workbench/archive_list.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// `archives` nested archives of 100 sub-files each (20 000 sub-files in 200 archives at the top).
std::string NestFile(TempDir& dir, int archives) {
    AfsBuilder nested;
    for (int i = 0; i < 99; ++i) nested.Add("file" + std::to_string(i) + ".bin", Pattern(16));
    AfsBuilder root;
    for (int a = 0; a < archives; ++a) root.AddArchive("NEST" + std::to_string(a) + ".AFS", nested);
    const std::string path = dir.File("nest" + std::to_string(archives) + ".afs");
    WriteFile(path, root.Build());
    return path;
}

void BM_OpenArchiveNest(benchmark::State& state) {
    TempDir dir;
    const int archives = static_cast<int>(state.range(0));
    const std::string path = NestFile(dir, archives);
    for (auto _ : state) {
        g_ArchiveList.Open(path);
        benchmark::DoNotOptimize(g_ArchiveList.m_nLastArchive);
    }
    state.SetComplexityN(archives * 100);
    state.counters["sub-files"] = archives * 100;
}

}  // namespace

BENCHMARK(BM_OpenArchiveNest)->RangeMultiplier(2)->Range(25, 200)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
