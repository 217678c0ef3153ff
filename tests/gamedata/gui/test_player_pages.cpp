// The player pages: what each control shows, when it writes, its typing rules and clamps, the
// call-name keys and the call-name voice, and the helpers the pages share.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "gamedata/gui/editor_helpers.h"
#include "media/wav_player.h"
#include "tests/gamedata/gui/editor_fixture.h"

namespace vantrel::testkit {
namespace {

// The expected texts fix how a number box is read: leading spaces and zeros are dropped, reading
// stops at the first character that can't belong to a plain decimal, and text without a number
// counts as 0 before the range applies. So "abc" within 15 to 46 gives "15", while "-" within 0 to
// 5 gives "0".
TEST(EditorHelpers, ClampNumberTextReadsTheLeadingNumberAndClampsIt) {
    struct Case {
        const char* text;
        double min, max;
        const char* expected;
    };
    // Some rows guard a boundary: "1e5" gives "1" because an exponent is not read, "4 5" gives "4"
    // because a space inside ends the number, "12." loses its bare point, "-0" loses its sign, and
    // the 23-digit text ends at the maximum instead of overflowing.
    const Case cases[] = {
        {"  007x", 0, 99, "7"},  {"300", 1, 99, "99"},   {"abc", 15, 46, "15"}, {"", 1, 8, "1"},
        {"-5", -1, 3492, "-1"},  {"+12", 0, 99, "12"},   {"12.5", 1, 99, "12.5"}, {"12.", 1, 99, "12"},
        {".5x", 0, 1, "0.5"},    {"-0", -1, 1, "0"},     {"1e5", 1, 99, "1"},   {"99999999999999999999999", 1, 2714, "2714"},
        {"-", 0, 5, "0"},        {"4 5", 0, 99, "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampNumberText(QString::fromLatin1(c.text), c.min, c.max), QString::fromLatin1(c.expected)) << c.text;
    // Stored values are rounded, halves to the even neighbour.
    EXPECT_EQ(RoundedNumber(QStringLiteral("2.5")), 2);
    // Together with 2.5 giving 2, this tells rounding to even from plain rounding up, which would
    // give 3 and 4, and from cutting off, which would give 2 and 3.
    EXPECT_EQ(RoundedNumber(QStringLiteral("3.5")), 4);
    EXPECT_EQ(RoundedNumber(QStringLiteral("-2.5")), -2);
    // A value beyond the range of int stops at the largest int instead of wrapping round.
    EXPECT_EQ(RoundedNumber(QStringLiteral("99999999999")), 2147483647);
}

// Item texts count from 1, so index n reads n + 1. Growing appends further numbers and shrinking
// drops the tail, leaving the remaining texts as they were.
TEST(EditorHelpers, SetComboItemCountGrowsAndShrinksTheNumberedList) {
    QComboBox list;
    SetComboItemCount(&list, 3);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.itemText(2), QStringLiteral("3"));
    SetComboItemCount(&list, 5);
    EXPECT_EQ(list.itemText(4), QStringLiteral("5"));
    SetComboItemCount(&list, 2);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.itemText(1), QStringLiteral("2"));
    // A negative count empties the list just as 0 would.
    SetComboItemCount(&list, -1);
    EXPECT_EQ(list.count(), 0);
}

// Each test starts with the window showing the player in team 6, slot 3, and with the same player
// loaded a second time from the folder. The controls can thus be compared with a record that did
// not pass through the window.
class PlayerPagesTest : public EditorTest {
protected:
    clsWE7GameData fresh;  // the folder as it lies on disk
    // Player IDs count from 1, which is why the name offsets below use id - 1; an empty slot has
    // ID 0.
    std::int16_t id = 0;

    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(Load(1));
        ASSERT_TRUE(fresh.LoadGameData(GameFolders::Get().Folder(1)));
        ClickPlayer(6, 3);
        // The ID can be read only after the click has made the player current, and the second
        // record needs it for its Init. A slot without a player would leave nothing to compare, so
        // 0 ends the set-up here.
        id = w->Player().ID();
        ASSERT_GT(id, 0);
        fresh.PlayerData().Init(id);
    }
    clsWE7PlayerData& Stored() { return fresh.PlayerData(); }
};

TEST_F(PlayerPagesTest, ThePagesShowTheRecord) {
    EXPECT_EQ(Box(*w, "txtInfo", 0)->text(), QString::number(id));
    EXPECT_EQ(Box(*w, "txtInfo", 1)->text(), QString::fromStdString(Stored().GetFullName()));
    // The caption is compared with the box, not with the record, so the two places showing the
    // name must agree.
    EXPECT_EQ(NameFrame(*w)->title(), Box(*w, "txtInfo", 1)->text());
    EXPECT_EQ(Box(*w, "txtInfo", 2)->text(), QString::fromStdString(Stored().GetBackName()));
    EXPECT_EQ(Box(*w, "txtInfo", 3)->text(), QString::number(Stored().GetAge()));
    EXPECT_EQ(Box(*w, "txtInfo", 4)->text(), QString::number(Stored().GetCallName()));
    EXPECT_EQ(List(*w, "cbInfo", 0)->currentIndex(), Stored().GetNationality());
    EXPECT_EQ(List(*w, "cbInfo", 2)->currentIndex(), Stored().GetPosition2());
    EXPECT_EQ(List(*w, "cbInfo", 2)->count(), 12);
    // The second position may be absent: the last of the 12 entries, index 11, stands for that.
    EXPECT_EQ(List(*w, "cbInfo", 2)->itemText(11), QStringLiteral("None"));
    EXPECT_EQ(Check(*w, "chkInfo", 0)->isChecked(), Stored().GetGoalKeeperPosition() == 1);
    EXPECT_EQ(Check(*w, "chkInfo", 10)->isChecked(), Stored().GetWingPosition() == 1);
    EXPECT_EQ(Box(*w, "txtAppr", 0)->text(), QString::number(Stored().GetHeight()));
    // The face type as the skin colour allows it.
    EXPECT_EQ(w->FaceType(), std::min(Stored().GetFaceType(), HighestFaceType(Stored().GetSkinColor(), w->Sources().faceCountBySkin)));
    EXPECT_EQ(List(*w, "cbAppr", 3)->currentIndex(), Stored().GetHairStyle());
    EXPECT_EQ(List(*w, "cbAppr", 25)->currentIndex(), Stored().GetShoesSpikeColor());
    EXPECT_EQ(List(*w, "cbAppr", 9)->itemText(62), QStringLiteral("As Hair Color"));
    EXPECT_EQ(List(*w, "cbFace", 1)->currentIndex(), Stored().GetEyeBrowType());
    EXPECT_EQ(List(*w, "cbFace", 13)->currentIndex(), Stored().GetLipsSize());
    EXPECT_EQ(Box(*w, "txtAbbi", 18)->text(), QString::number(Stored().GetCurve()));
    EXPECT_EQ(Box(*w, "txtAbbi", 28)->text(), QString::number(Stored().GetWeakFootAccuracy()));
    EXPECT_EQ(Check(*w, "chkSkill", 17)->isChecked(), Stored().Get1vs1GK() == 1);
    EXPECT_EQ(List(*w, "cbSkill", 1)->currentIndex(), Stored().GetFreeKickStyle());
    // Controls carry their described names.
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtAbbi(24)")), Box(*w, "txtAbbi", 24));
    EXPECT_EQ(Label(*w, "lblAppr", 2)->text(), QStringLiteral("Skin Color"));
    EXPECT_EQ(Label(*w, "lblAppr", 4)->text(), QStringLiteral("Face Height"));
    EXPECT_EQ(Label(*w, "lblAppr", 28)->text(), QStringLiteral("Studs Color"));
    EXPECT_EQ(Label(*w, "lblAbbi", 24)->text(), QStringLiteral("Consistency"));
}

TEST_F(PlayerPagesTest, NumberBoxesClampWhenLeft) {
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;
        // Reads back the one record field the box writes. The lambdas in the table capture
        // nothing, so they convert to this plain function pointer.
        int (*stored)(clsWE7PlayerData&);
    };
    const Case cases[] = {
        {Box(*w, "txtInfo", 3), "50", "46", [](clsWE7PlayerData& p) { return p.GetAge(); }},
        {Box(*w, "txtInfo", 3), "abc", "15", [](clsWE7PlayerData& p) { return p.GetAge(); }},
        {Box(*w, "txtAbbi", 4), "0", "1", [](clsWE7PlayerData& p) { return p.GetTopSpeed(); }},
        {Box(*w, "txtAbbi", 24), "9", "8", [](clsWE7PlayerData& p) { return p.GetConsistency(); }},
        {Box(*w, "txtAbbi", 27), "5", "5", [](clsWE7PlayerData& p) { return p.GetConditioning(); }},
        {Box(*w, "txtAppr", 0), "250", "205", [](clsWE7PlayerData& p) { return p.GetHeight(); }},
        {Box(*w, "txtAppr", 1), "12", "40", [](clsWE7PlayerData& p) { return p.GetWeight(); }},
        {Box(*w, "txtAbbi", 0), "64.5", "64.5", [](clsWE7PlayerData& p) { return p.GetOffense(); }},
    };
    // The boxes hold their text until they are left, so each round types, leaves, and only then
    // looks at the box and the record. The age box comes twice: "50" is cut to 46, then "abc"
    // counts as 0 and is raised to 15.
    for (const Case& c : cases) {
        TypeAndLeave(c.box, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.shown)) << c.typed;
        // The box may keep a fraction that the record cannot: "64.5" stays as typed, and the
        // record receives 64, the even neighbour.
        EXPECT_EQ(c.stored(w->Player()), RoundedNumber(QString::fromLatin1(c.shown))) << c.typed;
    }
}

TEST_F(PlayerPagesTest, BackNameTakesUpperCaseLettersFullStopsAndSpacesUpToFifteen) {
    QLineEdit* box = Box(*w, "txtInfo", 2);
    box->setFocus();
    box->clear();
    // Lower-case letters are raised as they arrive and the digit is dropped, so seven keys leave
    // six characters.
    QTest::keyClicks(box, QStringLiteral("ab. c1d"));
    EXPECT_EQ(box->text(), QStringLiteral("AB. CD"));
    // Six characters are there already, so e to m fill the nine free places and n to q are
    // refused.
    QTest::keyClicks(box, QStringLiteral("efghijklmnopq"));
    EXPECT_EQ(box->text(), QStringLiteral("AB. CDEFGHIJKLM"));  // the sixteenth is refused
    // A full box must still let editing keys through; the length limit concerns only added
    // characters.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("AB. CDEFGHIJKL"));
    QTest::keyClicks(box, QStringLiteral("m"));
    // A selected character makes room for the one typed over it, and for no more.
    box->setSelection(0, 1);
    // The first z replaces the selected A and keeps the length at 15; the second would be the
    // sixteenth character.
    QTest::keyClicks(box, QStringLiteral("zz"));
    EXPECT_EQ(box->text(), QStringLiteral("ZB. CDEFGHIJKLM"));
    Leave();
    EXPECT_EQ(w->Player().GetBackName(), "ZB. CDEFGHIJKLM");
}

TEST_F(PlayerPagesTest, VisitingTheNameBoxesKeepsEveryByteOfTheNames) {
    // A full name with each byte Windows-1252 leaves unassigned, and a back name with one:
    // shown and left again, both are stored back byte for byte.
    const Bytes full = {0x81, 'A', 0x8D, 0x8F, 0x90, 0x9D, 0xE9, 0x80};
    const Bytes back = {'B', 0x90, 'C'};
    // The subspan is a view into the loaded database, so writing to it changes the game data in
    // place, and reading it later shows what was saved. Each full name takes 46 bytes: ID 3 would
    // start 92 bytes after the first name.
    auto fullField = w->GameData().DatabaseImage().subspan(w->GameData().Layout().FullNamesAt + (id - 1) * 46, 46);
    // Zeros go in first so that the eight name bytes are followed by a terminator and no rest of
    // the old name.
    std::fill(fullField.begin(), fullField.end(), std::uint8_t{0});
    std::copy(full.begin(), full.end(), fullField.begin());
    w->Player().SetBackName(AnsiToText(back));
    // Going to another player and back fills the boxes anew, this time with the planted names.
    ClickPlayer(6, 4);
    ClickPlayer(6, 3);
    // Nothing is typed here: taking and giving up the focus alone runs the boxes' leave handling,
    // where a lossy conversion would damage the names.
    for (QLineEdit* box : {Box(*w, "txtInfo", 1), Box(*w, "txtInfo", 2)}) {
        box->setFocus();
        Leave();
    }
    // The record has to reach the database image before the bytes are compared; the full name's
    // view already held the planted bytes, so only a save puts the round trip to the test.
    w->Player().Save();
    EXPECT_TRUE(std::equal(full.begin(), full.end(), fullField.begin()));
    // The byte after the name must still be zero, or the stored name would have grown.
    EXPECT_EQ(fullField[full.size()], 0);
    const auto backField = w->GameData().DatabaseImage().subspan(w->GameData().Layout().BackNamesAt + (id - 1) * 16, 16);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), backField.begin()));
}

TEST_F(PlayerPagesTest, FullNameTypingStopsAt45BytesAndRenamesNodeAndCaption) {
    QLineEdit* box = Box(*w, "txtInfo", 1);
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, QString(44, QLatin1Char('a')));
    // A character beyond ASCII as the keyboard sends it: one byte in the game's code page.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00e9"));
    // The accented letter is the 45th byte in the code page, though it would take two in UTF-8, so
    // it still fits and "xyz" does not. sendEvent delivers at once and takes no ownership, so an
    // event on the stack will do.
    QApplication::sendEvent(box, &accented);
    QTest::keyClicks(box, QStringLiteral("xyz"));
    EXPECT_EQ(box->text(), QString(44, QLatin1Char('a')) + QStringLiteral("\u00e9"));
    // A name pasted beyond the field reaches the record cut to its 46 bytes.
    box->setText(QString(60, QLatin1Char('b')));
    // Kept as a pointer because the current item changes further down, where the old node's text
    // is checked once more.
    QTreeWidgetItem* node = Tree(*w, "tvwDBType")->currentItem();
    Leave();
    // Typing stops at 45 bytes, but setText goes round the key filter, and the record then uses
    // the whole field, with no byte left for a terminator.
    EXPECT_EQ(w->Player().GetFullName(), std::string(46, 'b'));
    EXPECT_EQ(node->text(0), QString(46, QLatin1Char('b')));
    EXPECT_EQ(NameFrame(*w)->title(), QString(46, QLatin1Char('b')));

    // Renaming, then clicking another node: the old node has its new name first.
    box->setFocus();
    box->setText(QStringLiteral("NEW NAME"));
    const QRect row = Tree(*w, "tvwDBType")->visualItemRect(Team(6));
    // visualItemRect gives viewport coordinates, so the click goes to the viewport; 40 pixels in
    // from the left edge lands within the row. A real click also brings in the change of focus and
    // of selection whose order matters here.
    QTest::mouseClick(Tree(*w, "tvwDBType")->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
    EXPECT_EQ(node->text(0), QStringLiteral("NEW NAME"));
    EXPECT_EQ(Tree(*w, "tvwDBType")->currentItem(), Team(6));
    EXPECT_EQ(w->TabMode(), 1);
}

// The keys walk a range from -1, which shows "NUMBER" instead of a file name, up to 3492. Home and
// End jump to its ends, Up and Down go one step, and Up at -1 stays put.
TEST_F(PlayerPagesTest, CallNameKeys) {
    QLineEdit* box = Box(*w, "txtInfo", 4);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_EQ(box->text(), QStringLiteral("-1"));
    EXPECT_EQ(Box(*w, "txtInfo", 5)->text(), QStringLiteral("NUMBER"));
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->text(), QStringLiteral("-1"));
    // Two steps, from -1 over 0 to 1.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->text(), QStringLiteral("1"));
    EXPECT_EQ(Box(*w, "txtInfo", 5)->text(), QString::fromStdString(w->Archives().voices.GetFileName(1)));
    // Without this, the comparison above would also hold if both names were empty.
    EXPECT_FALSE(Box(*w, "txtInfo", 5)->text().isEmpty());
    // The synthetic archive is shorter than the last call name: no file name.
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(box->text(), QStringLiteral("3492"));
    EXPECT_EQ(Box(*w, "txtInfo", 5)->text(), QString());
    // Typing changes nothing; the number is written when the box is left.
    QTest::keyClicks(box, QStringLiteral("12"));
    EXPECT_EQ(box->text(), QStringLiteral("3492"));
    EXPECT_EQ(box->cursorPosition(), 0);
    // Moving through the numbers has changed only the box so far; the record still has its old
    // call name.
    EXPECT_NE(w->Player().GetCallName(), 3492);
    Leave();
    EXPECT_EQ(w->Player().GetCallName(), 3492);
}

TEST_F(PlayerPagesTest, PositionFlagsWriteOnClickSkillsWhenLeft) {
    const int keeper = w->Player().GetGoalKeeperPosition();
    Check(*w, "chkInfo", 0)->click();
    // The flag is 0 or 1, so 1 - keeper is its opposite whichever way the player starts.
    EXPECT_EQ(w->Player().GetGoalKeeperPosition(), 1 - keeper);

    const int kicker = w->Player().GetPKKicker();
    // A check box on a hidden page cannot take the focus, and this test depends on giving it and
    // losing it again.
    ChooseTab(4);
    Check(*w, "chkSkill", 8)->setFocus();
    QTest::keyClick(Check(*w, "chkSkill", 8), Qt::Key_Space);
    // Space has toggled the box, yet the record keeps its old value until the focus goes.
    EXPECT_EQ(w->Player().GetPKKicker(), kicker);
    Leave();
    EXPECT_EQ(w->Player().GetPKKicker(), 1 - kicker);
}

TEST_F(PlayerPagesTest, ListsWriteTheChosenPositionWhenLeft) {
    // Each list is used with its own page in front: appearance on tab 1, face on tab 2, general
    // information on tab 0.
    ChooseTab(1);
    Choose(List(*w, "cbAppr", 18), 2);  // Sleeves: Always Long
    EXPECT_EQ(w->Player().GetSleeves(), 2);
    ChooseTab(2);
    Choose(List(*w, "cbFace", 7), 3);  // Cheek Type D
    EXPECT_EQ(w->Player().GetCheekType(), 3);
    ChooseTab(0);
    Choose(List(*w, "cbInfo", 0), 172);
    EXPECT_EQ(w->Player().GetNationality(), 172);
    // A list with no chosen item writes nothing.
    const int foot = w->Player().GetDominantFoot();
    // Position -1 is how a combo box says that nothing is chosen; written as it stands, it would
    // be no valid value for the foot.
    Choose(List(*w, "cbInfo", 4), -1);
    EXPECT_EQ(w->Player().GetDominantFoot(), foot);
    // Edits stay with the player when another is shown and this one again.
    ClickPlayer(6, 4);
    ClickPlayer(6, 3);
    EXPECT_EQ(List(*w, "cbAppr", 18)->currentIndex(), 2);
    EXPECT_EQ(List(*w, "cbInfo", 0)->currentIndex(), 172);
}

// A sound output that records what it was asked to play and that the player waited.
class RecordingOutput final : public SoundOutput {
public:
    std::vector<std::string> events;
    bool Open(const PcmFormat&) override {
        events.push_back("open");
        return true;
    }
    // Only the length is noted; the samples are ignored. Reporting success lets playback go on to
    // the wait and the close.
    bool Write(const std::uint8_t*, std::int64_t length) override {
        events.push_back("write " + std::to_string(length));
        return true;
    }
    void Close() override { events.push_back("close"); }
    void WaitUntilEnded() override { events.push_back("wait"); }
};

TEST_F(PlayerPagesTest, PlayingTheCallNameWaitsForTheVoice) {
    RecordingOutput sound;
    SetSoundOutput(&sound);
    // The number is set in the record alone and the box is not refreshed, so the button has to go
    // by the record.
    w->Player().SetCallName(2);
    Button(*w, "cmdInfo", 0)->click();
    // Open, one write, wait and close. The count must be right before the entries are indexed,
    // hence the assertion that ends the test.
    ASSERT_EQ(sound.events.size(), 4u);
    // The wait has to come before the close, or the output would be shut while the voice is still
    // sounding.
    EXPECT_EQ(sound.events[2], "wait");
    EXPECT_EQ(sound.events[3], "close");
    EXPECT_TRUE(Box(*w, "txtInfo", 4)->hasFocus());
    // No voice for the number: nothing plays.
    sound.events.clear();
    w->Player().SetCallName(-1);
    Button(*w, "cmdInfo", 0)->click();
    // 3000 lies within the range of call names but past the end of the synthetic archive, so it
    // takes another path to silence than -1 does.
    w->Player().SetCallName(3000);
    Button(*w, "cmdInfo", 0)->click();
    EXPECT_TRUE(sound.events.empty());
    SetSoundOutput(nullptr);
}

TEST_F(PlayerPagesTest, AnEmptySlotShowsUnregisteredAndWritesNothing) {
    // Empty slot 0 of team 6 on the Squad page, then show it.
    ClickTeam(6);
    ChooseTab(1);
    // This button removes the player from the selected row; the click on slot 0 that follows then
    // shows player ID 0.
    Button(*w, "cmdSquad", 1)->click();
    ClickPlayer(6, 0);
    EXPECT_EQ(Box(*w, "txtInfo", 1)->text(), QStringLiteral("UNREGISTERED"));
    EXPECT_EQ(Box(*w, "txtInfo", 0)->text(), QStringLiteral("0"));
    // Leaving the box would normally rename the node and the record; with no player behind the
    // slot the typed name is dropped, and the node keeps its text.
    TypeAndLeave(Box(*w, "txtInfo", 1), QStringLiteral("SOMEBODY"));
    EXPECT_EQ(Tree(*w, "tvwDBType")->currentItem()->text(0), QStringLiteral("UNREGISTERED"));
}

}  // namespace
}  // namespace vantrel::testkit
