// The commands on archives inside a disc image ("IMAGE:PATH"), run as scripts run them: what
// they print and extract equals what they do with the same archive outside the image, an
// import in place changes exactly the bytes it changes in the archive file and nothing else of
// the image, and images that cannot be followed are refused with a reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "archive/disc_image.h"
#include "platform/binary_file.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "testkit/ces_builder.h"
#include "testkit/container_builder.h"
#include "testkit/disc_image_builder.h"
#include "testkit/game_folder.h"
#include "testkit/picture_builder.h"
#include "tests/cli/support/run_cli.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

// DATA_E.AFS { a.bin, b.bin (room for 300 bytes), SUB.AFS { in.bin, deep.bin } } between two
// other files of the image, and the same archive as a loose file.
struct ImageFixture {
    TempDir dir;
    std::string loose = dir.File("DATA_E.AFS");
    std::string image = dir.File("GAME.ISO");
    std::string inImage = image + ":/DATA_E.AFS";
    Bytes archive;
    ImageFixture() {
        AfsBuilder inner;
        inner.Add("in.bin", Pattern(10, 3)).Add("deep.bin", Pattern(20, 4));
        AfsBuilder root;
        root.Add("a.bin", Pattern(100, 1)).Add("b.bin", Pattern(200, 2), 300).AddArchive("SUB.AFS", inner);
        archive = root.Build();
        const std::string tree = dir.File("tree") + "/";
        fs::create_directories(tree);
        EXPECT_TRUE(WriteFile(tree + "AAA.BIN", Pattern(3000, 7)));
        EXPECT_TRUE(WriteFile(tree + "DATA_E.AFS", archive));
        EXPECT_TRUE(WriteFile(tree + "ZZZ.BIN", Pattern(5000, 8)));
        EXPECT_TRUE(BuildDiscImage(tree, image)) << "xorriso failed";
        EXPECT_TRUE(WriteFile(loose, archive));
    }
    DiscImageFile Extent() const {
        DiscImage listed;
        const Outcome opened = OpenDiscImage(image, listed);
        EXPECT_TRUE(opened) << opened.Reason();
        const DiscImageFile* f = FindDiscImageFile(listed, "/DATA_E.AFS");
        return f ? *f : DiscImageFile{};
    }
    Bytes ArchiveInImage() const {
        const Bytes bytes = ReadFile(image);
        const DiscImageFile f = Extent();
        return Bytes(bytes.begin() + f.lOffset, bytes.begin() + f.lOffset + f.lSize);
    }
};

TEST(CliDiscImage, IsoListGivesPathSizeAndOffset) {
    ImageFixture f;
    const CliResult r = RunCli({"iso-list", f.image});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "path\tsize\toffset");
    const DiscImageFile e = f.Extent();
    EXPECT_NE(r.out.find("/DATA_E.AFS\t" + std::to_string(f.archive.size()) + "\t" + std::to_string(e.lOffset) + "\n"),
              std::string::npos)
        << r.out;
}

// The reading commands print the same whether the archive is loose or inside the image.
TEST(CliDiscImage, ReadingCommandsPrintWhatTheyPrintForTheLooseArchive) {
    ImageFixture f;
    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"resolve", "2/1"}, {"media", "--offset", "0"}};
    for (const auto& c : commands) {
        std::vector<std::string> loose = c, inImage = c;
        loose.insert(loose.begin() + 1, f.loose);
        inImage.insert(inImage.begin() + 1, f.inImage);
        const CliResult a = RunCli(loose), b = RunCli(inImage);
        EXPECT_EQ(b.exitCode, a.exitCode) << c[0] << ": " << b.err;
        EXPECT_EQ(b.out, a.out) << c[0];
    }
    const CliResult list = RunCli({"list", f.inImage});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_NE(list.out.find("2/1\tdeep.bin\t20\t"), std::string::npos) << list.out;
}

TEST(CliDiscImage, ExtractExportRegenerateAndUnpackGiveTheLooseArchivesFiles) {
    ImageFixture f;
    for (const auto& [name, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"extract", {"extract", "@", "2/1", "#deep"}},
             {"export", {"export", "@", "#all"}},
             {"export-nested", {"export", "@", "2", "#sub"}},
             {"regenerate", {"regenerate", "@", "#new.afs"}},
             {"unpack", {"unpack", "@", "#unpacked"}}}) {
        SCOPED_TRACE(name);
        auto run = [&](const std::string& archive, const std::string& out) {
            std::vector<std::string> a = args;
            for (auto& s : a) {
                if (s == "@") s = archive;
                if (!s.empty() && s[0] == '#') s = out + s.substr(1);
            }
            return RunCli(a);
        };
        fs::create_directories(f.dir.File("l"));
        fs::create_directories(f.dir.File("i"));
        const CliResult a = run(f.loose, f.dir.File("l") + "/"), b = run(f.inImage, f.dir.File("i") + "/");
        EXPECT_EQ(a.exitCode, 0) << a.err;
        EXPECT_EQ(b.exitCode, 0) << b.err;
        EXPECT_EQ(b.out, a.out);
        for (const auto& entry : fs::recursive_directory_iterator(f.dir.File("l"))) {
            if (!entry.is_regular_file()) continue;
            const std::string rel = fs::relative(entry.path(), f.dir.File("l")).string();
            EXPECT_EQ(ReadFile(f.dir.File("i") + "/" + rel), ReadFile(entry.path().string())) << rel;
        }
        fs::remove_all(f.dir.File("l"));
        fs::remove_all(f.dir.File("i"));
    }
    // The image itself is never an output.
    const Bytes image = ReadFile(f.image);
    EXPECT_EQ(RunCli({"extract", f.inImage, "0", f.image}).exitCode, 1);
    EXPECT_EQ(RunCli({"regenerate", f.inImage, f.image}).exitCode, 1);
    EXPECT_EQ(ReadFile(f.image), image);
}

TEST(CliDiscImage, ImportsChangeTheImageExactlyAsTheyChangeTheArchiveFile) {
    ImageFixture f;
    const DiscImageFile e = f.Extent();
    const Bytes before = ReadFile(f.image);
    ASSERT_TRUE(WriteFile(f.dir.File("new.bin"), Pattern(250, 9)));
    ASSERT_TRUE(WriteFile(f.dir.File("in.bin"), Pattern(12, 5)));
    fs::create_directories(f.dir.File("folder"));
    ASSERT_TRUE(WriteFile(f.dir.File("folder/deep.bin"), Pattern(15, 6)));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", "@", "1", f.dir.File("new.bin")},
          std::vector<std::string>{"import", "@", "2/0", f.dir.File("in.bin")},
          std::vector<std::string>{"import-folder", "@", "2", f.dir.File("folder")}}) {
        for (const std::string& target : {f.loose, f.inImage}) {
            std::vector<std::string> a = args;
            a[1] = target;
            const CliResult r = RunCli(a);
            EXPECT_EQ(r.exitCode, 0) << args[0] << " " << target << ": " << r.err;
        }
    }
    const Bytes looseAfter = ReadFile(f.loose);
    ASSERT_NE(looseAfter, f.archive);
    EXPECT_EQ(f.ArchiveInImage(), looseAfter);
    Bytes expected = before;
    std::copy(looseAfter.begin(), looseAfter.end(), expected.begin() + e.lOffset);
    EXPECT_EQ(ReadFile(f.image), expected);

    // Too large for its slot: refused in the image as in the file, nothing written.
    ASSERT_TRUE(WriteFile(f.dir.File("big.bin"), Pattern(5000, 1)));
    const Bytes image = ReadFile(f.image);
    const CliResult r = RunCli({"import", f.inImage, "1", f.dir.File("big.bin")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Not enough room!\nPlease rebuild AFS File with more reserved space!\n" + f.dir.File("big.bin") +
                         " is 5000 bytes; sub-file 1 has room for 2048.\n");
    EXPECT_EQ(ReadFile(f.image), image);
}

// A table damaged so that the last slot reaches into the next file of the image: the import
// is refused although the image file is long enough to hold it.
TEST(CliDiscImage, AnImportIsNeverWrittenPastTheArchivesExtent) {
    ImageFixture f;
    const DiscImageFile e = f.Extent();
    Bytes image = ReadFile(f.image);
    // The name block moved 4096 bytes past the archive's end: the last sub-file's reserved
    // space (up to the name block) then runs into the next file of the image.
    const auto nameBlock = static_cast<std::uint32_t>(e.lSize + 4096);
    for (int b = 0; b < 4; ++b) image[static_cast<std::size_t>(e.lOffset + 32 + b)] = static_cast<std::uint8_t>(nameBlock >> (8 * b));
    ASSERT_TRUE(WriteFile(f.image, image));
    ASSERT_TRUE(WriteFile(f.dir.File("new.bin"), Pattern(100, 9)));
    const CliResult r = RunCli({"import", f.inImage, "2", f.dir.File("new.bin")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("reaches outside its archive"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(f.image), image);
}

// A sub-file whose start points past its archive: in the image that is the next file's data,
// which must be refused exactly as the loose archive refuses it, never copied out.
TEST(CliDiscImage, ReadsStopAtTheArchivesExtentAsAtTheLooseFilesEnd) {
    ImageFixture f;
    const DiscImageFile e = f.Extent();
    const auto start = static_cast<std::uint32_t>(f.archive.size());
    ASSERT_GE(FileLength(f.image), e.lOffset + start + 100) << "the image must hold data past the archive";
    Bytes image = ReadFile(f.image), loose = f.archive;
    for (int b = 0; b < 4; ++b) {
        const auto byte = static_cast<std::uint8_t>(start >> (8 * b));
        image[static_cast<std::size_t>(e.lOffset + 8 + b)] = byte;
        loose[static_cast<std::size_t>(8 + b)] = byte;
    }
    ASSERT_TRUE(WriteFile(f.image, image));
    ASSERT_TRUE(WriteFile(f.loose, loose));
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"extract", "@", "0", "#a.bin"}, {"export", "@", "#"}, {"unpack", "@", "#unpacked"}}) {
        SCOPED_TRACE(args[0]);
        CliResult results[2];
        for (int inImage = 0; inImage < 2; ++inImage) {
            const std::string out = f.dir.File(inImage ? "i" : "l") + "/";
            fs::create_directories(out);
            std::vector<std::string> a = args;
            for (auto& s : a) {
                if (s == "@") s = inImage ? f.inImage : f.loose;
                if (!s.empty() && s[0] == '#') s = out + s.substr(1);
            }
            results[inImage] = RunCli(a);
            EXPECT_EQ(results[inImage].exitCode, 1) << results[inImage].out;
            EXPECT_NE(results[inImage].err.find("runs past the end of the archive"), std::string::npos) << results[inImage].err;
            EXPECT_FALSE(fs::exists(out + "a.bin"));
        }
        std::string expected = results[0].err;
        for (std::size_t at; (at = expected.find(f.dir.File("l"))) != std::string::npos;)
            expected.replace(at, f.dir.File("l").size(), f.dir.File("i"));
        EXPECT_EQ(results[1].err, expected);
    }
    EXPECT_EQ(ReadFile(f.image), image);
}

TEST(CliDiscImage, SoundsInsideTheImageDecodeAsTheLooseFile) {
    TempDir dir;
    const Bytes adx = EncodeAdx(TestTone(1, 5000, 22050), {});
    const std::string tree = dir.File("tree") + "/";
    fs::create_directories(tree);
    ASSERT_TRUE(WriteFile(tree + "AAA.BIN", Pattern(3000, 7)));
    ASSERT_TRUE(WriteFile(tree + "VOICE.ADX", adx));
    ASSERT_TRUE(WriteFile(dir.File("VOICE.ADX"), adx));
    const std::string image = dir.File("GAME.ISO");
    ASSERT_TRUE(BuildDiscImage(tree, image));
    const CliResult a = RunCli({"adx2wav", dir.File("VOICE.ADX"), dir.File("a.wav")});
    const CliResult b = RunCli({"adx2wav", image + ":/voice.adx", dir.File("b.wav")});
    EXPECT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(ReadFile(dir.File("b.wav")), ReadFile(dir.File("a.wav")));
    EXPECT_EQ(RunCli({"adx2wav", image + ":/VOICE.ADX", image}).exitCode, 1);  // never over the image
}

// Bytes that do not compress, so that a compressed container is as long as what it holds.
Bytes Noise(std::size_t n, std::uint32_t seed) {
    Bytes b(n);
    for (auto& byte : b) byte = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    return b;
}

std::vector<std::int16_t> NoiseSamples(std::size_t n, std::uint32_t seed) {
    std::vector<std::int16_t> samples(n);
    const Bytes b = Noise(2 * n, seed);
    for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::int16_t>((b[2 * i] << 8 | b[2 * i + 1]) / 4 - 8192);
    return samples;
}

// A media file of an image whose lengths claim more than the file holds, with the rest of what
// they claim lying right after it, in the next file of the image: every media command reads it
// exactly as the same file outside the image, cut at its end (refused or clipped), never
// taking the neighbour's bytes. Run on the whole container instead, each command gives
// something else, so each case shows what a read past the extent would take.
TEST(CliDiscImage, MediaReadsStopAtTheFilesExtentAsAtTheLooseFilesEnd) {
    constexpr std::size_t kCut = 4096;  // two sectors: the image's next file starts right there
    PictureDesc picture = TestPicture(64, 64, 256);
    picture.image = Noise(picture.image.size(), 5);
    std::vector<TextField> many(400, TextField{"T"});
    struct Case {
        const char* what;
        Bytes whole;
        std::vector<std::string> args;  // "@" the media file, "#…" a file of the run's own folder
    } cases[] = {
        {"a text table past the end", TextContainer(many), {"media", "@"}},
        {"a text field past the end", TextContainer({{"A"}, {std::string(6000, 'N')}}), {"media-export", "@", "0", "-"}},
        {"a compressed sound past the end", SoundContainer10700(EncodeAdx(NoiseSamples(20000, 3), {})),
         {"media-export", "@", "0", "#out.wav"}},
        {"an ADX stream past the end", TestToneAdx(1, 22050, 20000), {"adx2wav", "@", "#out.wav"}},
        {"CES regions past the end", EncodeCesSound(NoiseSamples(6000, 1), NoiseSamples(6000, 2)), {"ces2wav", "@", "#out.wav"}},
        {"a picture list past the end", List10600({RawPicture(picture)}),
         {"media-import", "@", "0", "%in.png", "--out", "#new.bin"}},
    };
    TempDir dir;
    // The picture as it stands, for the import: unchanged when the whole list is read.
    ASSERT_TRUE(WriteFile(dir.File("list.bin"), cases[5].whole));
    ASSERT_EQ(RunCli({"media-export", dir.File("list.bin"), "0", dir.File("in.png")}).exitCode, 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.whole.size(), kCut);
        const Bytes head(c.whole.begin(), c.whole.begin() + kCut), rest(c.whole.begin() + kCut, c.whole.end());
        const std::string base = dir.File("case" + std::to_string(&c - cases)) + "/", tree = base + "tree/";
        fs::create_directories(tree);
        ASSERT_TRUE(WriteFile(tree + "AAA.BIN", Pattern(3000, 7)));
        ASSERT_TRUE(WriteFile(tree + "MEDIA.BIN", head));
        ASSERT_TRUE(WriteFile(tree + "ZZZ.BIN", rest));
        const std::string image = base + "GAME.ISO";
        ASSERT_TRUE(BuildDiscImage(tree, image));
        DiscImage listed;
        const Outcome opened = OpenDiscImage(image, listed);
        ASSERT_TRUE(opened) << opened.Reason();
        const DiscImageFile* extent = FindDiscImageFile(listed, "/MEDIA.BIN");
        ASSERT_NE(extent, nullptr);
        const Bytes before = ReadFile(image);
        ASSERT_EQ(Bytes(before.begin() + extent->lOffset, before.begin() + extent->lOffset + c.whole.size()), c.whole)
            << "the rest must follow the file in the image";

        // Loose and cut, inside the image, loose and whole.
        const std::string media[3] = {base + "MEDIA.BIN", image + ":/MEDIA.BIN", base + "WHOLE.BIN"};
        ASSERT_TRUE(WriteFile(media[0], head));
        ASSERT_TRUE(WriteFile(media[2], c.whole));
        std::string seen[3];
        for (int m = 0; m < 3; ++m) {
            const std::string out = base + "out" + std::to_string(m) + "/";
            fs::create_directories(out);
            std::vector<std::string> args = c.args;
            for (auto& a : args) {
                if (a == "@") a = media[m];
                else if (a[0] == '#') a = out + a.substr(1);
                else if (a[0] == '%') a = dir.File(a.substr(1));
            }
            const CliResult r = RunCli(args);
            std::string err = r.err;
            for (std::size_t at; (at = err.find(media[m])) != std::string::npos;) err.replace(at, media[m].size(), "@");
            seen[m] = std::to_string(r.exitCode) + "\n" + r.out + err;
            // A file written is told by its name, length and a hash of its bytes.
            for (const auto& file : fs::directory_iterator(out)) {
                const Bytes written = ReadFile(file.path().string());
                seen[m] += file.path().filename().string() + " " + std::to_string(written.size()) + " " +
                           std::to_string(std::hash<std::string>{}(std::string(written.begin(), written.end())));
            }
        }
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_NE(seen[2], seen[0]) << "the case must show a read past the end";
        EXPECT_EQ(ReadFile(image), before);
    }
}

TEST(CliDiscImage, PathsThatCannotBeFollowedAreRefusedWithAReason) {
    ImageFixture f;
    // The image itself where an archive belongs: how to list it and name an archive inside it.
    const CliResult listed = RunCli({"list", f.image});
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_EQ(listed.err, "Failed to open AFS file.\n" + f.image + " is a disc image: 'afsvantrel iso-list " + f.image +
                              "' lists its files, and IMAGE:PATH names an archive inside it (" + f.image + ":/DATA_E.AFS).\n");
    CliResult r = RunCli({"list", f.image + ":/NONE.AFS"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "The disc image " + f.image + " holds no file /NONE.AFS.\n");
    r = RunCli({"list", f.image + ":/zzz.bin"});  // found without case, but no archive
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Failed to open AFS file.\n");
    WriteFile(f.dir.File("plain.bin"), Pattern(40000));
    r = RunCli({"list", f.dir.File("plain.bin") + ":/DATA_E.AFS"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is no ISO 9660 disc image"), std::string::npos) << r.err;
    r = RunCli({"media", f.image + ":/NONE.AFS"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("holds no file"), std::string::npos) << r.err;
}

TEST(CliDiscImage, GameDataCommandsTakeTheDiscImage) {
    SyntheticGameFolder folder(1, NoDataArchive());
    TempDir dir;
    const std::string tree = dir.File("tree") + "/";
    fs::create_directories(tree);
    ASSERT_TRUE(WriteFile(tree + folder.Files().ExecutableName, folder.Files().Executable));
    ASSERT_TRUE(WriteFile(tree + folder.Files().OverArchiveName, folder.Files().OverArchive));
    const std::string image = dir.File("GAME.ISO");
    ASSERT_TRUE(BuildDiscImage(tree, image));
    const CliResult a = RunCli({"player", folder.Path(), "5"}), b = RunCli({"player", image, "5"});
    EXPECT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(b.out, a.out);
    for (const std::string& place : {folder.Path(), image}) {
        const CliResult set = RunCli({"player-set", place, "5", "FullName=IMAGE EDIT"});
        EXPECT_EQ(set.exitCode, 0) << set.err;
    }
    EXPECT_NE(RunCli({"player", image, "5"}).out.find("IMAGE EDIT"), std::string::npos);
    // The over archive inside the image holds what the folder's holds after the same edit.
    DiscImage listed;
    const Outcome opened = OpenDiscImage(image, listed);
    ASSERT_TRUE(opened) << opened.Reason();
    const DiscImageFile* over = FindDiscImageFile(listed, folder.Files().OverArchiveName);
    ASSERT_NE(over, nullptr);
    const Bytes bytes = ReadFile(image);
    EXPECT_EQ(Bytes(bytes.begin() + over->lOffset, bytes.begin() + over->lOffset + over->lSize), folder.OverArchive());
}

}  // namespace
