// The team pages: names and kicker boxes on "Team Info", the squad lists, buttons and shirt
// numbers on "Squad", and the kicker pop-up of the tree.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

#include "gamedata/gui/editor_helpers.h"
#include "gamedata/squad_csv.h"
#include "tests/gamedata/gui/editor_fixture.h"
#include "tests/support/outcome_assert.h"

namespace vantrel::testkit {
namespace {

class TeamPagesTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(Load(1));
    }
    clsWE7TeamData& Teams() { return w->Teams(); }
    QString Name(int t, int s) { return w->PlayerName(Teams().GetTeamPlayerID(t, s)); }
    // Shows team t's Squad page with row s of the left list selected.
    void SquadOf(int t, int s) {
        ClickTeam(t);
        ChooseTab(1);
        Tree(*w, "lvwSquad", 0)->setCurrentItem(Tree(*w, "lvwSquad", 0)->topLevelItem(s));
    }
    int SelectedLeftRow() { return Tree(*w, "lvwSquad", 0)->indexOfTopLevelItem(Tree(*w, "lvwSquad", 0)->currentItem()); }
    // Chooses team t in the right list's team list, then (s ≥ 0) its row s.
    void ChooseOther(int t, int s = -1) {
        List(*w, "cbSquad")->setCurrentIndex(t);
        emit List(*w, "cbSquad")->activated(t);
        if (s >= 0) Tree(*w, "lvwSquad", 1)->setCurrentItem(Tree(*w, "lvwSquad", 1)->topLevelItem(s));
    }
};

TEST_F(TeamPagesTest, TeamInfoShowsNamesAndKickersOfKickerTeamsOnly) {
    ClickTeam(10);
    EXPECT_EQ(Box(*w, "txtTeamInfo", 0)->text(), QString::fromStdString(Teams().GetTeamFullName(10)));
    EXPECT_EQ(Box(*w, "txtTeamInfo", 1)->text(), QString::fromStdString(Teams().GetTeamShortName(10)));
    for (int r = 0; r < 6; ++r) {
        const auto box = static_cast<std::size_t>(3 + r);
        EXPECT_EQ(Label(*w, "lblTeamInfo", box)->text(), QString::fromLatin1(kKickerRoleNames[static_cast<std::size_t>(r)]));
        EXPECT_EQ(w->KickerSlot(box), Teams().GetTeamKickers(10, r));
        EXPECT_EQ(Box(*w, "txtTeamInfo", box)->text(), Name(10, Teams().GetTeamKickers(10, r)));
        EXPECT_TRUE(Box(*w, "txtTeamInfo", box)->isVisible());
    }
    ClickTeam(131);
    for (std::size_t box = 3; box < 9; ++box) {
        EXPECT_FALSE(Box(*w, "txtTeamInfo", box)->isVisible());
        EXPECT_FALSE(Label(*w, "lblTeamInfo", box)->isVisible());
        EXPECT_TRUE(Box(*w, "txtTeamInfo", box)->text().isEmpty());
    }
}

TEST_F(TeamPagesTest, KickerBoxesStepThroughTheSquadAndWriteWhenLeft) {
    ClickTeam(2);
    QLineEdit* box = Box(*w, "txtTeamInfo", 8);  // Captain
    box->setFocus();
    for (int i = 0; i < 30; ++i) QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(w->KickerSlot(8), 22);  // the last slot of a national team
    EXPECT_EQ(box->text(), Name(2, 22));
    QTest::keyClicks(box, QStringLiteral("x"));
    EXPECT_EQ(box->text(), Name(2, 22));
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_NE(Teams().GetTeamKickers(2, 5), 21);
    Leave();
    EXPECT_EQ(Teams().GetTeamKickers(2, 5), 21);
    for (int i = 0; i < 30; ++i) QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(w->KickerSlot(8), 0);
}

TEST_F(TeamPagesTest, RenamingATeamRenamesItEverywhere) {
    ClickTeam(12);
    QLineEdit* box = Box(*w, "txtTeamInfo", 0);
    const int width = Teams().NameRow(12).FullNameWidth;
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, QString(60, QLatin1Char('r')));
    EXPECT_EQ(box->text().size(), width - 1);  // typing stops a byte short of the field
    box->setText(QStringLiteral("Renamed"));
    Leave();
    EXPECT_EQ(Teams().GetTeamFullName(12), "Renamed");
    EXPECT_EQ(NameFrame(*w)->title(), QStringLiteral("Renamed"));
    EXPECT_EQ(Team(12)->text(0), QStringLiteral("12. Renamed"));
    EXPECT_EQ(List(*w, "cbInfo", 0)->itemText(12), QStringLiteral("Renamed"));
    EXPECT_EQ(List(*w, "cbSquad")->itemText(12), QStringLiteral("Renamed"));

    // The short name takes three letters, in upper case.
    TypeAndLeave(Box(*w, "txtTeamInfo", 1), QStringLiteral("a1bcd"));
    EXPECT_EQ(Box(*w, "txtTeamInfo", 1)->text(), QStringLiteral("ABC"));
    EXPECT_EQ(Teams().GetTeamShortName(12), "ABC");
}

TEST_F(TeamPagesTest, SquadPageListsBothSquads) {
    SquadOf(70, 0);
    ASSERT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItemCount(), 40);
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItem(5)->text(0), QString::number(Teams().GetTeamShirtNumber(70, 5) + 1));
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItem(5)->text(1), Name(70, 5));
    EXPECT_EQ(Label(*w, "lblSquad")->text(), QStringLiteral("Total Players:"));
    // The right list starts at team 0 and keeps the chosen position, the last row included.
    EXPECT_EQ(List(*w, "cbSquad")->currentIndex(), 0);
    EXPECT_EQ(Tree(*w, "lvwSquad", 1)->topLevelItemCount(), 23);
    ChooseOther(0, 22);
    ChooseOther(1);
    EXPECT_EQ(Tree(*w, "lvwSquad", 1)->currentItem(), Tree(*w, "lvwSquad", 1)->topLevelItem(22));
    Tree(*w, "lvwSquad", 1)->setCurrentItem(nullptr);
    Tree(*w, "lvwSquad", 1)->clearSelection();
    emit List(*w, "cbSquad")->activated(1);
    EXPECT_EQ(Tree(*w, "lvwSquad", 1)->currentItem(), Tree(*w, "lvwSquad", 1)->topLevelItem(0));
    ChooseOther(80, 39);
    ChooseOther(3);  // 40 rows down to 23: position 40 is gone
    EXPECT_TRUE(Tree(*w, "lvwSquad", 1)->selectedItems().isEmpty());
}

TEST_F(TeamPagesTest, MovesSwapPlayersWithTheirNumbers) {
    SquadOf(70, 3);
    const std::int16_t a = Teams().GetTeamPlayerID(70, 3), b = Teams().GetTeamPlayerID(70, 4);
    Teams().SetTeamShirtNumber(70, 3, 6);
    Teams().SetTeamShirtNumber(70, 4, 9);
    Team(70)->setExpanded(true);
    Button(*w, "cmdSquad", 4)->click();  // Move Down
    EXPECT_EQ(Teams().GetTeamPlayerID(70, 3), b);
    EXPECT_EQ(Teams().GetTeamShirtNumber(70, 3), 9);
    EXPECT_EQ(Teams().GetTeamPlayerID(70, 4), a);
    EXPECT_EQ(Teams().GetTeamShirtNumber(70, 4), 6);
    EXPECT_EQ(SelectedLeftRow(), 4);
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItem(3)->text(0), QStringLiteral("10"));
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItem(4)->text(0), QStringLiteral("7"));
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItem(4)->text(1), w->PlayerName(a));
    EXPECT_EQ(Team(70)->child(3)->text(0), w->PlayerName(b));
    Button(*w, "cmdSquad", 3)->click();  // Move Up puts it back
    EXPECT_EQ(Teams().GetTeamPlayerID(70, 3), a);
    EXPECT_EQ(SelectedLeftRow(), 3);

    // Nothing moves past either end.
    const std::int16_t first = Teams().GetTeamPlayerID(70, 0), last = Teams().GetTeamPlayerID(70, 39);
    SquadOf(70, 0);
    Button(*w, "cmdSquad", 3)->click();
    EXPECT_EQ(Teams().GetTeamPlayerID(70, 0), first);
    EXPECT_EQ(SelectedLeftRow(), 0);
    Tree(*w, "lvwSquad", 0)->setCurrentItem(Tree(*w, "lvwSquad", 0)->topLevelItem(39));
    Button(*w, "cmdSquad", 4)->click();
    EXPECT_EQ(Teams().GetTeamPlayerID(70, 39), last);
}

// The same moves made on the Squad page and in a spreadsheet through the squads CSV leave the
// game's files byte for byte alike: "Move Down" is a swap of two rows' players and numbers,
// "Transfer" a swap of two rows' players, and the kicker roles stay with their slots either way.
TEST_F(TeamPagesTest, SquadMovesMatchTheSameMovesMadeThroughTheSquadsCsv) {
    const std::string byWindow = GameFolders::Get().FreshCopy(1, "moves-window"), bySheet = GameFolders::Get().FreshCopy(1, "moves-sheet");
    ASSERT_TRUE(Load(byWindow));
    SquadOf(10, 3);
    Button(*w, "cmdSquad", 4)->click();  // Move Down: slots 3 and 4
    SquadOf(10, 0);
    ChooseOther(90, 7);
    Button(*w, "cmdSquad", 2)->click();  // Transfer: team 10 slot 0 with team 90 slot 7
    ASSERT_TRUE(w->SaveData());

    const auto data = OnDisk(bySheet);
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    std::string error;
    ASSERT_TRUE(ParseCsv(ExportSquadsCsv(*data), rows, lines, error)) << error;
    const auto row = [&](int t, int slot) -> std::vector<std::string>& {
        for (auto& r : rows)
            if (r[0] == std::to_string(t) && r[2] == std::to_string(slot)) return r;
        ADD_FAILURE() << "no row " << t << " " << slot;
        return rows[0];
    };
    std::swap(row(10, 3)[3], row(10, 4)[3]);  // Player
    std::swap(row(10, 3)[5], row(10, 4)[5]);  // Number
    std::swap(row(10, 0)[3], row(90, 7)[3]);
    std::string csv;
    for (const auto& r : rows) {
        for (std::size_t c = 0; c < r.size(); ++c) {
            if (c > 0) csv += ',';
            AppendCsvCell(csv, r[c]);
        }
        csv += "\r\n";
    }
    CsvImportCounts counts;
    ASSERT_GT(ImportSquadsCsv(*data, csv, error, &counts), 0) << error;
    EXPECT_EQ(counts.Players, 2);
    ASSERT_TRUE(Succeeded(data->SaveGameData()));

    const GameFiles& files = GameFolders::Get().Files(1);
    EXPECT_TRUE(ReadFile(byWindow + files.ExecutableName) == ReadFile(bySheet + files.ExecutableName));
    // The squads live in the over archive's database.
    EXPECT_TRUE(ReadFile(byWindow + files.OverArchiveName) == ReadFile(bySheet + files.OverArchiveName));
    EXPECT_FALSE(ReadFile(byWindow + files.OverArchiveName) == files.OverArchive);
}

TEST_F(TeamPagesTest, AddAsksForAnIdWithinThePlayers) {
    SquadOf(5, 2);
    const int last = w->GameData().Layout().PlayerCount - 1;
    struct Case {
        std::optional<QString> answer;
        int expected;  // −2: unchanged
    };
    const std::int16_t before = Teams().GetTeamPlayerID(5, 2);
    const Case cases[] = {
        {std::nullopt, -2}, {QString(), -2}, {QStringLiteral("0"), 0}, {QStringLiteral("99999"), last},
        {QStringLiteral("-5"), 1}, {QStringLiteral("12.5"), 12}, {QStringLiteral("x"), 0}, {QStringLiteral(" 42"), 42},
    };
    for (const Case& c : cases) {
        Teams().SetTeamPlayerID(5, 2, before);
        ui.inputAnswers.push_back(c.answer);
        Button(*w, "cmdSquad", 0)->click();
        EXPECT_EQ(Teams().GetTeamPlayerID(5, 2), c.expected == -2 ? before : c.expected)
            << (c.answer ? c.answer->toStdString() : "cancel");
    }
    EXPECT_EQ(ui.inputPrompts.front(), QStringLiteral("Player ID (1 - 2714):"));
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItem(2)->text(1), QString::fromStdString(w->GameData().GetPlayerFullName(42)));
    // Remove empties the slot.
    Button(*w, "cmdSquad", 1)->click();
    EXPECT_EQ(Teams().GetTeamPlayerID(5, 2), 0);
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItem(2)->text(1), QStringLiteral("UNREGISTERED"));
}

TEST_F(TeamPagesTest, TransferExchangesPlayersAcrossTeamsAndWithinOne) {
    SquadOf(8, 1);
    Team(8)->setExpanded(true);
    Team(90)->setExpanded(true);
    const std::int16_t mine = Teams().GetTeamPlayerID(8, 1), theirs = Teams().GetTeamPlayerID(90, 7);
    const int myNumber = Teams().GetTeamShirtNumber(8, 1);
    ChooseOther(90, 7);
    Button(*w, "cmdSquad", 2)->click();
    EXPECT_EQ(Teams().GetTeamPlayerID(8, 1), theirs);
    EXPECT_EQ(Teams().GetTeamPlayerID(90, 7), mine);
    EXPECT_EQ(Teams().GetTeamShirtNumber(8, 1), myNumber);  // numbers stay with the slots
    EXPECT_EQ(Tree(*w, "lvwSquad", 1)->topLevelItem(7)->text(0), w->PlayerName(mine));
    EXPECT_EQ(Team(90)->child(7)->text(0), w->PlayerName(mine));
    EXPECT_EQ(Team(8)->child(1)->text(0), w->PlayerName(theirs));

    // The right list showing the same team: two of its slots change places, both lists show it.
    const std::int16_t s1 = Teams().GetTeamPlayerID(8, 1), s5 = Teams().GetTeamPlayerID(8, 5);
    ChooseOther(8, 5);
    Button(*w, "cmdSquad", 2)->click();
    EXPECT_EQ(Teams().GetTeamPlayerID(8, 1), s5);
    EXPECT_EQ(Teams().GetTeamPlayerID(8, 5), s1);
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->topLevelItem(5)->text(1), w->PlayerName(s1));
    EXPECT_EQ(Tree(*w, "lvwSquad", 1)->topLevelItem(1)->text(0), w->PlayerName(s5));
    EXPECT_EQ(Tree(*w, "lvwSquad", 1)->topLevelItem(5)->text(0), w->PlayerName(s1));
    // Without a row chosen on the right nothing moves.
    Tree(*w, "lvwSquad", 1)->clearSelection();
    Button(*w, "cmdSquad", 2)->click();
    EXPECT_EQ(Teams().GetTeamPlayerID(8, 1), s5);
}

TEST_F(TeamPagesTest, ShirtNumbersAreEditedInPlaceAndClamped) {
    SquadOf(20, 4);
    QTreeWidgetItem* row = Tree(*w, "lvwSquad", 0)->topLevelItem(4);
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
    };
    for (const Case& c : {Case{"150", "99", 98}, Case{"0", "1", 0}, Case{"7", "7", 6}, Case{"ab", "1", 0}}) {
        row->setText(0, QString::fromLatin1(c.typed));  // what the in-place editor commits
        EXPECT_EQ(row->text(0), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(Teams().GetTeamShirtNumber(20, 4), c.stored) << c.typed;
    }
    // The names are not edited in place.
    EXPECT_EQ(Tree(*w, "lvwSquad", 0)->itemDelegateForColumn(1)->createEditor(Tree(*w, "lvwSquad", 0), {}, {}), nullptr);
}

TEST_F(TeamPagesTest, TheKeyboardAndADoubleClickOpenTheNumberEditorFromEitherColumn) {
    QTreeWidget* list = Tree(*w, "lvwSquad", 0);
    struct Way {
        const char* name;
        int column;  // the cell the user is on
        std::function<void(QTreeWidget*, const QRect&)> open;
    };
    const Way ways[] = {
        {"F2", 1, [](QTreeWidget* l, const QRect&) { QTest::keyClick(l, Qt::Key_F2); }},
        {"Enter", 1, [](QTreeWidget* l, const QRect&) { QTest::keyClick(l, Qt::Key_Return); }},
        {"Enter on No.", 0, [](QTreeWidget* l, const QRect&) { QTest::keyClick(l, Qt::Key_Enter); }},
        {"double click", 1, [](QTreeWidget* l, const QRect& cell) {
             // The first click of the pair, then the double click itself.
             QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, cell.center());
         }},
    };
    int number = 30;
    for (const Way& way : ways) {
        SquadOf(20, 3);
        list->setFocus();
        list->setCurrentIndex(list->model()->index(3, way.column));
        way.open(list, list->visualRect(list->currentIndex()));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << way.name;
        EXPECT_EQ(editor->parentWidget(), list->viewport()) << way.name;
        // The editor is the row's "No.": what is typed there is the shirt number.
        EXPECT_EQ(editor->text(), list->topLevelItem(3)->text(0)) << way.name;
        editor->selectAll();
        QTest::keyClicks(editor, QString::number(++number));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the view commits the editor's text after the key
        EXPECT_EQ(list->topLevelItem(3)->text(0), QString::number(number)) << way.name;
        EXPECT_EQ(list->topLevelItem(3)->text(1), Name(20, 3)) << way.name;
        EXPECT_EQ(Teams().GetTeamShirtNumber(20, 3), number - 1) << way.name;
    }
}

TEST_F(TeamPagesTest, KickerPopUpMarksTheRolesOfThePlayerAndSetsNewOnes) {
    ClickPlayer(131, 0);
    EXPECT_FALSE(w->PrepareKickerPopup());
    ClickTeam(10);
    EXPECT_FALSE(w->PrepareKickerPopup());

    // Player in slot 2 of team 10 takes the penalties and is captain.
    Teams().SetTeamKickers(10, 4, 2);
    Teams().SetTeamKickers(10, 5, 2);
    Teams().SetTeamKickers(10, 0, 7);
    ClickPlayer(10, 2);
    ASSERT_TRUE(w->PrepareKickerPopup());
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(Action(*w, "MnuPopupSetKickersCaptain", static_cast<std::size_t>(r))->isChecked(), r >= 4) << r;
    EXPECT_EQ(Named<QMenu>(*w, QStringLiteral("MnuPopupSetKickersCaptainMain"))->title(), QStringLiteral("Set Kickers Captain"));
    // A checked role changes nothing; an unchecked one goes to the player.
    Action(*w, "MnuPopupSetKickersCaptain", 5)->trigger();
    EXPECT_EQ(Teams().GetTeamKickers(10, 5), 2);
    EXPECT_TRUE(Action(*w, "MnuPopupSetKickersCaptain", 5)->isChecked());
    Action(*w, "MnuPopupSetKickersCaptain", 0)->trigger();
    EXPECT_EQ(Teams().GetTeamKickers(10, 0), 2);
    // Team Info shows the new holder when it is filled next.
    ClickTeam(10);
    EXPECT_EQ(Box(*w, "txtTeamInfo", 3)->text(), Name(10, 2));
}

TEST_F(TeamPagesTest, ARightClickSelectsThePlayerAndThePopUpActsOnHim) {
    QTreeWidget* tree = Tree(*w, "tvwDBType");
    Teams().SetTeamKickers(10, 1, 2);  // slot 2 takes the right corners
    ClickPlayer(10, 0);
    // An edit pending for the player shown so far is his.
    const std::int16_t first = w->Player().ID();
    const int age = w->Player().GetAge() == 33 ? 34 : 33;
    Box(*w, "txtInfo", 3)->setFocus();
    Box(*w, "txtInfo", 3)->setText(QString::number(age));

    // While the pop-up is open it shows the clicked player's roles; choosing "Left Corner" gives
    // it to him.
    std::vector<bool> marks;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* role : menu->actions()) marks.push_back(role->isChecked());
        menu->actions().at(2)->trigger();
        menu->close();
    });
    const QRect r = tree->visualItemRect(w->PlayerNode(10, 2));
    const QPoint at(r.left() + 30, r.center().y());
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(tree->currentItem(), w->PlayerNode(10, 2));
    EXPECT_EQ(w->SelectedSlot(), 2);
    EXPECT_EQ(Box(*w, "txtInfo", 1)->text(), Name(10, 2));
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(Teams().GetTeamKickers(10, 2), 2);
    // The first player kept his edit, the second got none of it.
    w->Player().Init(first);
    EXPECT_EQ(w->Player().GetAge(), age);

    // A right click on a team selects it; no pop-up opens for a team.
    const QRect t = tree->visualItemRect(Team(11));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(t.left() + 30, t.center().y()));
    EXPECT_EQ(tree->currentItem(), Team(11));
    EXPECT_EQ(w->TabMode(), 1);
}

}  // namespace
}  // namespace vantrel::testkit
