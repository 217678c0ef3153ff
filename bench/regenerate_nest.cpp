// Regenerating a nest of archives: throughput of the whole-nest regeneration against the
// length of the file, for growing nests (the bytes/s figure should stay flat and the memory
// should not grow with the archive).
//
//   bench_regenerate_nest                      runs the benchmarks (nests of 64 to 256 MiB)
//   bench_regenerate_nest make FILE MIB        writes a nest of about MIB mebibytes to FILE,
//                                              for bench/regenerate_vs_cp.sh
//
// The nest: a few plain files at the top and nested archives of 256 sub-files each, every
// sub-file a little shorter than its reserved space, one archive in four holding a further
// nested archive.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testkit/afs_builder.h"
#include "workbench/archive_list.h"
#include "platform/binary_file.h"
#include "workbench/regenerate.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

constexpr std::uint32_t kSubFileSpace = 256 * 1024;

// One nested archive of about 64 MiB (256 sub-files of 256 KiB reserved), built in memory.
Bytes NestedArchive(int seed, bool withInner) {
    AfsBuilder nested;
    for (int i = 0; i < 256; ++i)
        nested.Add("file" + std::to_string(i) + ".bin", Pattern(kSubFileSpace - 1000 - i, static_cast<std::uint8_t>(seed + i)),
                   kSubFileSpace);
    if (withInner) {
        AfsBuilder inner;
        for (int i = 0; i < 8; ++i) inner.Add("in" + std::to_string(i), Pattern(5000, static_cast<std::uint8_t>(i)));
        nested.AddArchive("INNER.AFS", inner);
    }
    return nested.Build();
}

// Writes the top archive by hand so that only one nested archive is in memory at a time.
bool MakeNest(const std::string& path, std::int64_t mib) {
    const int archives = static_cast<int>(std::max<std::int64_t>(1, mib / 64));
    const int plain = 4;
    const int count = archives + plain;
    std::vector<Bytes> names;
    BinaryFile out(path, BinaryFile::Mode::Create);
    if (!out.IsOpen()) return false;
    const std::int64_t header = (16 + 8 * count + 2047) / 2048 * 2048;
    Bytes table(static_cast<std::size_t>(header), 0);
    std::memcpy(table.data(), "AFS", 4);
    WriteUInt32LE(table, 4, static_cast<std::uint32_t>(count));
    if (out.Write(table.data(), header) != header) return false;
    std::int64_t at = header;
    Bytes nameBlock(static_cast<std::size_t>(48 * count), 0);
    for (int i = 0; i < count; ++i) {
        const bool isArchive = i >= plain;
        const Bytes data = isArchive ? NestedArchive(i, i % 4 == 0) : Pattern(100000 + 777 * i, static_cast<std::uint8_t>(i));
        const std::int64_t space = (static_cast<std::int64_t>(data.size()) + 2047) / 2048 * 2048;
        WriteUInt32LE(table, 8 + 8 * i, static_cast<std::uint32_t>(at));
        WriteUInt32LE(table, 12 + 8 * i, static_cast<std::uint32_t>(data.size()));
        const std::string name = isArchive ? "NEST" + std::to_string(i) + ".AFS" : "plain" + std::to_string(i) + ".bin";
        std::memcpy(nameBlock.data() + 48 * i, name.data(), name.size());
        if (out.Write(data.data(), static_cast<std::int64_t>(data.size())) != static_cast<std::int64_t>(data.size())) return false;
        const Bytes pad(static_cast<std::size_t>(space) - data.size(), 0);
        out.Write(pad.data(), static_cast<std::int64_t>(pad.size()));
        at += space;
    }
    WriteUInt32LE(table, 8 + 8 * count, static_cast<std::uint32_t>(at));
    WriteUInt32LE(table, 12 + 8 * count, static_cast<std::uint32_t>(48 * count));
    for (int k = 0; k < count; ++k) WriteUInt32LE(nameBlock, 48 * k + 44, ReadUInt32LE(table, 4 + 4 * k));
    nameBlock.resize((nameBlock.size() + 2047) / 2048 * 2048, 0);
    out.Write(nameBlock.data(), static_cast<std::int64_t>(nameBlock.size()));
    return out.WriteAt(0, table.data(), header);
}

void BM_RegenerateNest(benchmark::State& state) {
    TempDir dir;
    const std::string in = dir.File("nest.afs"), out = dir.File("out.afs");
    clsArchiveList list;
    if (!MakeNest(in, state.range(0)) || !list.Open(in)) {
        state.SkipWithError("cannot write the nest");
        return;
    }
    for (auto _ : state)
        if (!RegenerateArchive(list, out).Ok()) state.SkipWithError("regeneration failed");
    state.SetBytesProcessed(state.iterations() * FileLength(in));
}

}  // namespace

BENCHMARK(BM_RegenerateNest)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) return MakeNest(argv[2], std::atoll(argv[3])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
