// Putting a grown archive back into the game's disc image from the command line: iso-replace
// with a file of any length and regenerate --in-place, read back through the image as the loose
// archive reads, every other file of the image where it was, and refusals that write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive/disc_image.h"
#include "archive/disc_image_replace.h"
#include "platform/binary_file.h"
#include "platform/journal.h"
#include "testkit/afs_builder.h"
#include "testkit/disc_image_builder.h"
#include "testkit/disc_image_tools.h"
#include "testkit/udf_reader.h"
#include "tests/cli/support/run_cli.h"
#include "workbench/archive_list.h"
#include "workbench/regenerate_in_image.h"
#include "workbench/reserved_space.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

// AAA.BIN, DATA_E.AFS { a.bin, b.bin, SUB.AFS { in.bin } } and ZZZ.BIN in an image (Joliet and
// Rock Ridge names; with a UDF bridge, as DVD images have, when asked), with the archive's folder.
struct ImageFixture {
    TempDir dir;
    std::string image = dir.File("GAME.ISO");
    std::string inImage = image + ":/DATA_E.AFS";
    std::string tree = dir.File("tree") + "/";
    explicit ImageFixture(bool bUdf = false) {
        AfsBuilder inner;
        inner.Add("in.bin", Pattern(10, 3));
        AfsBuilder root;
        root.Add("a.bin", Pattern(100, 1)).Add("b.bin", Pattern(200, 2)).AddArchive("SUB.AFS", inner);
        fs::create_directories(tree);
        EXPECT_TRUE(WriteFile(tree + "AAA.BIN", Pattern(3000, 7)));
        EXPECT_TRUE(WriteFile(tree + "DATA_E.AFS", root.Build()));
        EXPECT_TRUE(WriteFile(tree + "ZZZ.BIN", Pattern(5000, 8)));
        if (bUdf)
            EXPECT_TRUE(BuildDiscImageWith(ImageMaker::Genisoimage, tree, image, {true, true}, {"-udf"})) << "genisoimage failed";
        else
            EXPECT_TRUE(BuildDiscImage(tree, image, {true, true})) << "xorriso failed";
    }
    std::vector<DiscImageFile> Files() const {
        DiscImage listed;
        const Outcome opened = OpenDiscImage(image, listed);
        EXPECT_TRUE(opened) << opened.Reason();
        return listed.files;
    }
};

// Every file but DATA_E.AFS keeps its extent and bytes.
void ExpectOthersKept(const ImageFixture& f, const std::vector<DiscImageFile>& before) {
    const auto after = f.Files();
    ASSERT_EQ(after.size(), before.size());
    const Bytes image = ReadFile(f.image);
    for (std::size_t n = 0; n < after.size(); ++n) {
        if (after[n].sPath == "/DATA_E.AFS") continue;
        EXPECT_EQ(after[n].lOffset, before[n].lOffset) << after[n].sPath;
        EXPECT_EQ(Bytes(image.begin() + after[n].lOffset, image.begin() + after[n].lOffset + after[n].lSize),
                  ReadFile(f.tree + after[n].sPath.substr(1)))
            << after[n].sPath;
    }
}

TEST(CliDiscImageReplace, AGrownArchiveGoesIntoTheImageAndListsAsTheLooseOne) {
    ImageFixture f;
    const auto before = f.Files();
    AfsBuilder grown;
    grown.Add("a.bin", Pattern(100, 1)).Add("b.bin", Pattern(90000, 5)).Add("c.bin", Pattern(7, 6));
    const std::string loose = f.dir.File("NEW.AFS");
    ASSERT_TRUE(WriteFile(loose, grown.Build()));
    const CliResult r = RunCli({"iso-replace", f.image, "data_e.afs", loose});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::int64_t lOldImage = static_cast<std::int64_t>(ReadFile(f.image).size()) - (fs::file_size(loose) + 2047) / 2048 * 2048;
    EXPECT_EQ(r.out, "path\tsize\toffset\n/DATA_E.AFS\t" + std::to_string(fs::file_size(loose)) + "\t" + std::to_string(lOldImage) +
                         "\nmoved\n");
    ExpectOthersKept(f, before);
    const CliResult a = RunCli({"list", loose}), b = RunCli({"list", f.inImage});
    EXPECT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(b.out, a.out);
    // A shorter file goes back into the same sectors.
    const CliResult back = RunCli({"iso-replace", f.image, "/DATA_E.AFS", f.tree + "DATA_E.AFS"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_NE(back.out.find("\t" + std::to_string(lOldImage) + "\nin place\n"), std::string::npos) << back.out;
}

TEST(CliDiscImageReplace, RegenerateInPlaceEqualsRegeneratingToAFileAndReplacing) {
    ImageFixture f;
    const auto before = f.Files();
    const CliResult toFile = RunCli({"regenerate", f.inImage, f.dir.File("out.afs"), "--space", "1=50000"});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    const CliResult r = RunCli({"regenerate", f.inImage, "--in-place", "--space", "1=50000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, toFile.out.size()), toFile.out);
    EXPECT_NE(r.out.find("/DATA_E.AFS\t" + std::to_string(fs::file_size(f.dir.File("out.afs"))) + "\t"), std::string::npos) << r.out;
    EXPECT_EQ(RunCli({"list", f.inImage}).out, RunCli({"list", f.dir.File("out.afs")}).out);
    ExpectOthersKept(f, before);
    // Nothing is left beside the image.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f.dir.File(""))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"GAME.ISO", "out.afs", "tree"}));
}

// On a DVD image with a UDF bridge the regenerated archive is found through either file
// system: the UDF side reads the same bytes at the same sector.
TEST(CliDiscImageReplace, RegenerateInPlaceOnAnImageWithAUdfBridge) {
    ImageFixture f(true);
    const auto before = f.Files();
    ASSERT_EQ(RunCli({"regenerate", f.inImage, f.dir.File("out.afs"), "--space", "1=50000"}).exitCode, 0);
    const CliResult r = RunCli({"regenerate", f.inImage, "--in-place", "--space", "1=50000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\nmoved\n"), std::string::npos) << r.out;
    EXPECT_EQ(RunCli({"list", f.inImage}).out, RunCli({"list", f.dir.File("out.afs")}).out);
    ExpectOthersKept(f, before);
    const auto udf = ReadWithLibudf(f.image);
    const auto moved = std::find_if(udf.begin(), udf.end(), [](const auto& e) { return e.first.sPath == "/DATA_E.AFS"; });
    ASSERT_NE(moved, udf.end());
    EXPECT_EQ(moved->second, ReadFile(f.dir.File("out.afs")));
    for (const auto& file : f.Files())
        if (file.sPath == "/DATA_E.AFS") EXPECT_EQ(moved->first.lSector * 2048, file.lOffset);
}

// A regeneration into the image stopped at any of its writes, as a kill stops it, leaves beside
// the image nothing that the next regeneration into it does not clear away.
TEST(CliDiscImageReplace, WhatAKilledRegenerationLeftIsClearedByTheNext) {
    ImageFixture f;
    const Bytes before = ReadFile(f.image);
    DiscImageFile archive;
    for (const auto& file : f.Files())
        if (file.sPath == "/DATA_E.AFS") archive = file;
    ASSERT_GT(archive.lSize, 0);
    for (std::int64_t kill = 0; kill < 40; ++kill) {
        clsArchiveList list;
        ASSERT_TRUE(list.OpenAt(f.image, archive.lOffset, archive.lOffset + archive.lSize, "/DATA_E.AFS"));
        ChangeNewFileSpace(list, 0, 1, 51200);
        StopWritingAfter(kill);
        const bool done = RegenerateIntoImage(list, {}, {}).regen.Ok() && !WritingStopped();
        StopWritingAfter(-1);
        RecoverUnfinishedChange(f.image);
        ASSERT_TRUE(WriteFile(f.image, before));
        if (done) break;
    }
    const CliResult r = RunCli({"regenerate", f.inImage, "--in-place", "--space", "1=51200"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f.dir.File(""))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"GAME.ISO", "tree"}));
}

// A replacement killed part-way leaves its journal beside the image; the next iso-replace puts
// the image back first, says so, and then replaces the file.
TEST(CliDiscImageReplace, AKilledReplacementIsPutBackBeforeTheNext) {
    ImageFixture f;
    const Bytes before = ReadFile(f.image);
    ASSERT_TRUE(WriteFile(f.dir.File("new.bin"), Pattern(90000, 4)));
    DiscImageReplacePlan plan;
    for (std::int64_t kill = 0; !fs::exists(JournalPathFor(f.image)) && kill < 50; ++kill) {
        ASSERT_TRUE(WriteFile(f.image, before));
        StopWritingAfter(kill, true);
        ReplaceDiscImageFile(f.image, "/ZZZ.BIN", f.dir.File("new.bin"), {}, plan);
        StopWritingAfter(-1);
    }
    ASSERT_TRUE(fs::exists(JournalPathFor(f.image)));
    const CliResult r = RunCli({"iso-replace", f.image, "/AAA.BIN", f.dir.File("new.bin")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.err.empty());  // the put-back is told
    EXPECT_FALSE(fs::exists(JournalPathFor(f.image)));
    // ZZZ.BIN is as it was before the killed replacement, AAA.BIN the new file.
    const Bytes after = ReadFile(f.image);
    for (const auto& file : f.Files()) {
        const Bytes bytes(after.begin() + file.lOffset, after.begin() + file.lOffset + file.lSize);
        EXPECT_EQ(bytes, file.sPath == "/AAA.BIN" ? Pattern(90000, 4) : ReadFile(f.tree + file.sPath.substr(1))) << file.sPath;
    }
}

TEST(CliDiscImageReplace, WrongUseAndRefusedImagesChangeNothing) {
    ImageFixture f;
    ASSERT_TRUE(WriteFile(f.dir.File("new.bin"), Pattern(10, 1)));
    const Bytes image = ReadFile(f.image);
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* errPart;
    } cases[] = {
        {{"iso-replace", f.image, "/DATA_E.AFS"}, 2, "usage"},
        {{"iso-replace", f.image, "/NONE.BIN", f.dir.File("new.bin")}, 1, "holds no file /NONE.BIN"},
        {{"iso-replace", f.image, "/AAA.BIN", f.image}, 1, "disc image itself"},
        {{"iso-replace", f.dir.File("new.bin"), "/AAA.BIN", f.tree + "AAA.BIN"}, 1, "no ISO 9660"},
        {{"regenerate", f.tree + "DATA_E.AFS", "--in-place"}, 2, "inside a disc image"},
        {{"regenerate", f.inImage, "--in-place", f.dir.File("x.afs")}, 2, "usage"},
        {{"regenerate", f.inImage, f.dir.File("x.afs"), "--beyond-dvd"}, 2, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(f.image), image);
    }
    EXPECT_FALSE(fs::exists(f.dir.File("x.afs")));
}

}  // namespace
