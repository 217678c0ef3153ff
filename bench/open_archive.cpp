// Opening a nest of archives: the core load of every nested archive, for growing counts of
// sub-files. The time should grow linearly with the count (reported as the complexity fit).
//
//   bench_open_archive                   runs the benchmarks
//   bench_open_archive make FILE N       writes an archive of N sub-files to FILE, half of them
//                                        plain files at the top, half in nested archives of 10,
//                                        for bench/list_linear.sh
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "platform/binary_file.h"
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

// An archive of the given sub-files packed without padding, its name block directly after
// the data.
Bytes PackedArchive(const std::vector<Bytes>& data, const std::vector<std::string>& names) {
    const int count = static_cast<int>(data.size());
    const std::uint32_t header = 16 + 8 * static_cast<std::uint32_t>(count);
    Bytes out(header, 0);
    std::memcpy(out.data(), "AFS", 4);
    WriteUInt32LE(out, 4, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        WriteUInt32LE(out, 8 + 8 * i, static_cast<std::uint32_t>(out.size()));
        WriteUInt32LE(out, 12 + 8 * i, static_cast<std::uint32_t>(data[static_cast<std::size_t>(i)].size()));
        out.insert(out.end(), data[static_cast<std::size_t>(i)].begin(), data[static_cast<std::size_t>(i)].end());
    }
    WriteUInt32LE(out, 8 + 8 * count, static_cast<std::uint32_t>(out.size()));
    WriteUInt32LE(out, 12 + 8 * count, 48 * static_cast<std::uint32_t>(count));
    const std::size_t names0 = out.size();
    out.resize(names0 + 48 * static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) std::memcpy(out.data() + names0 + 48 * i, names[static_cast<std::size_t>(i)].data(), names[static_cast<std::size_t>(i)].size());
    return out;
}

bool MakeListShape(const std::string& path, int subFiles) {
    const int plain = subFiles / 2, archives = (subFiles - plain) / 10;
    std::vector<Bytes> innerData(10, Pattern(16));
    std::vector<std::string> innerNames;
    for (int i = 0; i < 10; ++i) innerNames.push_back("in" + std::to_string(i) + ".bin");
    const Bytes inner = PackedArchive(innerData, innerNames);
    std::vector<Bytes> data;
    std::vector<std::string> names;
    const std::int64_t entries = plain + archives;
    for (std::int64_t i = 0; i < entries; ++i) {
        // The nested archives spread evenly among the plain files.
        const bool archive = i * archives / entries != (i + 1) * archives / entries;
        data.push_back(archive ? inner : Pattern(16, static_cast<std::uint8_t>(i)));
        names.push_back((archive ? "NEST" : "plain") + std::to_string(i) + (archive ? ".AFS" : ".bin"));
    }
    return WriteFile(path, PackedArchive(data, names));
}

void BM_OpenArchiveNest(benchmark::State& state) {
    TempDir dir;
    const int archives = static_cast<int>(state.range(0));
    const std::string path = NestFile(dir, archives);
    clsArchiveList list;
    for (auto _ : state) {
        list.Open(path);
        benchmark::DoNotOptimize(list.m_nLastArchive);
    }
    state.SetComplexityN(archives * 100);
    state.counters["sub-files"] = archives * 100;
}

}  // namespace

BENCHMARK(BM_OpenArchiveNest)->RangeMultiplier(2)->Range(25, 200)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) return MakeListShape(argv[2], std::atoi(argv[3])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
