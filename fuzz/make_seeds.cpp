// Writes the seed corpora of the fuzz targets from the test kit's builders: one folder per
// target under the folder given, each file a valid sample the target's parsers accept, so that
// fuzzing starts from every format's real structure instead of from nothing.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "archive/disc_image.h"
#include "gamedata/game_data.h"
#include "gamedata/player_fields.h"
#include "gamedata/squad_csv.h"
#include "gamedata/previews.h"
#include "media/media_pack.h"
#include "media/compressed_wrapper.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "testkit/ces_builder.h"
#include "testkit/container_builder.h"
#include "testkit/demo_content.h"
#include "testkit/disc_image_tools.h"
#include "testkit/disc_image_builder.h"
#include "testkit/iso9660_image.h"
#include "testkit/game_folder.h"
#include "testkit/game_pictures.h"
#include "testkit/picture_builder.h"
#include "patch/patch_manifest.h"
#include "workbench/pack_manifest.h"

namespace {

using vantrel::Bytes;
using namespace vantrel::testkit;

struct Seed {
    std::string target, name;
    Bytes data;
};

Bytes Prefixed(std::uint8_t first, const Bytes& rest) {
    Bytes b{first};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// Four bytes of tag (as the round trip reads them) before the content.
Bytes Tagged(std::uint32_t tag, const Bytes& content) {
    Bytes b(4);
    vantrel::WriteUInt32LE(b, 0, tag);
    b.insert(b.end(), content.begin(), content.end());
    return b;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A disc image's patch: a sub-file of an archive inside the image, a whole file of the image.
std::string PatchManifestSample() {
    vantrel::PatchManifest m;
    m.kind = vantrel::PatchKind::DiscImage;
    vantrel::PatchChange c;
    c.sFile = "/DATA_E.AFS";
    c.sPath = "1/2/0";
    c.sName = "face\\x81.bin";
    c.oldDigest = vantrel::Sha256Of(Pattern(10));
    c.lOldSize = 10;
    c.newDigest = vantrel::Sha256Of(Pattern(20));
    c.lNewSize = 20;
    c.lNewSpace = 2048;
    c.sEntry = "data/000000";
    m.changes.push_back(c);
    c.sFile = "/SYSTEM.CNF";
    c.sPath = "";
    c.sName = "";
    c.lNewSpace = 0;
    c.sEntry = "data/000001";
    m.changes.push_back(c);
    return vantrel::FormatPatchManifest(m);
}

// A game folder's patch: a player's field and a team's.
std::string GamePatchManifestSample() {
    vantrel::PatchManifest m;
    m.kind = vantrel::PatchKind::GameFolder;
    m.nEdition = 1;
    m.fields.push_back({"player", 7, "TopSpeed", "83", "99"});
    m.fields.push_back({"team", 3, "name", "OLD", "NEW"});
    // A sub-file of the folder's data archive, named by its file in the folder.
    vantrel::PatchChange c;
    c.sFile = "/dat/DATA.AFS";
    c.sPath = "14/1/8/3";
    c.sName = "face_0003.bin";
    c.lOldSize = 4000;
    c.lNewSize = 6000;
    c.lNewSpace = 6144;
    c.oldDigest[0] = 0x5f;
    c.newDigest[31] = 0x9a;
    c.sEntry = "data/000000";
    m.changes.push_back(c);
    return vantrel::FormatPatchManifest(m);
}

// A file, a nested archive's folder, an out-of-range date and a name that needs escapes.
std::vector<vantrel::ManifestEntry> ManifestSample() {
    std::vector<vantrel::ManifestEntry> entries(2);
    entries[0].file = "a.bin";
    entries[0].space = 4096;
    entries[0].date[0] = 2003, entries[0].date[1] = 13, entries[0].date[2] = -1;
    entries[0].copy = 2;
    entries[0].name = {'a', 0, 0x81, '\\', '\t'};
    entries[1].file = "IN.AFS";
    entries[1].folder = true;
    entries[1].size = 10240;
    entries[1].name = {'I', 'N', '.', 'A', 'F', 'S'};
    return entries;
}

std::vector<Seed> Seeds() {
    const Bytes adx = TestToneAdx(2, 22050, 2000);
    const Bytes ces = EncodeCesSound(SpeechLikeSignal(28 * 40, 24000), MusicLikeSignal(28 * 40, 24000));
    const Bytes wav = BuildPcmWav(2, 24000, Interleave(SpeechLikeSignal(500, 24000), MusicLikeSignal(500, 24000)));
    const PictureDesc flag = FlagPicture(32, 16, 0x009246, 0xF1F2F1, 0xCE2B37, true);
    const PictureDesc disc = DiscPicture(32, true);
    const Bytes text = TextContainer({{"Camp Nou", 16}, {"San Siro"}, {"Anfield"}}, 1);

    AfsBuilder deep;
    deep.Add("z.bin", Pattern(50));
    AfsBuilder inner;
    inner.Add("a.bin", Pattern(300)).AddArchive("DEEP.AFS", deep);
    AfsBuilder nest;
    nest.AddArchive("IN.AFS", inner).Add("b.bin", Pattern(2000)).AddArchive("IN2.AFS", inner);
    AfsBuilder single;
    single.Add("", {}, 0);

    return {
        {"afs_nest", "demo.afs", DemoArchive()},
        {"afs_nest", "nest.afs", nest.Build()},
        {"afs_nest", "single_empty.afs", single.Build()},
        {"afs_nest", "shared_nest.afs", SharedNestArchive(4, 6)},
        {"media_pack", "adx.bin", adx},
        {"media_pack", "snd10700.bin", SoundContainer10700(adx)},
        {"media_pack", "snd10c00.bin", SoundContainer10C00(ces)},
        {"media_pack", "txt400.bin", text},
        {"media_pack", "txt600.bin", TextList600({text, TextContainer({{"Rossi"}})})},
        {"media_pack", "txt10600.bin", TextList10600({text, TextContainer({{"Verdi"}, {"Neri"}})})},
        {"media_pack", "pic10300.bin", Picture10300(flag)},
        {"media_pack", "pic10600.bin", List10600({RawPicture(disc), RawPicture(DiscPicture(16, false))})},
        {"media_pack", "pic10500.bin", Set10500(8, 4, TestPalette(256), {TestImage(8, 4, 256), TestImage(8, 4, 256, 1)}, {1, 0})},
        {"media_pack", "pic200.bin", NamedList200({{"FLAG", Picture10300(flag)}, {"DISC", Picture10300(disc)}})},
        {"media_pack", "pic600.bin", List600({List10600({RawPicture(flag)}), List10600({RawPicture(disc)})})},
        // The sound target takes its first byte as the offset of the stream in the rest.
        {"sound", "adx.bin", Prefixed(0, adx)},
        {"sound", "ces.bin", Prefixed(0, ces)},
        {"sound", "wav.bin", Prefixed(0, wav)},
        {"sound", "wrapper.bin", Prefixed(0, Wrap(vantrel::wrapper::kTagAdxSound, adx))},
        // The round trips read a description from their bytes: any bytes will do.
        {"archive_roundtrip", "pattern.bin", Pattern(4000, 3)},
        {"wrapper_roundtrip", "tag_and_adx.bin", Tagged(vantrel::wrapper::kTagAdxSound, adx)},
        {"pack_manifest", "manifest.txt", Text(vantrel::FormatManifest(ManifestSample()))},
        {"patch_manifest", "manifest.json", Text(PatchManifestSample())},
        {"patch_manifest", "game.json", Text(GamePatchManifestSample())},
        // The writer takes its first byte as the length of the file imported, in 37-byte steps.
        {"afs_writer", "nest.afs", Prefixed(20, nest.Build())},
        {"afs_writer", "demo.afs", Prefixed(200, DemoArchive())},
        // The journal target's first byte picks the journal it puts beside its file: the real
        // one (as it is, or cut), or bytes with a checksum made right.
        {"journal_recovery", "real.bin", Bytes{0}},
        {"journal_recovery", "real_cut.bin", Bytes{0, 0x81, 0, 0, 0}},
        {"journal_recovery", "checksummed.bin", Bytes{2, 'A', 'F', 'S', 'V', 'J', 'N', 'L', '1', 1, 0, 0, 0}},
        {"journal_recovery", "foreign.bin", Bytes{3}},
        // A rename step's journal (kind 3) with a checksum made right: names no file of the test.
        {"journal_recovery", "rename_checksummed.bin",
         Bytes{2, 'A', 'F', 'S', 'V', 'J', 'N', 'L', '1', 3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 'f', 0, 0, 0, 0, 0, 0, 0, 0,
               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 'b'}},
    };
}

// Disc images of a small tree (a file without an extension, a folder two levels deep) with
// plain ISO 9660 names, with Joliet names and with Rock Ridge names; the target puts its input
// at sector 16, so each seed leaves out the system area before it.
void AddDiscImageSeeds(std::vector<Seed>& seeds) {
    TempDir dir;
    const std::string tree = dir.File("tree");
    std::filesystem::create_directories(tree + "/MODULES/SUB");
    WriteFile(tree + "/README", Pattern(100, 1));
    WriteFile(tree + "/DATA_E.AFS", Pattern(3000, 2));
    WriteFile(tree + "/MODULES/SUB/IOP.IRX", Pattern(10, 3));
    const std::pair<const char*, DiscImageOptions> kinds[] = {
        {"plain.iso", {false, false, true}}, {"joliet.iso", {true, false, true}}, {"rock_ridge.iso", {false, true, true}}};
    for (const auto& [name, options] : kinds) {
        const std::string image = dir.File(name);
        if (!BuildDiscImage(tree, image, options)) continue;
        // Up to the end of the last file: the tools' padding would only slow the fuzzing down.
        vantrel::DiscImage listed;
        if (!vantrel::OpenDiscImage(image, listed)) continue;
        std::int64_t end = 0;
        for (const vantrel::DiscImageFile& f : listed.files) end = std::max(end, f.lOffset + f.lSize);
        const Bytes bytes = ReadFile(image);
        if (end > 16 * 2048 && end <= static_cast<std::int64_t>(bytes.size()))
            seeds.push_back({"disc_image", name, Bytes(bytes.begin() + 16 * 2048, bytes.begin() + end)});
    }
}

// Root folders of the records the listing reads, behind the descriptors the target writes: files
// with plain, Rock Ridge and Joliet names, a name continued in a continuation area, a file in two
// extents and a folder below the root. Each seed is the choice bytes, the root's sector and the
// sectors after it.
void AddIso9660RecordSeeds(std::vector<Seed>& seeds) {
    using namespace vantrel::testkit;
    const std::uint32_t nNext = kBareRootSector + 1;
    const auto seed = [&](const char* name, bool bJoliet, Bytes root, const Bytes& after) {
        root.resize(2048, 0);
        Bytes bytes = {static_cast<std::uint8_t>(bJoliet ? 1 : 0), 0};
        bytes.insert(bytes.end(), root.begin(), root.end());
        bytes.insert(bytes.end(), after.begin(), after.end());
        seeds.push_back({"iso9660_records", name, bytes});
    };
    const Bytes self = SelfAndParent(kBareRootSector, 2048);
    Bytes sub = SelfAndParent(nNext, 2048);
    sub = Join({sub, DirectoryRecord(nNext + 2, 10, 0, "IOP.IRX;1")});
    sub.resize(2048, 0);
    seed("plain", false,
         Join({self, DirectoryRecord(nNext + 1, 100, 0, "README.;1"), DirectoryRecord(nNext, 2048, 0x02, "MODULES"),
               DirectoryRecord(nNext + 2, 2048, 0x80, "BIG.BIN;1"), DirectoryRecord(nNext + 3, 5, 0, "BIG.BIN;1")}),
         Join({sub, Bytes(3 * 2048, 0)}));
    Bytes area = NameEntry("and its end.bin", 0);
    area.resize(2048, 0);
    seed("rock_ridge", false,
         Join({self, DirectoryRecord(nNext, 1, 0, "README.;1", NameEntry("readme")),
               DirectoryRecord(nNext, 2, 0, "LONG.;1", Join({NameEntry("a long name ", 1), ContinuationEntry(nNext, 0, 20)})),
               DirectoryRecord(nNext, 3, 0, "MOVED.;1", Join({NameEntry("moved"), SuspEntry("RE", {})}))}),
         area);
    const Bytes smile = {0xD8, 0x3D, 0xDE, 0x00, 0x00, '.', 0x00, 'b', 0x00, 'i', 0x00, 'n'};
    const Bytes japanese = {0x65, 0xE5, 0x67, 0x2C, 0x8A, 0x9E};
    seed("joliet", true,
         Join({self, DirectoryRecord(nNext, 3, 0, std::string_view(reinterpret_cast<const char*>(smile.data()), smile.size())),
               DirectoryRecord(nNext, 4, 0, std::string_view(reinterpret_cast<const char*>(japanese.data()), japanese.size()))}),
         Bytes(2048, 0));
}

Bytes Text(std::uint8_t first, std::string_view text) { return Prefixed(first, Bytes(text.begin(), text.end())); }

// The game-data targets: per edition, the bytes around the team names, the head of an export of
// the players, and inputs of the game data load that pick the edition and a few choices.
void AddGameDataSeeds(std::vector<Seed>& seeds) {
    for (std::int32_t v = 0; v < 3; ++v) {
        const std::string edition = std::to_string(v);
        const auto version = static_cast<std::uint8_t>(v);
        SyntheticGameFolder folder(v, NoDataArchive());
        // From a block before the lowest telling row (where the target puts its input) to a
        // block past the highest.
        std::int64_t low = static_cast<std::int64_t>(folder.Files().Executable.size()), high = 0;
        for (const vantrel::TellingTeamRow& t : *vantrel::TellingTeamRows(v)) {
            low = std::min<std::int64_t>({low, t.Row.FullNameAt, t.Row.ShortNameAt});
            high = std::max<std::int64_t>({high, t.Row.FullNameAt + t.Row.FullNameWidth, t.Row.ShortNameAt + vantrel::kShortNameSize});
        }
        const Bytes& exe = folder.Files().Executable;
        const auto from = exe.begin() + std::max<std::int64_t>(0, low - 256), to = exe.begin() + std::min<std::int64_t>(high + 256, exe.size());
        seeds.push_back({"team_names", "names" + edition + ".bin", Prefixed(version, Bytes(from, to))});

        vantrel::clsWE7GameData data;
        if (!data.LoadGameData(folder.Path())) continue;
        // The first rows of each export: players by number and by caption, and the squads.
        const std::pair<const char*, std::string> exports[] = {{"export", vantrel::ExportPlayersCsv(data)},
                                                              {"labels", vantrel::ExportPlayersCsv(data, true)},
                                                              {"squads", vantrel::ExportSquadsCsv(data)}};
        for (const auto& [name, csv] : exports) {
            std::size_t head = 0;
            for (int line = 0; line < 4 && head != std::string::npos; ++line) head = csv.find('\n', head + 1);
            seeds.push_back({"players_csv", name + edition + ".csv", Text(version, csv.substr(0, head + 1))});
        }
        seeds.push_back({"players_csv", "few" + edition + ".csv",
                         Text(version, "\xEF\xBB\xBFId,TopSpeed,FullName,CallName\r\n1,99,\"Rossi, \"\"Pablito\"\"\",-1\r\n2,0,\"\",12\n")});
        // The load target reads its numbers from the end: the last byte picks the edition.
        seeds.push_back({"game_data", "plain" + edition + ".bin", Bytes{version}});
        Bytes choices = Pattern(400, 5 + v);
        choices.back() = version;
        seeds.push_back({"game_data", "choices" + edition + ".bin", choices});
    }
    seeds.push_back({"players_csv", "bad_quote.csv", Text(0, "Id,BackName\n1,\"open")});
    // The whole-over-archive form: an archive of edition 1 with the entries it needs, too small.
    AfsBuilder over;
    for (int i = 0; i < 13; ++i) over.Add("E" + std::to_string(i), Pattern(64, static_cast<std::uint8_t>(i)));
    Bytes wholeOver = over.Build();
    wholeOver.insert(wholeOver.end(), {14, 1});
    seeds.push_back({"game_data", "whole_over.bin", wholeOver});
    // The whole-executable form: a short executable of edition 0.
    Bytes whole = Pattern(3000, 9);
    whole.insert(whole.end(), {15, 0});
    seeds.push_back({"game_data", "whole.bin", whole});
}

}  // namespace

// An input of the previews target: the scenario, 64 parameter bytes, then the files.
struct PreviewInput {
    Bytes bytes;
    explicit PreviewInput(std::uint8_t scenario) : bytes(65, 0) { bytes[0] = scenario; }
    PreviewInput& Byte(std::size_t i, std::uint8_t v) {
        bytes[1 + i] = v;
        return *this;
    }
    PreviewInput& Long(std::size_t i, std::int64_t v) {
        vantrel::WriteUInt32LE(bytes, static_cast<std::int64_t>(1 + i), static_cast<std::uint32_t>(v));
        return *this;
    }
    PreviewInput& File(const Bytes& file) {
        const std::size_t at = bytes.size();
        bytes.resize(at + 4);
        vantrel::WriteUInt32LE(bytes, static_cast<std::int64_t>(at), static_cast<std::uint32_t>(file.size()));
        bytes.insert(bytes.end(), file.begin(), file.end());
        return *this;
    }
    PreviewInput& AppendNone() {
        bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0xFF});
        return *this;
    }
};

// The previews' cached files as the editor makes them: a face part and a boots sheet decoded
// to bitmaps, and the packs holding the skin and boots palettes with the palettes' places.
void AddPreviewSeeds(std::vector<Seed>& seeds) {
    TempDir dir;
    TmpdirOverride tmp(dir.Path());
    auto decoded = [&](const Bytes& pack, int picture) {
        const std::string in = dir.File("pack.bin"), out = dir.File("picture.bmp");
        WriteFile(in, pack);
        vantrel::clsMediaPack reader;
        Bytes bitmap;
        if (reader.LoadInfo(in, 0) == vantrel::kMediaPictures && reader.SaveImage(picture, out)) bitmap = ReadFile(out);
        reader.DeleteTemporaryFile();
        return bitmap;
    };
    // The file the palettes are read from and their places, for the pictures given.
    auto places = [&](const Bytes& pack, const std::vector<int>& pictures, std::vector<std::int64_t>& offsets) {
        WriteFile(dir.File("palettes.bin"), pack);
        vantrel::clsMediaPack reader;
        std::string path;
        if (reader.LoadInfo(dir.File("palettes.bin"), 0) == vantrel::kMediaPictures)
            for (const int p : pictures) path = reader.ExtractFileInfo(p, offsets.emplace_back());
        Bytes file = path.empty() ? Bytes() : ReadFile(path);
        reader.DeleteTemporaryFile();
        return file;
    };
    // Skin position 0 uses group 2: parts 2, 122 and 202 with every list at its first item.
    const Bytes part0 = decoded(FacePartPack(2), 0), part1 = decoded(FacePartPack(122), 0), part2 = decoded(FacePartPack(202), 0);
    std::vector<std::int64_t> skinAt, bootsAt;
    const std::vector<int> skinPictures(kSkinPalettePictures.begin(), kSkinPalettePictures.end());
    const Bytes skins = places(SkinPalettePack(), skinPictures, skinAt);
    const Bytes bootsPalettes = places(BootsPack(), {3, 4, 5, 6, 7, 8, 9, 10, 11}, bootsAt);
    const Bytes sheet = decoded(BootsPack(), 0);

    seeds.push_back({"previews", "bitmap_palette.bin", PreviewInput(0).Byte(0, 1).File(part0).File(SkinPalette(1)).bytes});
    PreviewInput montage(1);
    montage.Byte(0, 1).File(part0).File(part1).File(part2).File(skins);
    for (std::size_t k = 0; k < skinAt.size(); ++k) montage.Long(8 + 4 * k, skinAt[k]);
    seeds.push_back({"previews", "montage.bin", montage.bytes});
    PreviewInput skinRead(2), bootsRead(2);
    skinRead.Long(0, 1030).Byte(3, 1).Byte(4, 0).Byte(5, 100).Byte(6, 2).File(skins);
    bootsRead.Long(0, 1024).Byte(3, 2).Byte(4, 40).Byte(5, 64).Byte(6, 3).File(bootsPalettes);
    for (std::size_t k = 0; k < skinAt.size(); ++k) skinRead.Long(8 + 4 * k, skinAt[k]);
    for (std::size_t c = 0; c < bootsAt.size(); ++c) bootsRead.Long(24 + 4 * c, bootsAt[c]);
    seeds.push_back({"previews", "skin_palettes.bin", skinRead.bytes});
    seeds.push_back({"previews", "boots_palettes.bin", bootsRead.bytes});
    PreviewInput boots(3), fromPack(3);
    boots.Byte(0, 2).Byte(1, 1).Byte(2, 2).Byte(3, 3).Byte(4, 4).Byte(5, 5).File(sheet).File(BootsPack()).File(bootsPalettes);
    fromPack.Byte(0, 7).AppendNone().File(BootsPack()).File(bootsPalettes);
    for (std::size_t c = 0; c < bootsAt.size(); ++c) boots.Long(24 + 4 * c, bootsAt[c]), fromPack.Long(24 + 4 * c, bootsAt[c]);
    seeds.push_back({"previews", "boots.bin", boots.bytes});
    seeds.push_back({"previews", "boots_from_pack.bin", fromPack.bytes});
}

// Images of a small tree by both writers, with and without Joliet and Rock Ridge names and one
// with a UDF bridge, less the 16 sectors of zeros the disc-image targets put before every input.
void AddDiscImageReplaceSeeds(std::vector<Seed>& seeds) {
    TempDir dir;
    const std::string tree = dir.File("tree");
    std::filesystem::create_directories(tree + "/SUB");
    WriteFile(tree + "/A.BIN", Pattern(5000, 3));
    WriteFile(tree + "/SUB/DATA.AFS", Pattern(9000, 4));
    WriteFile(tree + "/SUB/EMPTY.BIN", {});
    WriteFile(tree + "/Z.BIN", Pattern(100, 5));
    const struct {
        const char* name;
        ImageMaker maker;
        DiscImageOptions options;
        bool bUdf;  // with a UDF bridge (its anchor at sector 256 keeps the image past 512 KiB)
    } images[] = {{"xorriso_plain.iso", ImageMaker::Xorriso, {}, false},
                  {"xorriso_both.iso", ImageMaker::Xorriso, {true, true}, false},
                  {"genisoimage_both.iso", ImageMaker::Genisoimage, {true, true}, false},
                  {"genisoimage_udf.iso", ImageMaker::Genisoimage, {false, true}, true}};
    for (const auto& i : images) {
        std::vector<std::string> extra = {"-no-pad"};
        if (i.bUdf) extra.push_back("-udf");
        if (!BuildDiscImageWith(i.maker, tree, dir.File(i.name), i.options, extra)) continue;
        const Bytes image = ReadFile(dir.File(i.name));
        if (image.size() > 16 * 2048) seeds.push_back({"disc_image_replace", i.name, Bytes(image.begin() + 16 * 2048, image.end())});
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER\n";
        return 2;
    }
    std::vector<Seed> seeds = Seeds();
    // The picture import starts from the media pack's picture containers.
    for (std::size_t i = 0, n = seeds.size(); i < n; ++i)
        if (seeds[i].target == "media_pack" && seeds[i].name.rfind("pic", 0) == 0)
            seeds.push_back({"picture_import", seeds[i].name, seeds[i].data});
    AddGameDataSeeds(seeds);
    AddPreviewSeeds(seeds);
    AddDiscImageSeeds(seeds);
    AddIso9660RecordSeeds(seeds);
    AddDiscImageReplaceSeeds(seeds);
    for (const Seed& seed : seeds) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / seed.target;
        std::filesystem::create_directories(folder);
        if (!WriteFile((folder / seed.name).string(), seed.data)) {
            std::cerr << "cannot write " << (folder / seed.name).string() << "\n";
            return 1;
        }
    }
    return 0;
}
