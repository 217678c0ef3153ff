// Patches of archive files: made from two copies, applied to a third, checked byte for byte; the
// checks before any write (conflicts, changes already made); the order of two patches.
#include <gtest/gtest.h>

#include "patch/patch_apply.h"
#include "platform/folder_search.h"
#include "patch/patch_diff.h"
#include "platform/binary_file.h"
#include "platform/journal.h"
#include "testkit/afs_builder.h"
#include "tests/patch/support/patch_fixtures.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// A nest five archives deep: root { a.bin, N1.AFS { b.bin, N2.AFS { ... N5.AFS { deep.bin,
// deep2.bin } ... } }, c.bin }.
Bytes DeepNest() {
    // Built from the inside out: `level` starts as the content of N5.AFS, and each round wraps it
    // in one more archive. The round with depth 4 makes the content of N4.AFS, and the last one
    // that of N1.AFS, which the root then takes in.
    AfsBuilder level;
    level.Add("deep.bin", Pattern(300, 40)).Add("deep2.bin", Pattern(2000, 41));
    for (int depth = 4; depth >= 1; --depth) {
        AfsBuilder outer;
        // Sizes and patterns differ by depth (101 to 104 bytes), so content that ends up at the
        // wrong level shows in a comparison.
        outer.Add("b" + std::to_string(depth) + ".bin", Pattern(100 + depth, static_cast<std::uint8_t>(depth)))
            .AddArchive("N" + std::to_string(depth + 1) + ".AFS", level);
        level = outer;
    }
    AfsBuilder root;
    root.Add("a.bin", Pattern(5000, 7)).AddArchive("N1.AFS", level).Add("c.bin", Pattern(10, 9));
    return root.Build();
}

// Each 1 steps into the nested archive, which is the second entry at every level, and the last
// number picks the file inside N5.AFS.
constexpr const char* kDeep = "1/1/1/1/1/0";   // deep.bin, inside N5.AFS
constexpr const char* kDeep2 = "1/1/1/1/1/1";  // deep2.bin

// Three files that start out identical: the patch is made from the first two and applied to the
// third. `dir` comes first because the later initialisers need its path.
struct Copies {
    TempDir dir;
    std::string oldPath = dir.File("old.afs"), newPath = dir.File("new.afs"), target = dir.File("target.afs");
    std::string patchPath = dir.File("patch.zip");
    TmpdirOverride tmp{dir.Path()};
    explicit Copies(const Bytes& original) {
        WriteFile(oldPath, original);
        WriteFile(newPath, original);
        WriteFile(target, original);
    }
    // Makes NEW from OLD by the edits and the patch between them.
    PatchManifest Make(const std::vector<SubFileEdit>& edits, const std::string& patch = {}) {
        // The edits go into NEW as it stands, so a second call adds to the first. A test that
        // wants separate patches must restore `newPath` in between.
        EXPECT_TRUE(EditArchive(newPath, edits));
        PatchManifest manifest;
        std::string why;
        EXPECT_TRUE(Said(MakePatch(oldPath, newPath, patch.empty() ? patchPath : patch, manifest), why)) << why;
        return manifest;
    }
    // Applies to `target` and leaves the steps in `plan`, also when the patch is refused, so a
    // test can look at what stood in the way. If the patch cannot be opened, `plan` keeps what it
    // held before.
    bool Apply(PatchPlan& plan, std::string& why, bool force = false, const std::string& patch = {}) {
        PatchReader reader;
        if (!Said(reader.Open(patch.empty() ? patchPath : patch), why)) return false;
        PatchApplyOptions options;
        options.bForce = force;
        return Said(ApplyPatch(reader, target, options, plan), why);
    }
};

// Gives each step as its action and path, such as "grow 0", in the order of the plan.
std::vector<std::string> Actions(const PatchPlan& plan) {
    std::vector<std::string> out;
    for (const PatchStep& s : plan.steps) out.push_back(std::string(PatchActionName(s.action)) + " " + s.change.sPath);
    return out;
}

}  // namespace

// The cases cover contents that stay in their slot, outgrow it or become empty, at the root and
// five archives down. Deep.bin may go from 300 to 1500 bytes within its slot, but 7000 bytes for
// deep2.bin need a larger one.
TEST(PatchArchives, DiffThenApplyOnAThirdCopyGivesNewByteForByte) {
    struct Case {
        const char* what;
        std::vector<SubFileEdit> edits;
        std::vector<std::string> actions;
    };
    const Case cases[] = {
        {"one sub-file, same length", {{"0", Pattern(5000, 99)}}, {"write 0"}},
        {"shorter, in its slot", {{"2", Pattern(3, 98)}}, {"write 2"}},
        {"five deep, in its slot", {{kDeep, Pattern(1500, 97)}}, {"write 1/1/1/1/1/0"}},
        {"five deep, past its slot", {{kDeep2, Pattern(7000, 96)}}, {"grow 1/1/1/1/1/1"}},
        {"two places, one growing",
         {{"0", Pattern(9000, 95)}, {kDeep, Pattern(10, 94)}},
         {"grow 0", "write 1/1/1/1/1/0"}},
        {"emptied", {{"1/0", {}}}, {"write 1/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each case, as both NEW and the target get changed.
        Copies copies(DeepNest());
        const PatchManifest manifest = copies.Make(c.edits);
        // One change for each edit: the archives around a changed sub-file also differ in their
        // bytes, but must not be listed as changes of their own.
        EXPECT_EQ(manifest.changes.size(), c.edits.size());
        PatchPlan plan;
        std::string why;
        ASSERT_TRUE(copies.Apply(plan, why)) << why;
        EXPECT_EQ(Actions(plan), c.actions);
        // The whole files are compared, so the layout and the name blocks must agree as well as
        // the contents.
        EXPECT_EQ(ReadFile(copies.target), ReadFile(copies.newPath));
    }
}

TEST(PatchArchives, AChangedShapeIsRecordedWhole) {
    // A nested archive with one more sub-file is carried as the whole nested archive; the
    // archive itself with one more sub-file as the whole file.
    AfsBuilder inner, inner3;
    inner.Add("x.bin", Pattern(100, 1)).Add("y.bin", Pattern(100, 2));
    inner3.Add("x.bin", Pattern(100, 1)).Add("y.bin", Pattern(100, 2)).Add("z.bin", Pattern(100, 3));
    AfsBuilder before, after, longer;
    before.Add("a.bin", Pattern(10, 5)).AddArchive("IN.AFS", inner, 16384);
    after.Add("a.bin", Pattern(10, 5)).AddArchive("IN.AFS", inner3, 16384);
    longer.Add("a.bin", Pattern(10, 5)).AddArchive("IN.AFS", inner, 16384).Add("b.bin", Pattern(10, 6));
    Copies nested(before.Build());
    // Replaces sub-file 1 as a whole with an archive of three files instead of two.
    ASSERT_TRUE(EditArchive(nested.newPath, {{"1", inner3.Build()}}));
    Copies whole(before.Build());
    // An edit can only replace a sub-file that exists, so the copy with an extra one at the root
    // is written directly.
    WriteFile(whole.newPath, longer.Build());
    // The empty path stands for the archive file itself.
    for (auto [copies, path] : {std::pair{&nested, "1"}, std::pair{&whole, ""}}) {
        SCOPED_TRACE(path);
        PatchManifest manifest;
        std::string why;
        ASSERT_TRUE(Said(MakePatch(copies->oldPath, copies->newPath, copies->patchPath, manifest), why)) << why;
        ASSERT_EQ(manifest.changes.size(), 1u);
        // The change must name the nested archive, "1", and not the added file inside it.
        EXPECT_EQ(manifest.changes[0].sPath, path);
        PatchPlan plan;
        ASSERT_TRUE(copies->Apply(plan, why)) << why;
        EXPECT_EQ(ReadFile(copies->target), ReadFile(copies->newPath));
    }
}

// The first patch makes a sub-file grow, which moves what lies behind it, and the second writes
// deep inside the nest. The second must therefore find its place by archive path, whether or not
// the first has already been applied.
TEST(PatchArchives, TwoPatchesOfDifferentSubFilesGiveOneResultInEitherOrder) {
    Copies copies(DeepNest());
    const std::string p1 = copies.dir.File("p1.zip"), p2 = copies.dir.File("p2.zip");
    const std::string both = copies.dir.File("both.afs");
    WriteFile(both, DeepNest());
    // The reference gets both edits in one go, without any patch.
    ASSERT_TRUE(EditArchive(both, {{"0", Pattern(9000, 50)}, {kDeep, Pattern(40, 51)}}));
    copies.Make({{"0", Pattern(9000, 50)}}, p1);
    // Without this reset, NEW would still hold the first edit and the second patch would carry
    // both changes.
    WriteFile(copies.newPath, DeepNest());
    copies.Make({{kDeep, Pattern(40, 51)}}, p2);
    for (const auto& order : {std::vector<std::string>{p1, p2}, std::vector<std::string>{p2, p1}}) {
        // Each order starts from the original, or the second round would find everything already
        // applied.
        WriteFile(copies.target, DeepNest());
        for (const std::string& p : order) {
            PatchPlan plan;
            std::string why;
            ASSERT_TRUE(copies.Apply(plan, why, false, p)) << why;
        }
        EXPECT_EQ(ReadFile(copies.target), ReadFile(both));
    }
}

TEST(PatchArchives, ConflictsAreRefusedWithNothingWrittenUnlessForced) {
    Copies copies(DeepNest());
    copies.Make({{"0", Pattern(5000, 60)}, {kDeep, Pattern(20, 61)}});
    // The target's own change of one place: the patch's other change must not land either.
    ASSERT_TRUE(EditArchive(copies.target, {{kDeep, Pattern(25, 62)}}));
    const Bytes before = ReadFile(copies.target);
    PatchPlan plan;
    std::string why;
    EXPECT_FALSE(copies.Apply(plan, why));
    EXPECT_NE(why.find("1 of the patch's changes conflict"), std::string::npos) << why;
    // The plan still says "write 0" for the place without a conflict, but the comparison below
    // shows that this write was held back too.
    EXPECT_EQ(Actions(plan), (std::vector<std::string>{"write 0", "conflict 1/1/1/1/1/0"}));
    EXPECT_EQ(ReadFile(copies.target), before);

    ASSERT_TRUE(copies.Apply(plan, why, true)) << why;
    EXPECT_TRUE(plan.steps[1].bForced);
    // Forcing replaces the target's own change, and since nothing else in it differed, the result
    // equals NEW.
    EXPECT_EQ(ReadFile(copies.target), ReadFile(copies.newPath));
}

// Forcing settles which content wins, but it cannot supply a place that does not exist.
TEST(PatchArchives, AMissingPlaceIsRefusedEvenWhenForced) {
    Copies copies(DeepNest());
    copies.Make({{kDeep, Pattern(20, 70)}});
    AfsBuilder flat;
    // N1.AFS is a plain file of 10 bytes here, so the path 1/1/1/1/1/0 cannot be followed beyond
    // its first step.
    flat.Add("a.bin", Pattern(5000, 7)).Add("N1.AFS", Pattern(10, 1));
    WriteFile(copies.target, flat.Build());
    const Bytes before = ReadFile(copies.target);
    PatchPlan plan;
    std::string why;
    EXPECT_FALSE(copies.Apply(plan, why, true));
    EXPECT_EQ(Actions(plan), std::vector<std::string>{"missing 1/1/1/1/1/0"});
    EXPECT_EQ(ReadFile(copies.target), before);
}

TEST(PatchArchives, APatchAppliedTwiceChangesNothingTheSecondTime) {
    Copies copies(DeepNest());
    copies.Make({{"0", Pattern(9000, 80)}, {kDeep, Pattern(20, 81)}});
    PatchPlan plan;
    std::string why;
    ASSERT_TRUE(copies.Apply(plan, why)) << why;
    const Bytes once = ReadFile(copies.target);
    // The second run counts as a success and fills `plan` again, now with nothing to write.
    ASSERT_TRUE(copies.Apply(plan, why)) << why;
    EXPECT_EQ(Actions(plan), (std::vector<std::string>{"skip 0", "skip 1/1/1/1/1/0"}));
    EXPECT_EQ(plan.Writes(), 0);
    EXPECT_EQ(ReadFile(copies.target), once);
}

// Counts the writes of one undisturbed apply, then repeats it with a stop at every possible point.
// After each stop, recovery must bring back a state from which the patch can be applied again.
TEST(PatchArchives, AKillAtAnyWriteLeavesTheArchiveAsItWasOrWhollyPatched) {
    struct Case {
        const char* what;
        std::vector<SubFileEdit> edits;
    };
    // The cases cover a single write, a regeneration, and two separate writes. The last matters
    // most, because a stop between the two could leave only half of the patch.
    const Case cases[] = {
        {"one write in place", {{kDeep, Pattern(1500, 90)}}},
        {"one growth, regenerated beside", {{"0", Pattern(9000, 91)}}},
        {"two writes in place", {{"0", Pattern(4000, 92)}, {kDeep, Pattern(20, 93)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Copies copies(DeepNest());
        copies.Make(c.edits);
        PatchPlan plan;
        std::string why;
        const std::int64_t before = WritesMade();
        ASSERT_TRUE(copies.Apply(plan, why)) << why;
        // The number of stopping points: `k` runs from 0, before any write, to one less than the
        // full count, and each is tried with `torn` off and on.
        const std::int64_t steps = WritesMade() - before;
        const Bytes expected = ReadFile(copies.target);
        ASSERT_EQ(expected, ReadFile(copies.newPath));
        for (std::int64_t k = 0; k < steps; ++k) {
            for (const bool torn : {false, true}) {
                SCOPED_TRACE("killed after change " + std::to_string(k) + (torn ? " (torn)" : ""));
                WriteFile(copies.target, DeepNest());
                // Set after the target is restored, so the limit falls on the apply alone.
                StopWritingAfter(k, torn);
                // The result is ignored, as the run is meant to be cut short. What counts is the
                // state of the files afterwards.
                copies.Apply(plan, why);
                // Lifts the limit, since recovery has to write too.
                StopWritingAfter(-1);
                EXPECT_NE(RecoverUnfinishedChange(copies.target).result, JournalRecovery::Result::LeftAlone);
                // One apply is one change: the archive as it was or the whole patch applied,
                // whatever the count of writes, and nothing of the journal left beside it.
                const Bytes after = ReadFile(copies.target);
                // Compared with the two permitted states as whole files, so a mixture of old and
                // new content fails even if it can be opened.
                EXPECT_TRUE(after == DeepNest() || after == expected);
                for (const std::string& name : ListFolder(copies.dir.Path()))
                    EXPECT_EQ(name.find(".afsvantrel-journal"), std::string::npos) << name;
                // The plan finds nothing conflicting, and applying again gives the new copy.
                PatchReader reader;
                ASSERT_TRUE(Said(reader.Open(copies.patchPath), why)) << why;
                // Planned with default options, so without forcing: a place left half written
                // would match neither the old nor the new content and show up as a conflict.
                ASSERT_TRUE(Said(PlanPatch(reader, copies.target, {}, plan), why)) << why;
                EXPECT_EQ(plan.Count(PatchStep::Action::Conflict) + plan.Count(PatchStep::Action::Missing), 0);
                ASSERT_TRUE(copies.Apply(plan, why)) << why;
                EXPECT_EQ(ReadFile(copies.target), expected);
            }
        }
    }
}
