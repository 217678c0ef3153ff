// afsvantrel resolve, media and media-export, run as scripts run them.
#include <gtest/gtest.h>

#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "testkit/container_builder.h"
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
    } alls[] = {{{}, "all", "all/001.png", "p.png"}, {{"--bmp"}, "all-bmp", "all-bmp/001.bmp", "p.bmp"}};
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
