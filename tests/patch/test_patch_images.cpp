// Patches of disc images: files of the image and the archives inside them, carried from one copy
// of the image to a third, through the image's own growth when an archive no longer fits.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/disc_image_replace.h"
#include "patch/patch_apply.h"
#include "patch/patch_diff.h"
#include "testkit/afs_builder.h"
#include "testkit/disc_image_builder.h"
#include "tests/patch/support/patch_fixtures.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// An image of DATA_E.AFS (a nest three deep), MOVIE/OVER.AFS and NOTE.TXT.
struct Images {
    // Declared first because the members below build on it: tmp and each path take their value
    // from dir during initialisation, and destruction runs in reverse, so the override ends before
    // the folder object does.
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    std::string oldPath = dir.File("OLD.ISO"), newPath = dir.File("NEW.ISO"), target = dir.File("TARGET.ISO");
    std::string patchPath = dir.File("patch.zip");
    // The image's bytes before any edit, kept so that a test can set the target back without
    // building the image again.
    Bytes original;
    Images() {
        const std::string tree = dir.File("tree") + "/";
        std::filesystem::create_directories(tree + "MOVIE");
        // Entries are numbered from 0 at each level, and the tests' paths follow those numbers:
        // 1/1/0 is entry 1 of DATA_E.AFS (MID.AFS), entry 1 of that (IN.AFS), entry 0 of that
        // (i0.bin).
        AfsBuilder inner, middle, data;
        inner.Add("i0.bin", Pattern(500, 1)).Add("i1.bin", Pattern(2500, 2));
        middle.Add("m0.bin", Pattern(50, 3)).AddArchive("IN.AFS", inner);
        data.Add("d0.bin", Pattern(4000, 4)).AddArchive("MID.AFS", middle).Add("d2.bin", Pattern(10, 5));
        WriteFile(tree + "DATA_E.AFS", data.Build());
        WriteFile(tree + "MOVIE/OVER.AFS", AfsBuilder().Add("o.bin", Pattern(300, 6)).Add("p.bin", Pattern(40, 7)).Build());
        WriteFile(tree + "NOTE.TXT", Pattern(50, 8));
        // EXPECT, since gtest's ASSERT macros return from the function and cannot be used in a
        // constructor. A failed build is therefore recorded and the constructor runs on.
        EXPECT_TRUE(BuildDiscImage(tree, oldPath)) << "xorriso failed";
        original = ReadFile(oldPath);
        // Copies of the bytes, not further builds, so the three images start out identical and
        // differ only by what a test edits.
        WriteFile(newPath, original);
        WriteFile(target, original);
    }
    // The new contents pass through a file beside the images, because the replacement is given a
    // path and not bytes.
    bool ReplaceNote(const std::string& image, const Bytes& bytes) {
        const std::string note = dir.File("note.new");
        WriteFile(note, bytes);
        DiscImageReplacePlan plan;
        return ReplaceDiscImageFile(image, "/NOTE.TXT", note, {}, plan).Ok();
    }
    // Opens the patch afresh on each call, so a test can apply it repeatedly. If opening fails,
    // the && leaves the target alone and why tells of the opening.
    bool Apply(PatchPlan& plan, std::string& why) {
        PatchReader reader;
        return Said(reader.Open(patchPath), why) && Said(ApplyPatch(reader, target, {}, plan), why);
    }
};

// One line per step, in plan order, so a comparison checks the action, the place and the sequence
// together.
std::vector<std::string> Actions(const PatchPlan& plan) {
    std::vector<std::string> out;
    for (const PatchStep& s : plan.steps) out.push_back(std::string(PatchActionName(s.action)) + " " + s.change.Where());
    return out;
}

}  // namespace

TEST(PatchImages, DiffThenApplyOnAThirdCopyGivesNewByteForByte) {
    struct Case {
        const char* what;
        std::vector<SubFileEdit> data;  // edits of /DATA_E.AFS
        Bytes note;                     // the new NOTE.TXT, when not empty
        std::vector<std::string> actions;
    };
    // Growing a sub-file does not by itself make a "grow": i0.bin goes from 500 to 700 bytes and
    // is still a "write", while i1.bin goes from 2500 to 9000 and needs one. A file of the image
    // is a "replace" whether longer (50 to 5000) or shorter (50 to 20).
    const Case cases[] = {
        {"a sub-file in its slot", {{"1/1/0", Pattern(700, 20)}}, {}, {"write /DATA_E.AFS:1/1/0 (i0.bin)"}},
        {"a sub-file past its slot: the archive grows and moves",
         {{"1/1/1", Pattern(9000, 21)}},
         {},
         {"grow /DATA_E.AFS:1/1/1 (i1.bin)"}},
        {"a file of the image, longer", {}, Pattern(5000, 22), {"replace /NOTE.TXT"}},
        {"both kinds at once",
         {{"0", Pattern(4000, 23)}, {"2", Pattern(9000, 24)}},
         Pattern(20, 25),
         {"write /DATA_E.AFS:0 (d0.bin)", "grow /DATA_E.AFS:2 (d2.bin)", "replace /NOTE.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh images for each case, so no edit or patch carries over from the one before.
        Images images;
        if (!c.data.empty()) {
            ASSERT_TRUE(EditArchive(images.newPath + ":/DATA_E.AFS", c.data));
        }
        if (!c.note.empty()) {
            ASSERT_TRUE(images.ReplaceNote(images.newPath, c.note));
        }
        PatchManifest manifest;
        std::string why;
        ASSERT_TRUE(Said(MakePatch(images.oldPath, images.newPath, images.patchPath, manifest), why)) << why;
        EXPECT_EQ(manifest.kind, PatchKind::DiscImage);
        PatchPlan plan;
        ASSERT_TRUE(images.Apply(plan, why)) << why;
        EXPECT_EQ(Actions(plan), c.actions);
        // Whole images are compared, not just the edited files, so where the grown archive and the
        // replaced file end up must match as well.
        EXPECT_EQ(ReadFile(images.target), ReadFile(images.newPath));
        // Applied again, nothing changes.
        const Bytes once = ReadFile(images.target);
        ASSERT_TRUE(images.Apply(plan, why)) << why;
        // The same plan object is passed again, so this count must describe the second run alone.
        EXPECT_EQ(plan.Writes(), 0);
        EXPECT_EQ(ReadFile(images.target), once);
    }
}

TEST(PatchImages, AnotherModOfTheTargetStaysUnlessBothChangeOnePlace) {
    Images images;
    // The patch holds this one change, i0.bin from 500 to 700 bytes; the rest of the test turns on
    // whether the target differs there or elsewhere.
    ASSERT_TRUE(EditArchive(images.newPath + ":/DATA_E.AFS", {{"1/1/0", Pattern(700, 30)}}));
    PatchManifest manifest;
    std::string why;
    ASSERT_TRUE(Said(MakePatch(images.oldPath, images.newPath, images.patchPath, manifest), why)) << why;

    // The target carries a mod of its own elsewhere: the patch goes on top of it.
    ASSERT_TRUE(images.ReplaceNote(images.target, Pattern(60, 31)));
    // Entry 1 is p.bin, cut from 40 bytes to 30 in an archive the patch does not touch.
    ASSERT_TRUE(EditArchive(images.target + ":/MOVIE/OVER.AFS", {{"1", Pattern(30, 32)}}));
    PatchPlan plan;
    ASSERT_TRUE(images.Apply(plan, why)) << why;
    PatchReader reader;
    ASSERT_TRUE(Said(reader.Open(images.patchPath), why));
    // Planned again without applying: a "skip" as the only step shows that the change is already
    // in the target.
    ASSERT_TRUE(Said(PlanPatch(reader, images.target, {}, plan), why));
    EXPECT_EQ(Actions(plan), std::vector<std::string>{"skip /DATA_E.AFS:1/1/0 (i0.bin)"});

    // A mod of the same sub-file is a conflict: refused, the image untouched.
    WriteFile(images.target, images.original);
    // These 800 bytes match neither the old i0.bin nor the patch's new one, so the target has
    // neither state the patch knows.
    ASSERT_TRUE(EditArchive(images.target + ":/DATA_E.AFS", {{"1/1/0", Pattern(800, 33)}}));
    const Bytes before = ReadFile(images.target);
    EXPECT_FALSE(images.Apply(plan, why));
    // The plan is filled in even when the patch is refused, which lets a caller name the place in
    // conflict.
    EXPECT_EQ(Actions(plan), std::vector<std::string>{"conflict /DATA_E.AFS:1/1/0 (i0.bin)"});
    EXPECT_EQ(ReadFile(images.target), before);
}

TEST(PatchImages, ImagesOfOtherFilesAndKindsAreNotCompared) {
    Images images;
    const std::string tree = images.dir.File("other") + "/";
    std::filesystem::create_directories(tree);
    // The same 50 bytes as the NOTE.TXT in Images, so the two images differ in which files they
    // hold and not in the contents of the one they share.
    WriteFile(tree + "NOTE.TXT", Pattern(50, 8));
    const std::string other = images.dir.File("OTHER.ISO");
    ASSERT_TRUE(BuildDiscImage(tree, other));
    const std::string archive = images.dir.File("a.afs");
    WriteFile(archive, AfsBuilder().Add("a.bin", Pattern(10)).Build());
    PatchManifest manifest;
    std::string why;
    EXPECT_FALSE(Said(MakePatch(images.oldPath, other, images.patchPath, manifest), why));
    EXPECT_NE(why.find("do not hold the same files"), std::string::npos) << why;
    EXPECT_FALSE(Said(MakePatch(images.oldPath, archive, images.patchPath, manifest), why));
    EXPECT_NE(why.find("disc image and the other not"), std::string::npos) << why;
    // Has to come before the next MakePatch, which does write to this path. Neither refused
    // comparison may leave a patch behind.
    EXPECT_FALSE(std::filesystem::exists(images.patchPath));

    // An image's patch is not applied to an archive.
    ASSERT_TRUE(Said(MakePatch(images.oldPath, images.newPath, images.patchPath, manifest), why)) << why;
    PatchReader reader;
    ASSERT_TRUE(Said(reader.Open(images.patchPath), why));
    PatchPlan plan;
    EXPECT_FALSE(Said(ApplyPatch(reader, archive, {}, plan), why));
    EXPECT_NE(why.find("is for a disc image"), std::string::npos) << why;
}
