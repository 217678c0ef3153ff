// afsvantrel resolve, media, media-export and media-import, run as scripts run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/binary_file.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "testkit/container_builder.h"
#include "testkit/disc_image_builder.h"
#include "testkit/picture_builder.h"
#include "tests/cli/support/run_cli.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

PictureDesc Small16() { return TestPicture(8, 4, 16); }

}  // namespace

TEST(CliMedia, ResolveFollowsTheLongestPath) {
    TempDir dir;
    AfsBuilder inner;
    inner.Add("a", Pattern(10)).Add("b", Pattern(10));
    AfsBuilder root;
    root.Add("x", Pattern(10)).AddArchive("IN.AFS", inner);
    WriteFile(dir.File("r.afs"), root.Build());
    struct Case {
        const char* path;
        const char* out;
        int code;
    } cases[] = {
        {"1/1", "8192\n", 0},   // 4096 (IN.AFS) + 2048 + 2048
        {"1/7", "4096\n", 0},   // the deeper index is out of range: the level above
        {"0/0", "2048\n", 0},   // "x" is not an archive
        {"2", "-1\n", 1},       // out of range at the first level
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli({"resolve", dir.File("r.afs"), c.path});
        EXPECT_EQ(r.out, c.out) << c.path;
        EXPECT_EQ(r.exitCode, c.code) << c.path;
    }
    EXPECT_EQ(RunCli({"resolve", dir.File("missing"), "0"}).exitCode, 1);
}

TEST(CliMedia, ListsAndExportsEachKind) {
    TempDir dir;
    // The program's temporary folder (inherited through TMPDIR) is this test's own, so that
    // suites running at the same time never share an inflated container's name.
    const TmpdirOverride tmp(dir.Path());
    WriteFile(dir.File("named.bin"), NamedList200({{"first", Picture10300(Small16())}, {"second", Picture10300(Small16())}}));
    const CliResult named = RunCli({"media", dir.File("named.bin")});
    EXPECT_EQ(named.exitCode, 0);
    EXPECT_EQ(named.out, "kind\t1\nkind-name\tpictures\ncount\t2\nitem\t0\tfirst\nitem\t1\tsecond\n");
    // A stored name with a tab and line breaks still gives one item line.
    WriteFile(dir.File("odd.bin"), NamedList200({{"a\tb\r\nc", Picture10300(Small16())}}));
    EXPECT_EQ(RunCli({"media", dir.File("odd.bin")}).out, "kind\t1\nkind-name\tpictures\ncount\t1\nitem\t0\ta b  c\n");

    const CliResult bmp = RunCli({"media-export", dir.File("named.bin"), "1", dir.File("p.bmp")});
    EXPECT_EQ(bmp.exitCode, 0) << bmp.err;
    const Bytes bitmap = ReadFile(dir.File("p.bmp"));
    ASSERT_GT(bitmap.size(), 54u);
    EXPECT_EQ(bitmap[0], 'B');
    EXPECT_EQ(bitmap[1], 'M');
    EXPECT_EQ(BitmapImage(bitmap), Small16().image);
    EXPECT_EQ(RunCli({"media-export", dir.File("named.bin"), "5", dir.File("q.bmp")}).exitCode, 1);
    // OUT ending in ".png" gives a PNG file; "all DIR" every item at once.
    EXPECT_EQ(RunCli({"media-export", dir.File("named.bin"), "1", dir.File("p.png")}).exitCode, 0);
    const Bytes png = ReadFile(dir.File("p.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    struct All {
        std::vector<std::string> options;
        const char* folder;
        const char* second;  // item 1, the same file the single export wrote
        const char* single;
    } alls[] = {{{}, "all", "all/001_second.png", "p.png"}, {{"--bmp"}, "all-bmp", "all-bmp/001_second.bmp", "p.bmp"}};
    for (const All& a : alls) {
        std::vector<std::string> args = {"media-export", dir.File("named.bin"), "all", dir.File(a.folder)};
        args.insert(args.end(), a.options.begin(), a.options.end());
        const CliResult all = RunCli(args);
        EXPECT_EQ(all.exitCode, 0) << all.err;
        EXPECT_EQ(all.out, "2 Files Exported!\n");
        EXPECT_EQ(ReadFile(dir.File(a.second)), ReadFile(dir.File(a.single)));
    }
    EXPECT_EQ(RunCli({"media-export", dir.File("named.bin"), "0", dir.File("x.bmp"), "--bmp"}).exitCode, 2);

    // A text container at an offset inside a larger file.
    Bytes texts(100, 0);
    const Bytes container = TextContainer({{"Camp Nou", 16}, {"Wembley", 0}});
    texts.insert(texts.end(), container.begin(), container.end());
    WriteFile(dir.File("texts.bin"), texts);
    const CliResult listed = RunCli({"media", dir.File("texts.bin"), "--offset", "100"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out.substr(0, 23), "kind\t4\nkind-name\ttexts\n");
    const CliResult lines = RunCli({"media-export", dir.File("texts.bin"), "--offset", "100", "0", "-"});
    EXPECT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_EQ(lines.out, "0\tCamp Nou\t16\n1\tWembley\t8\n");

    // A sound becomes a WAV file.
    AdxStreamOptions options;
    options.channels = 2;
    WriteFile(dir.File("s.adx"), EncodeAdx(TestTone(2, 1000, 22050), options));
    EXPECT_EQ(RunCli({"media", dir.File("s.adx")}).out.substr(0, 27), "kind\t2\nkind-name\tADX sound\n");
    ASSERT_EQ(RunCli({"media-export", dir.File("s.adx"), "0", dir.File("s.wav")}).exitCode, 0);
    const Bytes wav = ReadFile(dir.File("s.wav"));
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(RunCli({"media-export", dir.File("s.adx"), "all", dir.File("sounds")}).out, "1 Files Exported!\n");
    EXPECT_EQ(ReadFile(dir.File("sounds/000.wav")), wav);

    // Nothing known at the offset.
    WriteFile(dir.File("junk.bin"), Pattern(300));
    const CliResult junk = RunCli({"media", dir.File("junk.bin")});
    EXPECT_EQ(junk.exitCode, 1);
    EXPECT_EQ(junk.out, "kind\t0\n");
}

// A picture that cannot be written says what is wrong with it, not only that it failed.
TEST(CliMedia, PicturesThatCannotBeWrittenSayWhy) {
    TempDir dir;
    const TmpdirOverride tmp(dir.Path());
    Bytes past = RawPicture(Small16());
    WriteInt32LE(past, 8, 0x7FFFFFFF);  // the limit: the pixels are to be drawn…
    WriteInt16LE(past, 16, 0x7FF0);     // …but lie far past the picture's end
    WriteFile(dir.File("past.bin"), Wrap(0x10300, past));
    Bytes none = RawPicture(Small16());
    WriteInt32LE(none, 8, 0);  // every pixel offset at or past the limit: nothing to draw
    WriteFile(dir.File("none.bin"), Wrap(0x10300, none));
    WriteFile(dir.File("good.bin"), Picture10300(Small16()));
    const struct {
        const char* file;
        std::string out, why;
    } cases[] = {
        {"past.bin", dir.File("p.png"), "its palette or pixels run past the end of its container"},
        {"past.bin", dir.File("p.bmp"), "its palette or pixels run past the end of its container"},
        {"none.bin", dir.File("n.png"), "it has no pixels to draw"},
        {"good.bin", dir.File("missing/g.png"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const CliResult r = RunCli({"media-export", dir.File(c.file), "0", c.out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Cannot write picture 0 to " + c.out + ": " + c.why + ".\n");
        EXPECT_FALSE(FileExists(c.out));
    }
    // A bitmap file holds a picture without pixels: headers and palette.
    EXPECT_EQ(RunCli({"media-export", dir.File("none.bin"), "0", dir.File("n.bmp")}).exitCode, 0);
}

namespace {

// A named list of two flags (the second one "FRANCE"), sub-file 1 of an archive, behind a
// sub-file of other data.
struct FlagArchive {
    static PictureDesc Flag(std::uint8_t seed) {
        PictureDesc p = TestPicture(32, 16, 16, true, 0);
        p.image = TestImage(32, 16, 16, seed);
        return p;
    }
    static Bytes Flags(std::uint8_t seed) {
        return NamedList200({{"SPAIN", Picture10300(Flag(7))}, {"FRANCE", Picture10300(Flag(seed))}});
    }
    explicit FlagArchive(TempDir& dir) : dir(dir) {
        AfsBuilder afs;
        afs.Add("DATA.BIN", Pattern(300)).Add("FLAGS.BIN", Flags(1));
        WriteFile(Path(), afs.Build());
    }
    std::string Path() const { return dir.File("flags.afs"); }
    // Where the flags start: the second sub-file's offset, as "list" prints it.
    std::string Offset() const { return "4096"; }
    TempDir& dir;
};

}  // namespace

TEST(CliMedia, ImportsPicturesBackIntoTheArchive) {
    TempDir dir;
    const TmpdirOverride tmp(dir.Path());
    const FlagArchive flags(dir);
    const CliResult exported = RunCli({"media-export", flags.Path(), "--offset", flags.Offset(), "all", dir.File("out")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(ReadFile(dir.File("out/000_SPAIN.png")).empty(), false);

    // Nothing edited: nothing written.
    const Bytes before = ReadFile(flags.Path());
    const CliResult same = RunCli({"media-import", flags.Path(), "--offset", flags.Offset(), "all", dir.File("out")});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "0 Files Imported!\n2 unchanged.\n");
    EXPECT_EQ(ReadFile(flags.Path()), before);

    // The edited flag, under the plain number the import accepts too, goes in place; the other
    // stays as it was.
    WriteFile(dir.File("new.bin"), FlagArchive::Flags(2));
    ASSERT_EQ(RunCli({"media-export", dir.File("new.bin"), "1", dir.File("edited.png")}).exitCode, 0);
    std::remove(dir.File("out/001_FRANCE.png").c_str());
    WriteFile(dir.File("out/001.png"), ReadFile(dir.File("edited.png")));
    const CliResult all = RunCli({"media-import", flags.Path(), "--offset", flags.Offset(), "all", dir.File("out")});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, "1 Files Imported!\n1 unchanged.\n");
    for (const char* k : {"0", "1"}) {
        ASSERT_EQ(RunCli({"media-export", flags.Path(), "--offset", flags.Offset(), k, dir.File(std::string("now") + k + ".bmp")}).exitCode, 0);
        ASSERT_EQ(RunCli({"media-export", dir.File("new.bin"), k, dir.File(std::string("want") + k + ".bmp")}).exitCode, 0);
        EXPECT_EQ(ReadFile(dir.File(std::string("now") + k + ".bmp")), ReadFile(dir.File(std::string("want") + k + ".bmp"))) << k;
    }
    // Both names for one picture: which was edited cannot be told.
    WriteFile(dir.File("out/001_FRANCE.png"), ReadFile(dir.File("edited.png")));
    EXPECT_EQ(RunCli({"media-import", flags.Path(), "--offset", flags.Offset(), "all", dir.File("out")}).exitCode, 1);
}

TEST(CliMedia, MediaImportRefusesWhatCannotGoInAndChangesNothing) {
    TempDir dir;
    const TmpdirOverride tmp(dir.Path());
    const FlagArchive flags(dir);
    // A picture of noise needs far more room than the flat one it replaces and the slot holds.
    PictureDesc flat = TestPicture(64, 64, 256, false, 0);
    std::fill(flat.image.begin(), flat.image.end(), 0);
    AfsBuilder afs;
    afs.Add("FLAT.BIN", Picture10300(flat));
    WriteFile(dir.File("flat.afs"), afs.Build());
    WriteFile(dir.File("noise.bin"), Picture10300(TestPicture(64, 64, 256, false, 0)));
    ASSERT_EQ(RunCli({"media-export", dir.File("noise.bin"), "0", dir.File("noise.png")}).exitCode, 0);
    ASSERT_EQ(RunCli({"media-export", flags.Path(), "--offset", flags.Offset(), "0", dir.File("flag.png")}).exitCode, 0);
    WriteFile(dir.File("text.png"), Bytes{'h', 'i'});

    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"too large", {"media-import", dir.File("flat.afs"), "--offset", "2048", "0", dir.File("noise.png")}, "Not enough room!\n"},
        {"another size", {"media-import", flags.Path(), "--offset", flags.Offset(), "1", dir.File("noise.png")}, "32 \xC3\x97 16"},
        {"no picture file", {"media-import", flags.Path(), "--offset", flags.Offset(), "1", dir.File("text.png")}, "neither a PNG"},
        {"no such picture", {"media-import", flags.Path(), "--offset", flags.Offset(), "2", dir.File("flag.png")}, "No picture 2"},
        {"no container there", {"media-import", flags.Path(), "--offset", "2048", "0", dir.File("flag.png")}, "not a picture container"},
        {"no sub-file there", {"media-import", flags.Path(), "--offset", "100", "0", dir.File("flag.png")}, "No sub-file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes flagsBefore = ReadFile(flags.Path()), flatBefore = ReadFile(dir.File("flat.afs"));
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(flags.Path()), flagsBefore);
        EXPECT_EQ(ReadFile(dir.File("flat.afs")), flatBefore);
    }
    const CliResult room = RunCli({"media-import", dir.File("flat.afs"), "--offset", "2048", "0", dir.File("noise.png")});
    EXPECT_NE(room.err.find("needs "), std::string::npos) << room.err;
    EXPECT_NE(room.err.find("has room for 2048."), std::string::npos) << room.err;

    // --out takes the new container anywhere, the archive untouched.
    const Bytes archive = ReadFile(dir.File("flat.afs"));
    const CliResult out = RunCli({"media-import", dir.File("flat.afs"), "--offset", "2048", "0", dir.File("noise.png"), "--out", dir.File("new.bin")});
    EXPECT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(ReadFile(dir.File("flat.afs")), archive);
    ASSERT_EQ(RunCli({"media-export", dir.File("new.bin"), "0", dir.File("back.png")}).exitCode, 0);
    EXPECT_EQ(ReadFile(dir.File("back.png")), ReadFile(dir.File("noise.png")));

    // A container file of its own is replaced whole; one inside a file that is no archive only
    // goes to --out.
    WriteFile(dir.File("single.bin"), Picture10300(flat));
    const CliResult plain = RunCli({"media-import", dir.File("single.bin"), "0", dir.File("noise.png")});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(ReadFile(dir.File("single.bin")), ReadFile(dir.File("new.bin")));
    Bytes inside(16, 0);
    const Bytes container = Picture10300(flat);
    inside.insert(inside.end(), container.begin(), container.end());
    WriteFile(dir.File("inside.bin"), inside);
    const CliResult nested = RunCli({"media-import", dir.File("inside.bin"), "--offset", "16", "0", dir.File("noise.png")});
    EXPECT_EQ(nested.exitCode, 1);
    EXPECT_NE(nested.err.find("give --out NEW.BIN"), std::string::npos) << nested.err;
    EXPECT_EQ(ReadFile(dir.File("inside.bin")), inside);
}

TEST(CliMedia, MediaImportWritesInsideADiscImageAsIntoTheArchiveFile) {
    // The same import into the loose archive and into its copy inside an image: the image's
    // extent must then hold exactly the loose archive's bytes, and nothing else of it changes.
    TempDir dir;
    const TmpdirOverride tmp(dir.Path());
    const FlagArchive flags(dir);
    const std::string tree = dir.File("tree") + "/";
    std::filesystem::create_directories(tree);
    ASSERT_TRUE(WriteFile(tree + "AAA.BIN", Pattern(3000, 7)));
    ASSERT_TRUE(WriteFile(tree + "FLAGS.AFS", ReadFile(flags.Path())));
    ASSERT_TRUE(BuildDiscImage(tree, dir.File("GAME.ISO"))) << "xorriso failed";
    WriteFile(dir.File("new.bin"), FlagArchive::Flags(2));
    ASSERT_EQ(RunCli({"media-export", dir.File("new.bin"), "1", dir.File("edited.png")}).exitCode, 0);

    const Bytes image = ReadFile(dir.File("GAME.ISO"));
    const Bytes archive = ReadFile(flags.Path());
    for (const std::string& file : {flags.Path(), dir.File("GAME.ISO") + ":/FLAGS.AFS"}) {
        const CliResult r = RunCli({"media-import", file, "--offset", flags.Offset(), "1", dir.File("edited.png")});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "File Imported!\n");
    }
    const Bytes changed = ReadFile(flags.Path());
    ASSERT_NE(changed, archive);
    const Bytes after = ReadFile(dir.File("GAME.ISO"));
    ASSERT_EQ(after.size(), image.size());
    const auto at = std::search(image.begin(), image.end(), archive.begin(), archive.end()) - image.begin();
    ASSERT_LT(static_cast<std::size_t>(at), image.size());
    EXPECT_TRUE(std::equal(changed.begin(), changed.end(), after.begin() + at));
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + at, after.begin()));
    EXPECT_TRUE(std::equal(image.begin() + at + static_cast<std::ptrdiff_t>(archive.size()), image.end(),
                           after.begin() + at + static_cast<std::ptrdiff_t>(archive.size())));
}
