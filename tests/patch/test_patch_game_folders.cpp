// Patches of game folders: the changed fields of players and teams, by id and field name, each
// with its old value, carried to a third copy of each edition through one save of its data set;
// and the changed sub-files of the folder's archives, by file and archive path. One apply is one
// change of every file it touches.
#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/game_data.h"
#include "patch/game_fields.h"
#include "patch/patch_apply.h"
#include "patch/patch_diff.h"
#include "platform/binary_file.h"
#include "testkit/afs_builder.h"
#include "testkit/game_folder.h"
#include "testkit/temp_folder.h"
#include "workbench/archive_list.h"
#include "tests/patch/support/patch_fixtures.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

struct Field {
    const char* table;
    std::int32_t id;
    const char* field;
    const char* value;
};

// A mod of every kind of field: a name, numbers, a squad slot, a shirt and a kicker.
const Field kMod[] = {
    {"player", 1, "FullName", "NEWNAME"}, {"player", 7, "TopSpeed", "99"}, {"player", 7, "ShootPower", "98"},
    {"team", 3, "name", "NEWTEAM"},       {"team", 3, "slot.2", "12"},      {"team", 70, "shirt.0", "77"},
    {"team", 70, "kicker.1", "4"},
};

bool Change(const std::string& folder, const std::vector<Field>& fields) {
    clsWE7GameData data;
    if (!data.LoadGameData(folder)) return false;
    for (const Field& f : fields) {
        if (const std::string why = GameFieldProblem(data, f.table, f.id, f.field, f.value); !why.empty()) return ADD_FAILURE() << why, false;
        SetGameField(data, f.table, f.id, f.field, f.value);
    }
    data.PublishRecords();
    return data.SaveGameData().Ok();
}

// Every file below the folder, by path, with its bytes; hidden names (what a killed writer
// leaves beside a file, removed by the next write of it) aside.
std::map<std::string, Bytes> Files(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
            files[std::filesystem::relative(e.path(), folder).string()] = ReadFile(e.path().string());
    return files;
}

// A mod of an archive: a plain sub-file of the top rewritten in its slot, and a sub-file of the
// first nested archive grown past its slot (the nest regenerated).
std::vector<SubFileEdit> ArchiveMod(const std::string& path) {
    clsArchiveList list;
    std::vector<SubFileEdit> edits;
    if (!list.Open(path)) return ADD_FAILURE() << path, edits;
    const clsAfsFile& top = list.Archive(0);
    for (std::int32_t i = 0; i < top.m_nCount && edits.empty(); ++i)
        if (list.ChildArchiveOf(0, i) < 0 && top.GetFileSpace(i) >= 16)
            edits.push_back({std::to_string(i), Pattern(static_cast<std::size_t>(std::min<std::int64_t>(top.GetFileSpace(i), 700)), 60)});
    for (std::int32_t i = 0; i < top.m_nCount && edits.size() < 2; ++i)
        if (const std::int32_t k = list.ChildArchiveOf(0, i); k >= 0 && list.Archive(k).m_nCount > 0)
            edits.push_back({std::to_string(i) + "/0", Pattern(static_cast<std::size_t>(list.Archive(k).GetFileSpace(0) + 5000), 61)});
    EXPECT_EQ(edits.size(), 2u) << path;
    return edits;
}

struct Folders {
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    std::string oldPath = dir.File("old"), newPath = dir.File("new"), target = dir.File("target"), patchPath = dir.File("p.zip");
    explicit Folders(std::int32_t edition, const GameFolderOptions& options = {}) {
        const GameFiles files = BuildGameFiles(edition, options);
        for (const std::string& f : {oldPath, newPath, target}) EXPECT_TRUE(WriteGameFolder(f, files));
    }
    // Puts `bytes` into each copy as the file `name` of the folder.
    void AddToEach(const std::string& name, const Bytes& bytes) {
        for (const std::string& f : {oldPath, newPath, target}) {
            std::filesystem::create_directories(std::filesystem::path(f + "/" + name).parent_path());
            WriteFile(f + "/" + name, bytes);
        }
    }
    bool Apply(PatchPlan& plan, std::string& why, bool force = false) {
        PatchReader reader;
        PatchApplyOptions options;
        options.bForce = force;
        return Said(reader.Open(patchPath), why) && Said(ApplyPatch(reader, target, options, plan), why);
    }
};

}  // namespace

TEST(PatchGameFolders, DiffThenApplyOnAThirdCopyGivesNewByteForByteInEveryEdition) {
    for (std::int32_t edition = 0; edition <= 2; ++edition) {
        SCOPED_TRACE("edition " + std::to_string(edition));
        Folders folders(edition);
        ASSERT_TRUE(Change(folders.newPath, std::vector<Field>(std::begin(kMod), std::end(kMod))));
        // The data archive's pictures changed too: one sub-file in its slot, one grown.
        const std::string dataArchive = BuildGameFiles(edition).DataArchiveName;
        const std::vector<SubFileEdit> mod = ArchiveMod(folders.newPath + "/" + dataArchive);
        ASSERT_TRUE(EditArchive(folders.newPath + "/" + dataArchive, mod));
        PatchManifest manifest;
        std::string why;
        ASSERT_TRUE(Said(MakePatch(folders.oldPath, folders.newPath, folders.patchPath, manifest), why)) << why;
        EXPECT_EQ(manifest.nEdition, edition);
        // Named by the file in the folder, then the nest path: the over archive's tables are
        // fields, never sub-files.
        ASSERT_EQ(manifest.changes.size(), mod.size());
        for (std::size_t n = 0; n < mod.size(); ++n) {
            EXPECT_EQ(manifest.changes[n].sFile, "/" + dataArchive);
            EXPECT_EQ(manifest.changes[n].sPath, mod[n].path);
        }
        ASSERT_EQ(manifest.fields.size(), std::size(kMod));
        for (std::size_t n = 0; n < manifest.fields.size(); ++n) {
            EXPECT_EQ(manifest.fields[n].Where(), std::string(kMod[n].table) + " " + std::to_string(kMod[n].id) + " " + kMod[n].field);
            EXPECT_EQ(manifest.fields[n].sNew, kMod[n].value);
            EXPECT_NE(manifest.fields[n].sOld, kMod[n].value);
        }
        PatchPlan plan;
        ASSERT_TRUE(folders.Apply(plan, why)) << why;
        EXPECT_EQ(plan.Writes(), static_cast<int>(std::size(kMod) + mod.size()));
        EXPECT_EQ(plan.Count(PatchStep::Action::Grow), 1);
        EXPECT_EQ(Files(folders.target), Files(folders.newPath));
        // Nothing of the change is left beside the files, hidden or not.
        for (const auto& e : std::filesystem::recursive_directory_iterator(folders.target))
            EXPECT_EQ(e.path().string().find("afsvantrel"), std::string::npos) << e.path();

        // A second time, everything is there already: nothing written.
        const auto once = Files(folders.target);
        ASSERT_TRUE(folders.Apply(plan, why)) << why;
        EXPECT_EQ(plan.Writes(), 0);
        EXPECT_EQ(plan.Count(PatchStep::Action::Skip), static_cast<int>(std::size(kMod) + mod.size()));
        EXPECT_EQ(Files(folders.target), once);
    }
}

TEST(PatchGameFolders, AConflictingFieldOrAnotherEditionIsRefusedWithNothingWritten) {
    Folders folders(1);
    ASSERT_TRUE(Change(folders.newPath, {{"player", 7, "TopSpeed", "99"}, {"team", 3, "slot.2", "12"}}));
    PatchManifest manifest;
    std::string why;
    ASSERT_TRUE(Said(MakePatch(folders.oldPath, folders.newPath, folders.patchPath, manifest), why)) << why;
    // Another mod of the target changed one of the fields, and one the patch does not touch.
    ASSERT_TRUE(Change(folders.target, {{"player", 7, "TopSpeed", "50"}, {"player", 8, "TopSpeed", "51"}}));
    const auto before = Files(folders.target);
    PatchPlan plan;
    EXPECT_FALSE(folders.Apply(plan, why));
    EXPECT_NE(why.find("1 of the patch's changes conflict"), std::string::npos) << why;
    ASSERT_EQ(plan.steps.size(), 2u);
    EXPECT_EQ(plan.steps[0].action, PatchStep::Action::Conflict);
    EXPECT_NE(plan.steps[0].sWhy.find("player 7 TopSpeed is 50"), std::string::npos) << plan.steps[0].sWhy;
    EXPECT_EQ(Files(folders.target), before);

    ASSERT_TRUE(folders.Apply(plan, why, true)) << why;
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folders.target));
    std::string value;
    for (const auto& [id, speed] : {std::pair{7, "99"}, std::pair{8, "51"}}) {
        ASSERT_TRUE(GetGameField(data, "player", id, "TopSpeed", value));
        EXPECT_EQ(value, speed);
    }

    Folders other(2);
    const auto pc = Files(other.target);
    PatchReader reader;
    ASSERT_TRUE(Said(reader.Open(folders.patchPath), why));
    EXPECT_FALSE(Said(ApplyPatch(reader, other.target, {}, plan), why));
    EXPECT_NE(why.find("edition 1"), std::string::npos) << why;
    EXPECT_EQ(Files(other.target), pc);
    EXPECT_FALSE(Said(MakePatch(folders.oldPath, other.oldPath, folders.dir.File("x.zip"), manifest), why));
    EXPECT_NE(why.find("different editions"), std::string::npos) << why;
}

TEST(PatchGameFolders, AKillAtAnyWriteLeavesEveryFileAsItWasOrTheWholePatchApplied) {
    // Four files: the executable and the over archive (one save), an archive changed in place
    // and one regenerated beside itself and renamed over it.
    Folders folders(1, NoDataArchive());
    AfsBuilder inner;
    inner.Add("x.bin", Pattern(1000, 70)).Add("y.bin", Pattern(3000, 71));
    AfsBuilder a, b;
    a.Add("a0.bin", Pattern(2048, 72)).Add("a1.bin", Pattern(500, 73));
    b.Add("b0.bin", Pattern(100, 74)).AddArchive("IN.AFS", inner).Add("b2.bin", Pattern(40, 75));
    folders.AddToEach("dat/A.AFS", a.Build());
    folders.AddToEach("B.AFS", b.Build());
    ASSERT_TRUE(Change(folders.newPath, {{"player", 7, "TopSpeed", "99"}, {"team", 3, "name", "NEWTEAM"}}));
    ASSERT_TRUE(EditArchive(folders.newPath + "/dat/A.AFS", {{"1", Pattern(600, 76)}}));
    ASSERT_TRUE(EditArchive(folders.newPath + "/B.AFS", {{"1/1", Pattern(9000, 77)}}));
    PatchManifest manifest;
    std::string why;
    ASSERT_TRUE(Said(MakePatch(folders.oldPath, folders.newPath, folders.patchPath, manifest), why)) << why;
    ASSERT_EQ(manifest.changes.size(), 2u);
    const auto olds = Files(folders.target), news = Files(folders.newPath);
    const auto reset = [&] {
        std::filesystem::remove_all(folders.target);
        for (const auto& [name, bytes] : olds) {
            std::filesystem::create_directories(std::filesystem::path(folders.target + "/" + name).parent_path());
            WriteFile(folders.target + "/" + name, bytes);
        }
        ASSERT_EQ(Files(folders.target), olds);
    };

    PatchPlan plan;
    const std::int64_t before = WritesMade();
    ASSERT_TRUE(folders.Apply(plan, why)) << why;
    const std::int64_t steps = WritesMade() - before;
    ASSERT_EQ(Files(folders.target), news);
    int wholeOld = 0, wholeNew = 0;
    for (std::int64_t k = 0; k < steps; ++k) {
        for (const bool torn : {false, true}) {
            SCOPED_TRACE("killed after change " + std::to_string(k) + (torn ? " (torn)" : ""));
            reset();
            StopWritingAfter(k, torn);
            folders.Apply(plan, why);
            StopWritingAfter(-1);
            // Opened again (the plan opens every file of the patch, putting back what a kill
            // left first): every file as it was, or the whole patch there.
            PatchReader reader;
            ASSERT_TRUE(Said(reader.Open(folders.patchPath), why)) << why;
            ASSERT_TRUE(Said(PlanPatch(reader, folders.target, {}, plan), why)) << why;
            EXPECT_EQ(plan.sNotice.find("not applied"), std::string::npos) << plan.sNotice;
            const auto after = Files(folders.target);
            const bool isOld = after == olds, isNew = after == news;
            EXPECT_TRUE(isOld || isNew);
            wholeOld += isOld;
            wholeNew += isNew;
            for (const auto& [name, bytes] : after) EXPECT_EQ(name.find("afsvantrel"), std::string::npos) << name;
            ASSERT_TRUE(folders.Apply(plan, why)) << why;
            EXPECT_EQ(Files(folders.target), news);
        }
    }
    // The kills fell before and after the moment the change is made.
    EXPECT_GT(wholeOld, 0);
    EXPECT_GT(wholeNew, 0);
}

// A hand-made patch of a game folder's bytes: the over archive's bytes (its tables are fields,
// a patch of them would undo another mod's) and an archive reached through a link (out of the
// folder) are places no apply writes, forced or not; nothing anywhere changes.
TEST(PatchGameFolders, TheDataSetsOwnFilesAndPlacesThroughALinkAreRefused) {
    Folders folders(1, NoDataArchive());
    TempDir outside;
    const Bytes elsewhere = AfsBuilder().Add("a.bin", Pattern(100, 1)).Build();
    WriteFile(outside.File("A.AFS"), elsewhere);
    std::error_code noLink;
    std::filesystem::create_directory_symlink(outside.Path(), folders.target + "/lnk", noLink);
    const std::string overName = BuildGameFiles(1, NoDataArchive()).OverArchiveName;
    const struct {
        const char* what;
        std::string file;
        const char* reason;
    } cases[] = {
        {"the over archive", "/" + overName, "changed by a patch through its fields only"},
        {"an archive through a link", "/lnk/A.AFS", "is a link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A system that makes no symbolic links (wine, or Windows without the right to make
        // them) cannot have an archive reached through one.
        if (noLink && c.file.rfind("/lnk/", 0) == 0) continue;
        PatchManifest m;
        m.kind = PatchKind::GameFolder;
        m.nEdition = 1;
        PatchChange change;
        change.sFile = c.file;
        change.sPath = "0";
        change.sName = "a.bin";
        change.lOldSize = change.lNewSize = change.lNewSpace = 100;
        change.sEntry = "data/000000";
        m.changes.push_back(change);
        ASSERT_TRUE(WriteZip(folders.patchPath, {{"manifest.json", FormatPatchManifest(m)}, {"data/000000", std::string(100, 'x')}}));
        const auto before = Files(folders.target);
        for (const bool force : {false, true}) {
            PatchPlan plan;
            std::string why;
            EXPECT_FALSE(folders.Apply(plan, why, force));
            EXPECT_NE(why.find("1 of the patch's places are not in"), std::string::npos) << why;
            ASSERT_EQ(plan.steps.size(), 1u);
            EXPECT_EQ(plan.steps[0].action, PatchStep::Action::Missing);
            EXPECT_NE(plan.steps[0].sWhy.find(c.reason), std::string::npos) << plan.steps[0].sWhy;
            EXPECT_EQ(Files(folders.target), before);
            EXPECT_EQ(ReadFile(outside.File("A.AFS")), elsewhere);
        }
    }
}
