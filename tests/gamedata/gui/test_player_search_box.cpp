// The editor's search box: Ctrl+F opens it over the tree, typing a part of a full or back name
// without case or accents lists the players with their squads, Enter selects the chosen place
// in the tree (its team expanded) and Escape closes it leaving the selection as it was.
#include <QListWidget>

#include "tests/gamedata/gui/editor_fixture.h"

namespace vantrel::testkit {
namespace {

class PlayerSearchBoxTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(Load(1));
        // Player 40 named with accents, in two squads; player 41 known by his back name.
        clsWE7TeamData& teams = w->Teams();
        for (int t = 0; t < kSquadTeamCount; ++t)
            for (int s = 0; s < clsWE7TeamData::SquadSize(t); ++s)
                if (const int id = teams.GetTeamPlayerID(t, s); id == 40 || id == 41) teams.SetTeamPlayerID(t, s, 0);
        teams.SetTeamPlayerID(6, 2, 40);
        teams.SetTeamPlayerID(80, 11, 40);
        teams.SetTeamPlayerID(81, 5, 41);
        w->GameData().SetPlayerFullName(40, "\xC3\x89MILE M\xC3\x9CLLER");
        clsWE7PlayerData& p = w->Player();
        p.Init(41);
        p.SetBackName("QQZZKK");
        p.Init(0);
    }
    QListWidget* Rows() { return Named<QListWidget>(*w, QStringLiteral("lstFind")); }
    QLineEdit* Text() { return Box(*w, "txtFind"); }
    void OpenAndType(const QString& text) {
        QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(Frame(*w, "fmeFind")->isVisible());
        ASSERT_TRUE(Text()->hasFocus());
        // Typed one character at a time, letters beyond ASCII as the keyboard gives them.
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, Text(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, Text(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    QStringList RowTexts() {
        QStringList texts;
        for (int r = 0; r < Rows()->count(); ++r) texts << Rows()->item(r)->text();
        return texts;
    }
};

TEST_F(PlayerSearchBoxTest, FindsByAPartOfEitherNameWithoutCaseOrAccentsAndSelects) {
    const QString team6 = QString::fromStdString(w->Teams().GetTeamFullName(6));
    const QString team80 = QString::fromStdString(w->Teams().GetTeamFullName(80));
    const int shirt80 = w->Teams().GetTeamShirtNumber(80, 11) + 1;
    for (const QString& typed : {QStringLiteral("muller"), QStringLiteral("\u00E9mile m"), QStringLiteral("M\u00FCLLER ")}) {
        OpenAndType(typed);
        const QStringList rows = RowTexts();
        ASSERT_EQ(rows.size(), 2) << typed.toStdString() << rows.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(rows[0].startsWith(QStringLiteral("\u00C9MILE M\u00DCLLER"))) << rows[0].toStdString();
        EXPECT_TRUE(rows[0].endsWith(team6 + QStringLiteral(" (No. %1)").arg(w->Teams().GetTeamShirtNumber(6, 2) + 1))) << rows[0].toStdString();
        EXPECT_TRUE(rows[1].endsWith(team80 + QStringLiteral(" (No. %1)").arg(shirt80))) << rows[1].toStdString();
        QTest::keyClick(Text(), Qt::Key_Escape);
    }
    EXPECT_FALSE(Frame(*w, "fmeFind")->isVisible());
    EXPECT_EQ(w->SelectedTeam(), 0);  // Escape chose nothing
    EXPECT_TRUE(Tree(*w, "tvwDBType")->hasFocus());

    // Down to the second place, Enter: the player node of team 80 slot 11, his team listed.
    OpenAndType(QStringLiteral("MULLER"));
    QTest::keyClick(Text(), Qt::Key_Down);
    QTest::keyClick(Text(), Qt::Key_Return);
    EXPECT_FALSE(Frame(*w, "fmeFind")->isVisible());
    EXPECT_TRUE(Team(80)->isExpanded());
    EXPECT_EQ(Tree(*w, "tvwDBType")->currentItem(), w->PlayerNode(80, 11));
    EXPECT_EQ(w->SelectedTeam(), 80);
    EXPECT_EQ(w->SelectedSlot(), 11);
    EXPECT_EQ(Box(*w, "txtInfo", 0)->text(), QStringLiteral("40"));
    EXPECT_EQ(NameFrame(*w)->title(), QStringLiteral("\u00C9MILE M\u00DCLLER"));
    EXPECT_TRUE(Tree(*w, "tvwDBType")->hasFocus());

    // The back name, in another case; Enter takes the first row.
    OpenAndType(QStringLiteral("qqzz"));
    ASSERT_EQ(Rows()->count(), 1);
    QTest::keyClick(Text(), Qt::Key_Enter);
    EXPECT_EQ(w->SelectedTeam(), 81);
    EXPECT_EQ(w->SelectedSlot(), 5);
    EXPECT_EQ(Box(*w, "txtInfo", 0)->text(), QStringLiteral("41"));
}

TEST_F(PlayerSearchBoxTest, APlayerInNoSquadIsListedButCannotBeChosen) {
    w->Teams().SetTeamPlayerID(81, 5, 0);
    OpenAndType(QStringLiteral("qqzzkk"));
    ASSERT_EQ(Rows()->count(), 1);
    EXPECT_TRUE(Rows()->item(0)->text().endsWith(QStringLiteral("in no squad")));
    QTest::keyClick(Text(), Qt::Key_Return);
    EXPECT_TRUE(Frame(*w, "fmeFind")->isVisible());
    EXPECT_EQ(w->SelectedTeam(), 0);
    // Nothing typed, or no name holding the text: an empty list.
    Text()->clear();
    EXPECT_EQ(Rows()->count(), 0);
    QTest::keyClicks(Text(), QStringLiteral("zzzzzzzz"));
    EXPECT_EQ(Rows()->count(), 0);
}

}  // namespace
}  // namespace vantrel::testkit
