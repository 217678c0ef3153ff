// The editor window: loading a game folder (lists, flags, tree, first team), the tab modes and
// page-filled marks, the tree's lazy expansion and collapse, saving into the game's files, the
// question about unsaved edits, the caches swept, and every page laid out within its frame.
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>

#include "archive/archive_path.h"
#include "gamedata/gui/editor_helpers.h"
#include "media/picture_import.h"
#include "media/gui/bitmap_draw.h"
#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/temp_folder.h"
#include "platform/whole_file.h"
#include "testkit/killed_writes.h"
#include "tests/gamedata/gui/editor_fixture.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"

namespace vantrel::testkit {
namespace {

QStringList Tabs(const QTabBar* bar) {
    QStringList tabs;
    for (int i = 0; i < bar->count(); ++i) tabs << bar->tabText(i);
    return tabs;
}

const QStringList kTeamTabs{"Team Info", "Squad", "Formation", "Uniform"};
const QStringList kPlayerTabs{"Player Info", "Appearance", "Montage Face", "Abilities", "Special Skills"};

std::vector<std::string> CacheFiles() {
    std::vector<std::string> found;
    for (const char* base : {"WE7E_FLAG.TMP", "WE7E_BOOT.TMP", "WE7E_FACE.TMP"})
        for (const std::string& name : MatchingNames(GetTempFolder(), std::string(base) + "*")) found.push_back(name);
    return found;
}

TEST_F(EditorTest, TheWindowBeforeAnyLoad) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zuzudaz Azarev 7 Ezidav - ") + VersionCaption());
    EXPECT_EQ(Action(*w, "MnuFileLoad")->text(), QStringLiteral("&Load Data..."));
    EXPECT_EQ(Action(*w, "MnuFileLoad")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(Action(*w, "MnuFileSave")->text(), QStringLiteral("&Save Data"));
    EXPECT_EQ(Action(*w, "MnuFileSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(Action(*w, "MnuFileBar2")->isSeparator());
    EXPECT_EQ(Action(*w, "MnuFileExit")->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(Tree(*w, "tvwDBType")->topLevelItemCount(), 0);
    EXPECT_EQ(TabStrip(*w)->count(), 0);
    EXPECT_EQ(w->TabMode(), 0);
    // Saving without data does nothing and says nothing.
    EXPECT_FALSE(w->SaveData());
    EXPECT_TRUE(ui.messages.empty());
    // The design size, the menu bar included; the tree on the left over the whole height.
    EXPECT_EQ(w->size(), QSize(787, 532));
    EXPECT_EQ(Tree(*w, "tvwDBType")->width(), 201);
    EXPECT_EQ(Tree(*w, "tvwDBType")->geometry().bottom(), NameFrame(*w)->geometry().bottom());
    EXPECT_EQ(NameFrame(*w)->x(), Tree(*w, "tvwDBType")->geometry().right() + 1 + 5);
}

TEST_F(EditorTest, LoadingFillsListsTreeAndFlagsAndSelectsTheFirstTeam) {
    const GameFiles& files = GameFolders::Get().Files(1);
    ASSERT_TRUE(Load(1));
    EXPECT_EQ(ui.folderTitles, QStringList{"Choose folder which contain Fileover.afs, SLPM_623.56"});
    EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts().join(QLatin1Char('|')).toStdString();

    ASSERT_EQ(List(*w, "cbInfo", 0)->count(), 173);
    ASSERT_EQ(List(*w, "cbSquad")->count(), 133);
    for (int t : {0, 64, 65, 132, 172}) EXPECT_EQ(List(*w, "cbInfo", 0)->itemText(t), Text(files.Teams[t].FullName)) << t;
    EXPECT_EQ(List(*w, "cbSquad")->itemText(132), List(*w, "cbInfo", 0)->itemText(132));
    EXPECT_EQ(List(*w, "cbAppr", 3)->count(), 200);
    EXPECT_EQ(List(*w, "cbAppr", 20)->count(), 7);
    EXPECT_EQ(List(*w, "cbAppr", 20)->itemText(6), QStringLiteral("7"));

    ASSERT_EQ(Tree(*w, "tvwDBType")->topLevelItemCount(), 133);
    EXPECT_EQ(Team(5)->text(0), QStringLiteral("5. ") + Text(files.Teams[5].FullName));
    ASSERT_EQ(Team(5)->childCount(), 1);
    EXPECT_EQ(Team(5)->child(0)->text(0), QStringLiteral("DUMMY"));
    // 173 flags, image t + 1 for team t, on every team node.
    ASSERT_EQ(w->Flags().size(), 174);
    EXPECT_FALSE(w->Flags()[173].isNull());
    EXPECT_FALSE(Team(132)->icon(0).isNull());

    // The first team is selected, its name is the frame's caption and the team tabs show.
    EXPECT_EQ(Tree(*w, "tvwDBType")->currentItem(), Team(0));
    EXPECT_EQ(NameFrame(*w)->title(), Text(files.Teams[0].FullName));
    EXPECT_EQ(w->TabMode(), 1);
    EXPECT_EQ(Tabs(TabStrip(*w)), kTeamTabs);
    EXPECT_TRUE(Frame(*w, "fmeTeam", 0)->isVisible());
    EXPECT_TRUE(w->PageFilled(0));
    EXPECT_FALSE(w->PageFilled(1));
    EXPECT_EQ(Box(*w, "txtTeamInfo", 0)->text(), Text(files.Teams[0].FullName));
    // The face archive and the voices were found where the edition keeps them.
    EXPECT_GT(w->Archives().faces.m_nCount, 0);
    EXPECT_GT(w->Archives().voices.m_nCount, 0);
    EXPECT_FALSE(w->Sources().skinPalettes.path.empty());
    EXPECT_FALSE(w->Sources().bootsPack.path.empty());
}

TEST_F(EditorTest, FailedOrCancelledLoadsKeepWhatIsShown) {
    // Cancelled before anything was loaded: still nothing.
    Action(*w, "MnuFileLoad")->trigger();
    EXPECT_FALSE(w->DataLoaded());
    EXPECT_EQ(Tree(*w, "tvwDBType")->topLevelItemCount(), 0);

    ASSERT_TRUE(Load(0));
    // Cancelled after a load: the data stays loaded and saving possible.
    Action(*w, "MnuFileLoad")->trigger();
    EXPECT_TRUE(w->DataLoaded());

    // A folder without the game: the data set's message, the old tree stays, saving is off.
    QTemporaryDir empty;
    EXPECT_FALSE(Load(empty.path().toStdString()));
    EXPECT_EQ(ui.MessageTexts(), QStringList{"SLPM_623.56 (SLES_519.12, PES3.exe) not found!"});
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(ui.messages[0].title, AppTitle());
    EXPECT_EQ(Tree(*w, "tvwDBType")->topLevelItemCount(), 133);
    EXPECT_FALSE(w->SaveData());
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(EditorTest, WithoutADataArchiveThereAreNoFlagsVoicesOrMessages) {
    GameFolderOptions options;
    options.WithDataArchive = false;
    QTemporaryDir root;
    const std::string folder = root.path().toStdString() + "/bare/";
    ASSERT_TRUE(WriteGameFolder(folder, BuildGameFiles(0, options)));
    ASSERT_TRUE(Load(1));  // flags from the folder before are not kept
    ASSERT_FALSE(w->Flags().isEmpty());
    ASSERT_TRUE(Load(folder));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(w->Flags().isEmpty());
    EXPECT_TRUE(Team(0)->icon(0).isNull());
    EXPECT_EQ(w->Archives().voices.m_nCount, 0);
    EXPECT_TRUE(w->Sources().bootsPack.path.empty());
    ClickPlayer(0, 0);
    EXPECT_TRUE(Team(0)->child(0)->icon(0).isNull());
    Box(*w, "txtInfo", 4)->setFocus();
    QTest::keyClick(Box(*w, "txtInfo", 4), Qt::Key_Down);
    EXPECT_EQ(Box(*w, "txtInfo", 5)->text(), QString());
    Button(*w, "cmdInfo", 0)->click();  // nothing to play, nothing said
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(EditorTest, AnIdBeyondThePlayersIsShownEmptyAndNeverReachesTheTables) {
    ASSERT_TRUE(Load(1));
    const int beyond = w->GameData().Layout().PlayerCount + 1;
    w->Teams().SetTeamPlayerID(4, 0, static_cast<std::int16_t>(beyond));
    const Bytes executable(w->GameData().ExecutableImage().begin(), w->GameData().ExecutableImage().end());
    const Bytes database(w->GameData().PlayerDataImage().begin(), w->GameData().PlayerDataImage().end());
    ClickPlayer(4, 0);
    EXPECT_EQ(Box(*w, "txtInfo", 0)->text(), QString::number(beyond));
    EXPECT_EQ(Box(*w, "txtInfo", 1)->text(), QString());
    TypeAndLeave(Box(*w, "txtInfo", 1), QStringLiteral("NOBODY"));
    TypeAndLeave(Box(*w, "txtInfo", 2), QStringLiteral("NOBODY"));
    TypeAndLeave(Box(*w, "txtInfo", 3), QStringLiteral("30"));
    ChooseTab(3);
    TypeAndLeave(Box(*w, "txtAbbi", 0), QStringLiteral("90"));
    ClickPlayer(4, 1);
    w->Player().Save();
    EXPECT_TRUE(std::ranges::equal(w->GameData().ExecutableImage(), executable));
    EXPECT_TRUE(std::ranges::equal(w->GameData().PlayerDataImage(), database));
}

TEST_F(EditorTest, TabModesFollowTheSelectedNode) {
    ASSERT_TRUE(Load(1));
    // Another team keeps the chosen team tab and fills it anew.
    ChooseTab(1);
    EXPECT_TRUE(Frame(*w, "fmeTeam", 1)->isVisible());
    EXPECT_TRUE(w->PageFilled(1));
    ClickTeam(7);
    EXPECT_EQ(TabStrip(*w)->currentIndex(), 1);
    EXPECT_TRUE(w->PageFilled(1));
    EXPECT_FALSE(w->PageFilled(0));
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItemCount(), 23);
    ClickTeam(70);
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItemCount(), 40);

    // A player after a team: the player tabs, "Player Info" first; the face over two pages.
    ClickPlayer(70, 2);
    EXPECT_EQ(w->TabMode(), 2);
    EXPECT_EQ(Tabs(TabStrip(*w)), kPlayerTabs);
    EXPECT_EQ(TabStrip(*w)->currentIndex(), 0);
    EXPECT_TRUE(Frame(*w, "fmePlayer", 0)->isVisible());
    EXPECT_FALSE(Picture(*w, "picFace")->isVisible());
    for (int tab : {1, 2}) {
        ChooseTab(tab);
        EXPECT_TRUE(Frame(*w, "fmePlayer", static_cast<std::size_t>(tab))->isVisible());
        EXPECT_TRUE(Picture(*w, "picFace")->isVisible());
    }
    ChooseTab(3);
    EXPECT_FALSE(Picture(*w, "picFace")->isVisible());
    // Another player keeps the chosen player tab.
    ClickPlayer(70, 3);
    EXPECT_EQ(TabStrip(*w)->currentIndex(), 3);
    EXPECT_TRUE(Frame(*w, "fmePlayer", 3)->isVisible());

    // Back to a team: the team tabs again, from the first.
    ClickTeam(3);
    EXPECT_EQ(Tabs(TabStrip(*w)), kTeamTabs);
    EXPECT_EQ(TabStrip(*w)->currentIndex(), 0);
    // "Uniform" is an empty page.
    ChooseTab(3);
    EXPECT_TRUE(Frame(*w, "fmeTeam", 3)->isVisible());
    EXPECT_TRUE(Frame(*w, "fmeTeam", 3)->children().isEmpty());
    for (std::size_t k = 0; k < 5; ++k) EXPECT_FALSE(Frame(*w, "fmePlayer", k)->isVisible());
}

TEST_F(EditorTest, ExpandingListsTheSquadWithFlagsAndKeepsTheEditedPlayer) {
    const GameFiles& files = GameFolders::Get().Files(1);
    ASSERT_TRUE(Load(1));
    ClickPlayer(0, 0);
    const int edited = w->Player().ID();
    // Team 80's squad, listed while a player of team 0 is selected.
    Team(80)->setExpanded(true);
    ASSERT_EQ(Team(80)->childCount(), 40);
    EXPECT_EQ(Team(80)->data(0, Qt::UserRole + 1).toInt(), 1);
    clsWE7GameData fresh;
    ASSERT_TRUE(fresh.LoadGameData(GameFolders::Get().Folder(1)));
    for (int s : {0, 17, 39}) {
        const std::int16_t id = fresh.TeamData().GetTeamPlayerID(80, s);
        EXPECT_EQ(Team(80)->child(s)->text(0), Text(fresh.GetPlayerFullName(id))) << s;
        fresh.PlayerData().Init(id);
        EXPECT_EQ(Team(80)->child(s)->icon(0).cacheKey(), w->Flags()[fresh.PlayerData().GetNationality() + 1].cacheKey());
    }
    // The pages still edit the selected player.
    EXPECT_EQ(w->Player().ID(), edited);
    TypeAndLeave(Box(*w, "txtInfo", 3), QStringLiteral("33"));
    EXPECT_EQ(w->Player().ID(), edited);
    EXPECT_EQ(w->Player().GetAge(), 33);
    // Expanding again lists nothing twice.
    Team(80)->setExpanded(false);
    Team(80)->setExpanded(true);
    EXPECT_EQ(Team(80)->childCount(), 40);
    (void)files;
}

TEST_F(EditorTest, MovingThroughTheTreeWithKeysShowsEachNode) {
    ASSERT_TRUE(Load(1));
    Tree(*w, "tvwDBType")->setFocus();
    QTest::keyClick(Tree(*w, "tvwDBType"), Qt::Key_Down);
    EXPECT_EQ(Tree(*w, "tvwDBType")->currentItem(), Team(1));
    EXPECT_EQ(NameFrame(*w)->title(), List(*w, "cbInfo", 0)->itemText(1));
    QTest::keyClick(Tree(*w, "tvwDBType"), Qt::Key_Right);  // expands
    QTest::keyClick(Tree(*w, "tvwDBType"), Qt::Key_Down);
    EXPECT_EQ(Tree(*w, "tvwDBType")->currentItem(), Team(1)->child(0));
    EXPECT_EQ(w->TabMode(), 2);
    EXPECT_EQ(Box(*w, "txtInfo", 1)->text(), Team(1)->child(0)->text(0));
}

TEST_F(EditorTest, AfterALoadTheArrowKeysMoveInTheTree) {
    ASSERT_TRUE(Load(1));
    ASSERT_EQ(QApplication::focusWidget(), Tree(*w, "tvwDBType"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(Tree(*w, "tvwDBType")->currentItem(), Team(1));
    EXPECT_EQ(TabStrip(*w)->currentIndex(), 0);
    // So after loading again with the focus on the pages.
    ClickPlayer(2, 0);
    TabStrip(*w)->setFocus();
    ASSERT_TRUE(Load(1));
    EXPECT_EQ(QApplication::focusWidget(), Tree(*w, "tvwDBType"));
}

TEST_F(EditorTest, EscapeClosesWhatIsOpenInsideTheWindowNeverTheWindow) {
    ASSERT_TRUE(Load(1));
    ClickPlayer(3, 0);
    TypeAndLeave(Box(*w, "txtInfo", 3), QStringLiteral("40"));  // an unsaved edit
    ChooseTab(1);
    QComboBox* list = List(*w, "cbAppr", 4);
    for (QWidget* where : {static_cast<QWidget*>(Tree(*w, "tvwDBType")), static_cast<QWidget*>(Box(*w, "txtAppr", 0)),
                           static_cast<QWidget*>(list)}) {
        where->setFocus();
        QTest::keyClick(where, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible()) << where->objectName().toStdString();
    }
    // An open drop-down takes the first Escape; the second reaches the window, which stays.
    list->setFocus();
    list->showPopup();
    ASSERT_TRUE(list->view()->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Escape);
    EXPECT_FALSE(list->view()->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ui.questions.isEmpty());
}

TEST_F(EditorTest, CollapsingTheSelectedPlayersTeamSelectsTheTeam) {
    ASSERT_TRUE(Load(1));
    ClickPlayer(4, 1);
    Team(4)->setExpanded(false);
    EXPECT_EQ(Tree(*w, "tvwDBType")->currentItem(), Team(4));
    EXPECT_EQ(w->TabMode(), 1);
    EXPECT_TRUE(Frame(*w, "fmeTeam", 0)->isVisible());
}

TEST_F(EditorTest, LoadingAnotherFolderRebuildsEverything) {
    ASSERT_TRUE(Load(1));
    ClickPlayer(2, 0);
    ASSERT_TRUE(Load(0));
    const GameFiles& files = GameFolders::Get().Files(0);
    EXPECT_EQ(Tree(*w, "tvwDBType")->currentItem(), Team(0));
    EXPECT_EQ(w->TabMode(), 1);
    EXPECT_EQ(NameFrame(*w)->title(), Text(files.Teams[0].FullName));
    EXPECT_EQ(Team(2)->childCount(), 1);  // not listed yet
    EXPECT_EQ(List(*w, "cbAppr", 3)->count(), 199);
    EXPECT_EQ(List(*w, "cbAppr", 20)->count(), 9);
    EXPECT_EQ(List(*w, "cbInfo", 0)->itemText(10), Text(files.Teams[10].FullName));
    EXPECT_EQ(w->Flags().size(), 174);
}

TEST_F(EditorTest, EditsReachTheGameFilesOnSaveAndNowhereElse) {
    const std::string folder = GameFolders::Get().FreshCopy(2, "save_pc");
    ASSERT_TRUE(Load(folder));
    ClickPlayer(66, 5);
    const std::int16_t id = w->Player().ID();
    TypeAndLeave(Box(*w, "txtAbbi", 4), QStringLiteral("77"));        // Top Speed
    ChooseTab(1);
    Choose(List(*w, "cbAppr", 14), 1);                                  // Cap: Yes
    ClickTeam(66);
    ChooseTab(1);
    Button(*w, "cmdSquad", 1)->click();                                   // Remove: slot 0 is selected
    // The Team Info page is shown first, so that the name box is there to type into.
    ChooseTab(0);
    TypeAndLeave(Box(*w, "txtTeamInfo", 1), QStringLiteral("xyz"));    // Short Team Name

    // Nothing on disk yet.
    const auto before = OnDisk(folder);
    EXPECT_NE(before->TeamData().GetTeamShortName(66), "XYZ");

    ASSERT_TRUE(w->SaveData());
    EXPECT_EQ(ui.MessageTexts(), QStringList{"Saved!"});
    EXPECT_EQ(ui.messages.back().icon, MsgIcon::Information);

    const auto after = OnDisk(folder);
    after->PlayerData().Init(id);
    EXPECT_EQ(after->PlayerData().GetTopSpeed(), 77);
    EXPECT_EQ(after->PlayerData().GetCap(), 1);
    EXPECT_EQ(after->TeamData().GetTeamPlayerID(66, 0), 0);
    EXPECT_EQ(after->TeamData().GetTeamShortName(66), "XYZ");
    // Saved: closing asks nothing.
    w->close();
    EXPECT_TRUE(ui.questions.isEmpty());
}

// An unfinished save found at the load is undone and told once; a save refused because a game
// file changed since the load offers to load again, and loading again drops the edits.
TEST_F(EditorTest, AnUnfinishedSaveIsUndoneAndAChangedFileOffersToLoadAgain) {
    const std::string folder = GameFolders::Get().FreshCopy(0, "journal_jp");
    const GameFiles& files = GameFolders::Get().Files(0);
    ASSERT_TRUE(KillBeforeTheFlush(
        [&] {
            clsWE7GameData data;
            if (!data.LoadGameData(folder)) return false;
            data.ExecutableImage()[data.Layout().KickersAt] ^= 1;
            return data.SaveGameData().Ok();
        },
        [&] { WriteGameFolder(folder, files); }));
    ASSERT_TRUE(Load(folder));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("An unfinished change to "))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ReadFile(folder + files.ExecutableName), files.Executable);

    // Another program changes the executable while the editor holds an edit.
    ClickTeam(3);
    TypeAndLeave(Box(*w, "txtTeamInfo", 1), QStringLiteral("abc"));
    {
        BinaryFile exe(folder + files.ExecutableName, BinaryFile::Mode::Write);
        const std::uint8_t x = 0x42;
        ASSERT_TRUE(exe.WriteAt(exe.Length() - 1, &x, 1));
    }
    const Bytes changed = ReadFile(folder + files.ExecutableName);
    ui.questionAnswers.push_back(true);
    EXPECT_FALSE(w->SaveData());
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions[0].startsWith(QStringLiteral("Can't write to file.\n") + QString::fromStdString(folder) +
                                           QStringLiteral("SLPM_623.56 has changed since it was loaded")))
        << ui.questions[0].toStdString();
    EXPECT_TRUE(ui.questions[0].endsWith(QString::fromLatin1(kLoadAgainQuestion)));
    EXPECT_EQ(ReadFile(folder + files.ExecutableName), changed);
    // Loaded again: the other program's byte is there, the edit is gone, and saving works.
    EXPECT_NE(w->Teams().GetTeamShortName(3), "ABC");
    EXPECT_TRUE(w->SaveData());
    EXPECT_EQ(ReadFile(folder + files.ExecutableName), changed);
}

TEST_F(EditorTest, SavingCommitsTheEditStillInTheFocusedBox) {
    const std::string folder = GameFolders::Get().FreshCopy(0, "save_pending");
    ASSERT_TRUE(Load(folder));
    ClickPlayer(1, 0);
    const std::int16_t id = w->Player().ID();
    ChooseTab(3);
    Box(*w, "txtAbbi", 0)->setFocus();
    Box(*w, "txtAbbi", 0)->selectAll();
    QTest::keyClicks(Box(*w, "txtAbbi", 0), QStringLiteral("120"));
    ASSERT_TRUE(w->SaveData());  // the focus is still in the box
    EXPECT_EQ(Box(*w, "txtAbbi", 0)->text(), QStringLiteral("99"));
    const auto after = OnDisk(folder);
    after->PlayerData().Init(id);
    EXPECT_EQ(after->PlayerData().GetOffense(), 99);
}

TEST_F(EditorTest, UnsavedEditsAreAskedAboutOnceBeforeTheyWouldBeLost) {
    const std::string folder = GameFolders::Get().FreshCopy(1, "unsaved");
    ASSERT_TRUE(Load(folder));
    // Nothing changed: no question.
    ASSERT_TRUE(Load(folder));
    EXPECT_TRUE(ui.questions.isEmpty());

    ClickPlayer(3, 0);
    TypeAndLeave(Box(*w, "txtInfo", 3), QStringLiteral("40"));
    // Cancel: the load does not happen and the edit stays.
    ui.yesNoCancelAnswers.push_back(Answer::Cancel);
    ui.folderAnswers.push_back(QString::fromStdString(folder));
    Action(*w, "MnuFileLoad")->trigger();
    EXPECT_EQ(ui.questions, QStringList{"Save changes to the game data?"});
    EXPECT_EQ(w->TabMode(), 2);
    EXPECT_EQ(w->Player().GetAge(), 40);
    // Cancel on closing keeps the window open.
    ui.yesNoCancelAnswers.push_back(Answer::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    // Yes saves, then closes.
    const std::int16_t id = w->Player().ID();
    ui.yesNoCancelAnswers.push_back(Answer::Yes);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ui.questions.size(), 3);
    const auto after = OnDisk(folder);
    after->PlayerData().Init(id);
    EXPECT_EQ(after->PlayerData().GetAge(), 40);
}

TEST_F(EditorTest, NoLeavesTheFilesAsTheyWere) {
    const std::string folder = GameFolders::Get().FreshCopy(1, "dropped");
    ASSERT_TRUE(Load(folder));
    ClickTeam(9);
    TypeAndLeave(Box(*w, "txtTeamInfo", 1), QStringLiteral("QQ"));
    ui.yesNoCancelAnswers.push_back(Answer::No);
    ASSERT_TRUE(Load(folder));
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_NE(Box(*w, "txtTeamInfo", 1)->text(), QStringLiteral("QQ"));
    const auto after = OnDisk(folder);
    EXPECT_NE(after->TeamData().GetTeamShortName(9), "QQ");
}

TEST_F(EditorTest, ClosingSweepsTheCaches) {
    ASSERT_TRUE(Load(1));
    ClickPlayer(0, 0);
    // Files the previews would have cached.
    for (const char* base : {"WE7E_FACE.TMP12", "WE7E_BOOT.TMP0"})
        ASSERT_TRUE(WriteWholeFile(GetTempFolder() + base, Bytes{1, 2, 3}));
    EXPECT_FALSE(CacheFiles().empty());
    w->close();
    EXPECT_TRUE(CacheFiles().empty());
}

// Every control of a page lies inside it, and no two controls of one parent overlap.
void ExpectLaidOut(QWidget* page, const std::string& what) {
    const QList<QWidget*> children = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : children) {
        if (c->isHidden() || c->isWindow()) continue;
        EXPECT_TRUE(page->rect().contains(c->geometry())) << what << ": " << c->objectName().toStdString();
        for (QWidget* d : children) {
            if (c < d && !d->isHidden() && !d->isWindow()) {
                EXPECT_FALSE(c->geometry().intersects(d->geometry()))
                    << what << ": " << c->objectName().toStdString() << " / " << d->objectName().toStdString();
            }
        }
        if (qobject_cast<QGroupBox*>(c) != nullptr) ExpectLaidOut(c, what + "/" + c->objectName().toStdString());
    }
}

TEST_F(EditorTest, EveryPageIsLaidOutWithinItsFrame) {
    ASSERT_TRUE(Load(1));
    for (std::size_t k = 0; k < 2; ++k) {
        ChooseTab(static_cast<int>(k));
        ExpectLaidOut(Frame(*w, "fmeTeam", k), "team page " + std::to_string(k));
    }
    ClickPlayer(10, 0);
    for (std::size_t k = 0; k < 5; ++k) {
        ChooseTab(static_cast<int>(k));
        ExpectLaidOut(Frame(*w, "fmePlayer", k), "player page " + std::to_string(k));
        // The face preview lies on the page, clear of its controls.
        if (k == 1 || k == 2) {
            const QRect face(Frame(*w, "fmePlayer", k)->mapFrom(Picture(*w, "picFace")->parentWidget(), Picture(*w, "picFace")->pos()), Picture(*w, "picFace")->size());
            EXPECT_TRUE(Frame(*w, "fmePlayer", k)->rect().contains(face));
            for (QWidget* c : Frame(*w, "fmePlayer", k)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_FALSE(c->geometry().intersects(face)) << c->objectName().toStdString();
        }
    }
    // The pages lie inside the tab strip's panel, below its tabs.
    EXPECT_TRUE(Frame(*w, "tabPane")->geometry().contains(Frame(*w, "fmePlayer", 0)->geometry()));
    EXPECT_LE(TabStrip(*w)->geometry().bottom(), Frame(*w, "fmePlayer", 0)->y());
}

}  // namespace
}  // namespace vantrel::testkit

namespace vantrel::testkit {

TEST_F(EditorTest, AFlagChangedInTheDataArchiveIsShownAnewOnComingBack) {
    // The flag of team 0 is imported anew while the editor is open, as the command line would:
    // coming back to the window shows the new flag, and with nothing changed nothing is rebuilt.
    const std::string folder = GameFolders::Get().FreshCopy(0, "changed-flag");
    ASSERT_TRUE(Load(folder));
    const auto image = [](const QIcon& icon) { return icon.pixmap(icon.availableSizes().value(0)).toImage(); };
    const QImage before = image(w->Flags()[1]);
    ASSERT_FALSE(before.isNull());

    const auto data = OnDisk(folder);
    const FileExtent& extent = data->DataArchiveExtent();
    const std::int64_t at = ResolveArchivePath(extent.sFile, extent.lOffset, data->Layout().FlagsPath);
    clsArchiveList list;
    ASSERT_TRUE(list.Open(extent.sFile));
    std::int32_t k = 0, i = 0;
    ASSERT_TRUE(FindSubFileAt(list, at, k, i));
    Bytes flags, made;
    ASSERT_TRUE(ReadSubFile(list, k, i, flags));
    InputPicture flag;
    ASSERT_TRUE(CurrentPicture(flags, 0, flag));
    for (std::uint8_t& index : flag.indices) index = static_cast<std::uint8_t>((index + 1) % flag.PaletteEntries());
    std::vector<std::int32_t> changed;
    std::string error;
    ASSERT_TRUE(ReplacePictures(flags, {{0, flag}}, false, made, changed, error)) << error;
    ASSERT_TRUE(Succeeded(ImportSubFileContent(list, k, i, made, {})));

    const qint64 shown = w->Flags()[1].cacheKey();
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(w.get(), &activation);
    EXPECT_NE(image(w->Flags()[1]), before);
    EXPECT_EQ(Team(0)->icon(0).cacheKey(), w->Flags()[1].cacheKey());
    EXPECT_NE(w->Flags()[1].cacheKey(), shown);
    const qint64 rebuilt = w->Flags()[1].cacheKey();
    QApplication::sendEvent(w.get(), &activation);
    EXPECT_EQ(w->Flags()[1].cacheKey(), rebuilt);
}

}  // namespace vantrel::testkit
