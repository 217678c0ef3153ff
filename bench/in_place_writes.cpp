// What the rollback journal costs the in-place writes: a game-data save of each edition with an
// edit in both files, and an import of 1 MiB into a 1 GiB archive, each with the journal (its
// write and flush, the files' flush, its removal) and without (the regions written straight in
// place, nothing flushed), on the disk of the temporary folder.
//
//   bench_in_place_writes --benchmark_filter=Save    the saves only
#include <benchmark/benchmark.h>

#include <cstring>

#include "archive/afs_file.h"
#include "gamedata/game_data.h"
#include "platform/binary_file.h"
#include "platform/in_place_writes.h"
#include "testkit/afs_builder.h"
#include "testkit/game_folder.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// Each save changes a player's name in the database, his attributes and a kicker in the
// executable (edition 2 has both in the executable), so that every save writes both places.
void BM_SaveEdition(benchmark::State& state) {
    const auto v = static_cast<std::int32_t>(state.range(0));
    SetJournalling(state.range(1) != 0);
    SyntheticGameFolder folder(v, NoDataArchive());
    clsWE7GameData data;
    if (!data.LoadGameData(folder.Path())) state.SkipWithError("load failed");
    for (auto _ : state) {
        data.DatabaseImage()[data.Layout().FullNamesAt] ^= 1;
        data.DatabaseImage()[data.Layout().AttributesAt + 3] ^= 1;
        data.ExecutableImage()[data.Layout().KickersAt] ^= 1;
        if (const vantrel::GameDataOutcome saved = data.SaveGameData(); !saved) state.SkipWithError(saved.Reason().c_str());
    }
    SetJournalling(true);
}

// A 1 GiB archive of 512 slots of 2 MiB (sparse but for the slot imported into), its table
// and name block written as an archive holds them.
std::string GiBArchive(const TempDir& dir) {
    constexpr std::uint32_t kCount = 512, kSlot = 2u << 20, kFirst = 8192;
    const std::string path = dir.File("big.afs");
    Bytes header(kFirst, 0);
    std::memcpy(header.data(), "AFS", 4);
    WriteUInt32LE(header, 4, kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        WriteUInt32LE(header, 8 + 8 * i, kFirst + i * kSlot);
        WriteUInt32LE(header, 12 + 8 * i, kSlot / 2);
    }
    const std::uint32_t names = kFirst + kCount * kSlot;
    WriteUInt32LE(header, 8 + 8 * kCount, names);
    WriteUInt32LE(header, 12 + 8 * kCount, kCount * 48);
    Bytes block(kCount * 48, 0);
    for (std::uint32_t i = 0; i < kCount; ++i) std::memcpy(block.data() + 48 * i, "file.bin", 8);
    BinaryFile f(path, BinaryFile::Mode::Create);
    const Bytes slot = Pattern(kSlot, 3);
    f.WriteAt(0, header.data(), kFirst);
    f.WriteAt(kFirst + 7 * kSlot, slot.data(), kSlot);
    f.WriteAt(names, block.data(), static_cast<std::int64_t>(block.size()));
    f.Truncate(std::int64_t{names} + ((kCount * 48 + 2047) / 2048) * 2048);
    return path;
}

void BM_ImportInto1GiB(benchmark::State& state) {
    SetJournalling(state.range(0) != 0);
    TempDir dir;
    const std::string path = GiBArchive(dir);
    const std::string in[2] = {dir.File("in0"), dir.File("in1")};
    WriteFile(in[0], Pattern(1 << 20, 5));
    WriteFile(in[1], Pattern(1 << 20, 6));
    clsAfsFile archive;
    if (!archive.LoadAFSInfo(path, 0)) state.SkipWithError("load failed");
    int turn = 0;
    for (auto _ : state) {
        if (const Outcome imported = archive.ImportSingleFile(7, in[turn ^= 1]); !imported) state.SkipWithError(imported.Reason().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) << 20);
    SetJournalling(true);
}

}  // namespace

// Arguments: the edition, then 1 with the journal or 0 without.
BENCHMARK(BM_SaveEdition)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportInto1GiB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
