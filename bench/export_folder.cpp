// Exporting a whole folder: every sub-file of an archive written to a file of its own, for
// growing archives (the bytes/s figure should stay flat).
//
//   bench_export_folder                        runs the benchmark (256 sub-files of 256 KiB)
//   bench_export_folder make FILE COUNT KIB    writes an archive of COUNT sub-files of KIB
//                                              kibibytes each to FILE, for bench/export_vs_cp.sh
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/binary_file.h"
#include "testkit/afs_builder.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// Written piece by piece so that only one sub-file is in memory at a time.
bool MakeArchive(const std::string& path, int count, std::int64_t kib) {
    BinaryFile out(path, BinaryFile::Mode::Create);
    if (!out.IsOpen()) return false;
    const std::int64_t size = kib * 1024;
    const std::int64_t header = (16 + 8 * static_cast<std::int64_t>(count) + 2047) / 2048 * 2048;
    Bytes table(static_cast<std::size_t>(header), 0), names(static_cast<std::size_t>(48 * count), 0);
    std::memcpy(table.data(), "AFS", 4);
    WriteUInt32LE(table, 4, static_cast<std::uint32_t>(count));
    if (out.Write(table.data(), header) != header) return false;
    std::int64_t at = header;
    for (int i = 0; i < count; ++i) {
        const Bytes data = Pattern(static_cast<std::size_t>(size), static_cast<std::uint8_t>(i));
        WriteUInt32LE(table, 8 + 8 * i, static_cast<std::uint32_t>(at));
        WriteUInt32LE(table, 12 + 8 * i, static_cast<std::uint32_t>(size));
        const std::string name = "file" + std::to_string(i) + ".bin";
        std::memcpy(names.data() + 48 * i, name.data(), name.size());
        if (out.Write(data.data(), size) != size) return false;
        at += (size + 2047) / 2048 * 2048;
        out.Seek(at);
    }
    WriteUInt32LE(table, 8 + 8 * count, static_cast<std::uint32_t>(at));
    WriteUInt32LE(table, 12 + 8 * count, static_cast<std::uint32_t>(names.size()));
    names.resize((names.size() + 2047) / 2048 * 2048, 0);
    return out.WriteAt(at, names.data(), static_cast<std::int64_t>(names.size())) && out.WriteAt(0, table.data(), header);
}

void BM_ExportFolder(benchmark::State& state) {
    TempDir dir;
    const std::string in = dir.File("flat.afs");
    clsArchiveList list;
    if (!MakeArchive(in, static_cast<int>(state.range(0)), 256) || !list.Open(in)) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    const clsAfsFile& archive = list.Archive(0);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir.File("out"));
        std::filesystem::create_directory(dir.File("out"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(ExportSubFiles(archive, AllSubFiles(archive), dir.File("out/")));
    }
    state.SetBytesProcessed(state.iterations() * FileLength(in));
}

}  // namespace

BENCHMARK(BM_ExportFolder)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "make") == 0)
        return MakeArchive(argv[2], std::atoi(argv[3]), std::atoll(argv[4])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
