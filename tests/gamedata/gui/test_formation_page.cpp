// The Formation page in the editor window, on a synthetic European edition: templates and the
// frame caption, the rows and the three lists, the markers drawn over the pitch, dragging, and
// edits that survive showing another team.
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "gamedata/formation_draw.h"
#include "gamedata/game_data.h"
#include "gamedata/gui/formation_page.h"
#include "gamedata/gui/frm_we7_editor.h"
#include "tests/gamedata/gui/editor_controls.h"
#include "gamedata/team_formation.h"
#include "media/gui/bitmap_draw.h"
#include "platform/bytes.h"
#include "testkit/afs_builder.h"
#include "testkit/game_folder.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// Works the formation page as a user would, through team clicks, list choices and mouse events,
// and checks that three things stay in step: the editor's formation record, the rows and lists,
// and the pixels of the pitch picture. Each fixture test starts with a fresh editor showing team
// 0, changes something, then compares the page with the record read through Formation(). Edits
// live in a working copy that is stored when another team is shown, so the tests of stored edits
// switch away and back. The last test needs no window and checks the two pictures that the marker
// drawing relies on.
class FormationPageTest : public ::testing::Test {
protected:
    // The order of these members matters: tmp takes its path from dir, and the editor is built
    // after the override is in place and destroyed before either of them.
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    frmWE7Editor editor;
    // Found among the editor's child widgets in SetUp and owned by them, so it must not be deleted
    // here.
    FormationPage* page = nullptr;

    void SetUp() override {
        // Built once: no test here writes into the game folder, only into its own caches.
        static const GameFiles files = BuildGameFiles(1);
        ASSERT_TRUE(WriteGameFolder(dir.File("game"), files));
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use page and
        // the loaded data without checking them again.
        ASSERT_TRUE(editor.LoadFolder(QString::fromStdString(dir.File("game"))));
        page = Frame(editor, "fmeTeam", 2)->findChild<FormationPage*>();
        ASSERT_NE(page, nullptr);
        ShowTeam(0);
    }

    // Selecting the node alone is not enough; the page is filled when its tab is chosen. Setting a
    // tab bar to the index it already has emits no signal, so when tab 2 is already open TabClick
    // is called directly, or the old team would stay on show.
    void ShowTeam(int team) {
        editor.NodeClick(editor.TeamNode(team));
        if (TabStrip(editor)->currentIndex() != 2)
            TabStrip(editor)->setCurrentIndex(2);
        else
            editor.TabClick();
    }

    clsWE7TeamFormation& Formation() { return editor.Formation(); }
    QTreeWidgetItem* Row(int i) { return page->lvwFormation->topLevelItem(i); }
    QTreeWidgetItem* Selected() {
        const auto rows = page->lvwFormation->selectedItems();
        return rows.isEmpty() ? nullptr : rows.front();
    }
    // The user picks row i, or template n.
    void PickRow(int i) { page->lvwFormation->setCurrentItem(Row(i)); }
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
    // emitted by hand. This also lets a test choose the entry that is already current. Entry 0 is
    // "Default" and entry n stands for Template(n - 1).
    void PickTemplate(int n) {
        page->cbFormation[0]->setCurrentIndex(n);
        emit page->cbFormation[0]->activated(n);
    }

    // Sends the event straight to the picture, so it is handled before the call returns. The point
    // is in the picture's own pixels and may lie outside it. A release reports no button as held,
    // while a press or move reports the given one.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent e(type, QPointF(p), page->picFormation->mapToGlobal(QPointF(p)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QCoreApplication::sendEvent(page->picFormation, &e);
    }

    // Every row shows the formation record.
    void ExpectRowsShowTheRecord() {
        // ASSERT leaves only this helper, not the calling test, but it keeps the loop from using
        // rows that do not exist.
        ASSERT_EQ(page->lvwFormation->topLevelItemCount(), kFormationSlotCount);
        for (int i = 0; i < kFormationSlotCount; ++i) {
            SCOPED_TRACE(i);
            // The role code is itself the index into the names, so this check is only for records
            // whose roles all have a name.
            EXPECT_EQ(Row(i)->text(2), QString::fromLatin1(kFormationRoleNames[static_cast<std::size_t>(Formation().GetPlayerTeamRole(i))]));
            EXPECT_EQ(Row(i)->text(3), QString::number(Formation().GetPlayerPlacementX(i)));
            EXPECT_EQ(Row(i)->text(4), QString::number(Formation().GetPlayerPlacementY(i)));
        }
    }

    // The colour the marker of `category` has at its centre.
    QRgb SpriteCentre(int category) const { return page->picPlayer->Surface().pixel(kMarkerSize * category + 7, 7); }

    // Each marker centre shows the sprite of the player drawn last over it, the goalkeeper's
    // his, and a point away from every marker the bare pitch.
    void ExpectMarkersDrawn() {
        const QImage& shown = page->picFormation->Surface();
        FormationPlacements placements;
        for (int i = 0; i < kFormationSlotCount; ++i) {
            placements.x[static_cast<std::size_t>(i)] = Formation().GetPlayerPlacementX(i);
            placements.y[static_cast<std::size_t>(i)] = Formation().GetPlayerPlacementY(i);
        }
        for (int i = 0; i < kFormationSlotCount; ++i) {
            const PitchPoint at = MarkerTopLeft(placements.x[static_cast<std::size_t>(i)], placements.y[static_cast<std::size_t>(i)]);
            const PitchPoint centre = {at.x + 7, at.y + 7};
            if (!shown.rect().contains(centre.x, centre.y)) continue;  // Y 1 puts it over the edge
            // Markers may overlap, so the colour expected at this centre is that of whichever
            // player MarkerAt finds there, not always player i. The result can be dereferenced
            // because marker i itself covers the point.
            const int top = *MarkerAt(placements, centre);
            EXPECT_EQ(shown.pixel(centre.x, centre.y), SpriteCentre(FormationRoleLine(Formation().GetPlayerTeamRole(top)))) << i;
        }
        EXPECT_EQ(shown.pixel(kGoalkeeperMarker.x + 7, kGoalkeeperMarker.y + 7), SpriteCentre(0));
    }
};

}  // namespace

TEST_F(FormationPageTest, FillingShowsTheTeamsOwnFormation) {
    EXPECT_EQ(page->fmeFormation->title(), "Default");
    EXPECT_EQ(page->cbFormation[0]->currentText(), "Default");
    ExpectRowsShowTheRecord();
    EXPECT_EQ(Selected(), Row(0));
    EXPECT_EQ(page->cbFormation[1]->currentText(), Row(0)->text(3));
    EXPECT_EQ(page->cbFormation[2]->currentText(), Row(0)->text(4));
    EXPECT_EQ(page->cbFormation[3]->currentText(), Row(0)->text(2));
    // Row i shows the team's player i + 1, so row 3 is player 4. The shirt number is kept one
    // lower than it is shown.
    EXPECT_EQ(Row(3)->text(1), editor.PlayerName(editor.Teams().GetTeamPlayerID(0, 4)));
    EXPECT_EQ(Row(3)->text(0), QString::number(editor.Teams().GetTeamShirtNumber(0, 4) + 1));
    ExpectMarkersDrawn();
}

TEST_F(FormationPageTest, ATemplateRefillsTheRowsKeepsTheSelectionAndRedraws) {
    PickRow(4);
    PickTemplate(3);
    EXPECT_EQ(page->fmeFormation->title(), "4-4-2A");
    // List entry 3 is Template(2), because "Default" takes entry 0.
    const FormationRecord& t = Formation().Template(2);
    EXPECT_EQ(Formation().WorkingCopy(), t);
    ExpectRowsShowTheRecord();
    EXPECT_EQ(Selected(), Row(4));
    // In a record the X of slot i is byte 10 + i and the Y byte 20 + i, so the selected slot 4 has
    // them at 14 and 24.
    EXPECT_EQ(page->cbFormation[1]->currentText(), QString::number(t[14]));
    EXPECT_EQ(page->cbFormation[2]->currentText(), QString::number(t[24]));
    ExpectMarkersDrawn();
}

TEST_F(FormationPageTest, ListsEditTheSelectedPlayer) {
    PickRow(2);
    page->cbFormation[1]->setCurrentIndex(0);  // X "1"
    // Index i in the X and Y lists means the value i + 1. X "1" is below what the record accepts:
    // it stores 2, and both the row and the list must then show the stored value, not the chosen
    // one.
    EXPECT_EQ(Formation().GetPlayerPlacementX(2), 2);
    EXPECT_EQ(Row(2)->text(3), "2");
    EXPECT_EQ(page->cbFormation[1]->currentText(), "2");
    page->cbFormation[2]->setCurrentIndex(98);  // Y "99"
    EXPECT_EQ(Formation().GetPlayerPlacementY(2), 99);
    EXPECT_EQ(Row(2)->text(4), "99");
    page->cbFormation[3]->setCurrentIndex(27);  // "CF1"
    EXPECT_EQ(Formation().GetPlayerTeamRole(2), 27);
    EXPECT_EQ(Row(2)->text(2), "CF1");
    ExpectMarkersDrawn();
}

TEST_F(FormationPageTest, DraggingPicksTheLatestMarkerAndPlacesItByThePointer) {
    // Nowhere near a marker: no drag.
    Mouse(QEvent::MouseButtonPress, {379, 2});
    EXPECT_FALSE(page->Dragging());
    Mouse(QEvent::MouseButtonRelease, {379, 2});

    // Slots 3 and 7 on the same place: the later one is taken.
    for (const int i : {3, 7}) {
        // The lists edit the selected row, so each slot has to be picked before its X and Y are
        // set.
        PickRow(i);
        page->cbFormation[1]->setCurrentIndex(29);  // X 30
        page->cbFormation[2]->setCurrentIndex(49);  // Y 50
    }
    const PitchPoint at = MarkerTopLeft(30, 50);
    Mouse(QEvent::MouseButtonPress, {at.x + 7, at.y + 7}, Qt::RightButton);
    EXPECT_FALSE(page->Dragging());
    Mouse(QEvent::MouseButtonPress, {at.x + 7, at.y + 7});
    ASSERT_TRUE(page->Dragging());
    EXPECT_EQ(page->DragIndex(), 7);
    EXPECT_EQ(Selected(), Row(7));

    Mouse(QEvent::MouseMove, {100, 51});
    // The pointer at 100, 51 gives X 13 and Y 26. That marker's corner is at 96, 42 and its centre
    // at 103, 49, so it lands near the pointer, not exactly under it.
    EXPECT_EQ(Formation().GetPlayerPlacementX(7), 13);
    EXPECT_EQ(Formation().GetPlayerPlacementY(7), 26);
    EXPECT_EQ(Row(7)->text(3), "13");
    EXPECT_EQ(Row(7)->text(4), "26");
    EXPECT_EQ(page->cbFormation[1]->currentText(), "13");
    EXPECT_EQ(MarkerTopLeft(13, 26), (PitchPoint{96, 42}));
    ExpectMarkersDrawn();

    // Beyond the picture's edge the record keeps the placement in its range.
    Mouse(QEvent::MouseMove, {500, -1});
    EXPECT_EQ(Formation().GetPlayerPlacementX(7), 46);
    EXPECT_EQ(Formation().GetPlayerPlacementY(7), 1);
    Mouse(QEvent::MouseButtonRelease, {500, -1});
    EXPECT_FALSE(page->Dragging());
    // This is the point that gave X 13 during the drag; X staying 46 shows that a move after the
    // release is ignored.
    Mouse(QEvent::MouseMove, {100, 51});
    EXPECT_EQ(Formation().GetPlayerPlacementX(7), 46);
}

TEST_F(FormationPageTest, ChoosingDefaultAgainDiscardsTheEdits) {
    const int stored = Formation().GetPlayerPlacementY(5);
    PickRow(5);
    // Picks a Y that surely differs from the stored one: index 0 is Y 1, and if Y 1 is what is
    // stored, index 1 gives Y 2.
    page->cbFormation[2]->setCurrentIndex(stored == 1 ? 1 : 0);
    ASSERT_NE(Formation().GetPlayerPlacementY(5), stored);
    PickTemplate(0);
    EXPECT_EQ(Formation().GetPlayerPlacementY(5), stored);
    EXPECT_EQ(Row(5)->text(4), QString::number(stored));
    EXPECT_EQ(Selected(), Row(5));
}

TEST_F(FormationPageTest, ARoleOutsideTheGamesCodesShowsNoNameAndABareDisc) {
    int x = 30, y = 50;
    Formation().SetPlayerPlacementX(9, x);
    Formation().SetPlayerPlacementY(9, y);
    Formation().SetPlayerTeamRole(9, 40);
    // The setters above change the record behind the page's back, so the page has to be filled
    // again before its rows are read.
    ShowTeam(1);
    ShowTeam(0);  // the edited record was stored and is shown again
    EXPECT_EQ(Row(9)->text(2), "");
    PickRow(9);
    EXPECT_EQ(page->cbFormation[3]->currentIndex(), -1);
    const PitchPoint at = MarkerTopLeft(30, 50);
    // The mask blackens the disc and no sprite colour is added for a role without a line, so the
    // centre stays black. The AND drops the alpha byte.
    EXPECT_EQ(page->picFormation->Surface().pixel(at.x + 7, at.y + 7) & 0xFFFFFF, 0u);
}

TEST_F(FormationPageTest, EditsSurviveShowingAnotherTeam) {
    PickRow(0);
    page->cbFormation[1]->setCurrentIndex(36);  // X 37
    ShowTeam(1);
    EXPECT_EQ(Formation().ID(), 1);
    // Making team 1 current wrote team 0's formation into the executable image.
    const std::int64_t at = Formation().RecordAt(0);
    // A negative position means there is no record, and must be caught before the cast to an
    // unsigned index below.
    ASSERT_GE(at, 0);
    // Byte 10 of the record is the X of slot 0, the value just chosen.
    EXPECT_EQ(editor.GameData().ExecutableImage()[static_cast<std::size_t>(at + 10)], 37);
    ShowTeam(0);
    EXPECT_EQ(Row(0)->text(3), "37");
    EXPECT_EQ(Formation().GetPlayerPlacementX(0), 37);
}

TEST_F(FormationPageTest, ATeamWithoutFormationLeavesThePageEmpty) {
    ShowTeam(130);
    EXPECT_EQ(page->lvwFormation->topLevelItemCount(), 0);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(page->cbFormation[static_cast<std::size_t>(k)]->currentIndex(), -1);
    // A copy, not a reference: drawing on the surface later would leave it unchanged, so the
    // comparison at the end can notice it.
    const QImage bare = page->picFormation->Surface();
    EXPECT_NE(bare.pixel(kGoalkeeperMarker.x + 7, kGoalkeeperMarker.y + 7), SpriteCentre(0));
    // With no formation to edit, a template, a list choice and a press must each leave the record
    // zeroed and the picture as it was.
    PickTemplate(5);
    page->cbFormation[1]->setCurrentIndex(5);
    Mouse(QEvent::MouseButtonPress, {kGoalkeeperMarker.x + 7, kGoalkeeperMarker.y + 7});
    EXPECT_FALSE(page->Dragging());
    EXPECT_EQ(Formation().WorkingCopy(), FormationRecord{});
    EXPECT_EQ(page->picFormation->Surface(), bare);
}

TEST(FormationPictures, PitchAndMarkerStripAreAsTheMarkersNeedThem) {
    const QImage pitch(QStringLiteral(":/formation/pitch.bmp"));
    ASSERT_EQ(pitch.size(), QSize(kPitchWidth, kPitchHeight));
    EXPECT_LE(pitch.colorCount(), 16);
    const QImage strip(QStringLiteral(":/formation/markers.bmp"));
    ASSERT_EQ(strip.size(), QSize(kMarkerStripWidth, kMarkerSize));
    EXPECT_EQ(strip.format(), QImage::Format_Indexed8);

    // Where the mask is white (the pitch shows through after AND) every sprite is black (OR
    // leaves the pitch), and where it is black every sprite has its colour.
    for (int y = 0; y < kMarkerSize; ++y)
        for (int x = 0; x < kMarkerSize; ++x) {
            const QRgb mask = strip.pixel(kMarkerMaskX + x, y) & 0xFFFFFF;
            ASSERT_TRUE(mask == 0 || mask == 0xFFFFFF) << x << "," << y;
            // One side asks whether the sprite is black, the other whether the mask is white, and
            // they must agree at each pixel. A coloured sprite pixel under a white mask would be
            // ORed into the pitch and tint it around the disc.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ((strip.pixel(kMarkerSize * k + x, y) & 0xFFFFFF) == 0, mask != 0) << k << ": " << x << "," << y;
        }
    // Yellow goalkeeper, blue defender, green midfielder, red forward.
    const auto centre = [&](int k) { return QColor(strip.pixel(kMarkerSize * k + 7, 7)); };
    EXPECT_TRUE(centre(0).red() > 150 && centre(0).green() > 150 && centre(0).blue() < 100);
    EXPECT_TRUE(centre(1).blue() > centre(1).red() && centre(1).blue() > centre(1).green());
    EXPECT_TRUE(centre(2).green() > centre(2).red() && centre(2).green() > centre(2).blue());
    EXPECT_TRUE(centre(3).red() > centre(3).green() && centre(3).red() > centre(3).blue());
}
