// Patches of game folders: the changed fields of players and teams, by id and field name, each
// with its old value, carried to a third copy of each edition through one save of its data set.
#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/game_data.h"
#include "patch/game_fields.h"
#include "patch/patch_apply.h"
#include "patch/patch_diff.h"
#include "testkit/game_folder.h"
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

// Every file below the folder, by path, with its bytes.
std::map<std::string, Bytes> Files(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[std::filesystem::relative(e.path(), folder).string()] = ReadFile(e.path().string());
    return files;
}

struct Folders {
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    std::string oldPath = dir.File("old"), newPath = dir.File("new"), target = dir.File("target"), patchPath = dir.File("p.zip");
    explicit Folders(std::int32_t edition) {
        const GameFiles files = BuildGameFiles(edition);
        for (const std::string& f : {oldPath, newPath, target}) EXPECT_TRUE(WriteGameFolder(f, files));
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
        PatchManifest manifest;
        std::string why;
        ASSERT_TRUE(Said(MakePatch(folders.oldPath, folders.newPath, folders.patchPath, manifest), why)) << why;
        EXPECT_EQ(manifest.nEdition, edition);
        ASSERT_EQ(manifest.fields.size(), std::size(kMod));
        for (std::size_t n = 0; n < manifest.fields.size(); ++n) {
            EXPECT_EQ(manifest.fields[n].Where(), std::string(kMod[n].table) + " " + std::to_string(kMod[n].id) + " " + kMod[n].field);
            EXPECT_EQ(manifest.fields[n].sNew, kMod[n].value);
            EXPECT_NE(manifest.fields[n].sOld, kMod[n].value);
        }
        PatchPlan plan;
        ASSERT_TRUE(folders.Apply(plan, why)) << why;
        EXPECT_EQ(plan.Writes(), static_cast<int>(std::size(kMod)));
        EXPECT_EQ(Files(folders.target), Files(folders.newPath));

        // A second time, everything is there already: nothing written.
        const auto once = Files(folders.target);
        ASSERT_TRUE(folders.Apply(plan, why)) << why;
        EXPECT_EQ(plan.Writes(), 0);
        EXPECT_EQ(plan.Count(PatchStep::Action::Skip), static_cast<int>(std::size(kMod)));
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
