// The five player pages of the editor window: every control shows one field of the current
// player record and writes it back through the field's Set accessor when it loses the focus
// (the position check boxes of "Player Info" as soon as they are clicked). Lists store the
// position of their chosen item, check boxes 0 or 1, number boxes the number shown.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "gamedata/game_data.h"
#include "gamedata/player_captions.h"
#include "gamedata/gui/editor_helpers.h"
#include "gamedata/gui/face_boots.h"
#include "gamedata/gui/frm_we7_editor.h"
#include "media/gui/bitmap_draw.h"
#include "media/media_pack.h"
#include "media/wav_player.h"

namespace vantrel {

namespace {

// One field of the player record as the pages see it.
#define PLAYER_FIELD(F) PlayerAttribute::k##F

// The items of a field's list, from the captions the players CSV shares (empty for the lists
// that follow the loaded data set, filled at every load).
QStringList Captions(PlayerAttribute field) {
    // The position of a caption in the list is the number stored in the record, so the order in
    // which FixedPlayerCaptions returns them must be kept.
    QStringList items;
    for (const std::string& caption : FixedPlayerCaptions(field)) items << QString::fromStdString(caption);
    return items;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. BuildPlayerPages indexes it with 0 to 10, so it needs at least eleven names in the order
// of kPositionFlags.
const QStringList& PositionCaptions() {
    static const QStringList names = [] {
        QStringList n;
        for (const std::string& name : vantrel::PositionNames()) n << QString::fromStdString(name);
        return n;
    }();
    return names;
}

// One labelled drop-down list and the field it edits. The place of an entry in its table is also
// the index of its control, so reordering a table moves controls and changes their object names.
struct ListControl {
    const char* label;
    PlayerAttribute field;
};

// Entry k belongs to the check box chkInfo(k), whose caption comes separately from
// PositionCaptions()[k]. Changing the order here alone would make a box write the flag of another
// position.
const std::array<PlayerAttribute, 11> kPositionFlags{
    PLAYER_FIELD(GoalKeeperPosition),     PLAYER_FIELD(LiberoPosition),      PLAYER_FIELD(SweeperPosition),
    PLAYER_FIELD(CentralBackwardPosition), PLAYER_FIELD(SideBackwardPosition), PLAYER_FIELD(DefenseHalfPosition),
    PLAYER_FIELD(CentralHalfPosition),    PLAYER_FIELD(SideHalfPosition),    PLAYER_FIELD(OffenseHalfPosition),
    PLAYER_FIELD(CentralForwardPosition), PLAYER_FIELD(WingPosition)};

// Entry k drives cbInfo(k), with its label in lblInfo(5 + k). Nationality has to stay first,
// because FillPlayerLists and RenamePlayerPagesTeam reach it as cbInfo[0].
const std::array<ListControl, 5>& InfoLists() {
    static const std::array<ListControl, 5> lists{{
        {"Nationality", PLAYER_FIELD(Nationality)},  // filled at every load
        {"Position 1", PLAYER_FIELD(Position1)},
        {"Position 2", PLAYER_FIELD(Position2)},
        {"Position 3", PLAYER_FIELD(Position3)},
        {"Dominant Foot", PLAYER_FIELD(DominantFoot)},
    }};
    return lists;
}

// Entries 0 to 19 are laid out in two columns on the page, 20 to 25 inside the "Boots" group.
// FillPlayerLists addresses Hair Style as entry 3 and Boots Model as entry 20, so inserting an
// entry means adjusting those numbers and the split at 20.
const std::array<ListControl, 26>& AppearanceLists() {
    static const std::array<ListControl, 26> lists{{
        {"Skin Color", PLAYER_FIELD(SkinColor)},
        {"Face Height", PLAYER_FIELD(HeadVSize)},
        {"Face Width", PLAYER_FIELD(HeadHSize)},
        {"Hair Style", PLAYER_FIELD(HairStyle)},  // as many as the edition has
        {"Hair Color", PLAYER_FIELD(HairColor)},
        {"Eye Color 1", PLAYER_FIELD(EyeColor1)},
        {"Eye Color 2", PLAYER_FIELD(EyeColor2)},
        {"Bandana Color", PLAYER_FIELD(BandanaColor)},
        {"Facial Hair", PLAYER_FIELD(FacialHair)},
        {"Facial Hair Color", PLAYER_FIELD(FacialHairColor)},
        {"Sunglass", PLAYER_FIELD(Sunglass)},
        {"Sunglass Color", PLAYER_FIELD(SunglassColor)},
        {"Face Mask", PLAYER_FIELD(FaceMask)},
        {"Face Mask Color", PLAYER_FIELD(FaceMaskColor)},
        {"Cap", PLAYER_FIELD(Cap)},
        {"Cap Color", PLAYER_FIELD(CapColor)},
        {"Wristband", PLAYER_FIELD(Wristband)},
        {"Ankle Tape", PLAYER_FIELD(AnkleTape)},
        {"Sleeves", PLAYER_FIELD(Sleeves)},
        {"Physique", PLAYER_FIELD(BodyType)},
        {"Boots Model", PLAYER_FIELD(ShoesModel)},  // as many as the edition has
        {"Base Color", PLAYER_FIELD(ShoesBaseColor)},
        {"Line Color 1", PLAYER_FIELD(ShoesLineColor1)},
        {"Line Color 2", PLAYER_FIELD(ShoesLineColor2)},
        {"Tongue Color", PLAYER_FIELD(ShoesShootColor)},
        {"Studs Color", PLAYER_FIELD(ShoesSpikeColor)},
    }};
    return lists;
}

// Entry 0 edits the same record field as entry 0 of AppearanceLists, so the Skin Color lists of
// two pages both write it. The other seventeen fields appear on this page alone.
const std::array<ListControl, 18>& FaceLists() {
    static const std::array<ListControl, 18> lists{{
        {"Skin Color", PLAYER_FIELD(SkinColor)},
        {"Eyebrow Type", PLAYER_FIELD(EyeBrowType)},
        {"Eyebrow Angle", PLAYER_FIELD(EyeBrowAngle)},
        {"Eyebrow Height", PLAYER_FIELD(EyeBrowHeight)},
        {"Eyes Position", PLAYER_FIELD(EyesPosition)},
        {"Eye Angle", PLAYER_FIELD(EyeAngle)},
        {"Eye Size", PLAYER_FIELD(EyeSize)},
        {"Cheek Type", PLAYER_FIELD(CheekType)},
        {"Nose Type", PLAYER_FIELD(NoseType)},
        {"Nose Length", PLAYER_FIELD(NoseLength)},
        {"Nose Size", PLAYER_FIELD(NoseSize)},
        {"Chin Type", PLAYER_FIELD(ChinType)},
        {"Mouth Type", PLAYER_FIELD(MouthType)},
        {"Lips Size", PLAYER_FIELD(LipsSize)},
        {"Mouth Size", PLAYER_FIELD(MouthSize)},
        {"Mouth Position", PLAYER_FIELD(MouthPosition)},
        {"Chin Length", PLAYER_FIELD(ChinLength)},
        {"Chin Size", PLAYER_FIELD(ChinSize)},
    }};
    return lists;
}

// A number box with its own upper limit; its validation passes 1 and max to ClampNumberText before
// the number is stored.
struct AbilityControl {
    const char* label;
    PlayerAttribute field;
    int max;  // the minimum is 1
};

// Entry k drives txtAbbi(k). Entries 24, 27 and 28 (Consistency, Conditioning, Weak Foot Acc.) end
// at 8 where the others end at 99, so a 12 typed there becomes 8.
const std::array<AbilityControl, 29>& Abilities() {
    static const std::array<AbilityControl, 29> boxes{{
        {"Offense", PLAYER_FIELD(Offense), 99},
        {"Defense", PLAYER_FIELD(Defense), 99},
        {"Body Balance", PLAYER_FIELD(BodyBalance), 99},
        {"Stamina", PLAYER_FIELD(Stamina), 99},
        {"Top Speed", PLAYER_FIELD(TopSpeed), 99},
        {"Acceleration", PLAYER_FIELD(Acceleration), 99},
        {"Response", PLAYER_FIELD(Response), 99},
        {"Agility", PLAYER_FIELD(Agility), 99},
        {"Dribble Acc.", PLAYER_FIELD(DribbleAccuracy), 99},
        {"Dribble Speed", PLAYER_FIELD(DribbleSpeed), 99},
        {"Short Pass Acc.", PLAYER_FIELD(ShortPassAccuracy), 99},
        {"Short Pass Speed", PLAYER_FIELD(ShortPassSpeed), 99},
        {"Long Pass Acc.", PLAYER_FIELD(LongPassAccuracy), 99},
        {"Long Pass Speed", PLAYER_FIELD(LongPassSpeed), 99},
        {"Shoot Acc.", PLAYER_FIELD(ShootAccuracy), 99},
        {"Shoot Power", PLAYER_FIELD(ShootPower), 99},
        {"Shoot Technique", PLAYER_FIELD(ShootTechnique), 99},
        {"Free Kick Acc.", PLAYER_FIELD(FreeKickAccuracy), 99},
        {"Curling", PLAYER_FIELD(Curve), 99},
        {"Header Acc.", PLAYER_FIELD(HeaderAccuracy), 99},
        {"Jump Power", PLAYER_FIELD(JumpPower), 99},
        {"Technique", PLAYER_FIELD(Technique), 99},
        {"Aggression", PLAYER_FIELD(Aggression), 99},
        {"Mentality", PLAYER_FIELD(Mentality), 99},
        {"Consistency", PLAYER_FIELD(Consistency), 8},
        {"Goal Keeper Skills", PLAYER_FIELD(GoalKeeperSkills), 99},
        {"Team Work", PLAYER_FIELD(TeamWork), 99},
        {"Conditioning", PLAYER_FIELD(Conditioning), 8},
        {"Weak Foot Acc.", PLAYER_FIELD(WeakFootAccuracy), 8},
    }};
    return boxes;
}

// A check box and the flag it edits. Captions and field names often differ ("Reaction" edits
// RunningOut, "Feed Kick" edits FeedKick), so go by the field when looking for what a box stores.
struct SkillControl {
    const char* caption;
    PlayerAttribute field;
};

// The two entries on a source line are not side by side on the page: the index runs down the left
// column for 0 to 8 and down the right one from 9, where "1 vs 1 Shooting" stands at the top.
const std::array<SkillControl, 18>& Skills() {
    static const std::array<SkillControl, 18> boxes{{
        {"Dribble Ability", PLAYER_FIELD(Dribbling)},  {"Post Player", PLAYER_FIELD(PostPlayer)},
        {"Positioning", PLAYER_FIELD(Positioning)},    {"Reaction", PLAYER_FIELD(RunningOut)},
        {"Scoring Ability", PLAYER_FIELD(Striker)},    {"Playmaking", PLAYER_FIELD(PlayMaker)},
        {"Passing", PLAYER_FIELD(Passer)},             {"Both Foot Feint", PLAYER_FIELD(Feints)},
        {"PK Kicker", PLAYER_FIELD(PKKicker)},         {"1 vs 1 Shooting", PLAYER_FIELD(1vs1Shoot)},
        {"Long Throw", PLAYER_FIELD(LongThrow)},       {"1-Touch Pass", PLAYER_FIELD(DirectPlay)},
        {"Outside", PLAYER_FIELD(Outside)},            {"Man Marking", PLAYER_FIELD(ManMark)},
        {"D-Line Control", PLAYER_FIELD(DefenseLine)}, {"Feed Kick", PLAYER_FIELD(FeedKick)},
        {"PK Keeper", PLAYER_FIELD(PKKeeper)},         {"1 vs 1 GK", PLAYER_FIELD(1vs1GK)},
    }};
    return boxes;
}

// Entry k drives cbSkill(k); both lists stand under the left column of check boxes.
const std::array<ListControl, 2>& SkillLists() {
    static const std::array<ListControl, 2> lists{{
        {"Injury Tolerance", PLAYER_FIELD(Injury)},
        {"Free Kick Style", PLAYER_FIELD(FreeKickStyle)},
    }};
    return lists;
}

#undef PLAYER_FIELD

// Gives a control the object name by which code outside this file finds it, such as "txtInfo(1)"
// for index 1, and hands the same pointer back with its own type so that creation and naming fit
// in one expression.
template <class W>
W* Named(W* w, const char* name, std::size_t index) {
    w->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index));
    return w;
}

// Positions are relative to the parent, which also owns the label; the caller's pointer is just a
// reference to it.
QLabel* MakeLabel(QWidget* parent, const char* name, std::size_t index, const QString& text, int x, int y, int w,
                  int h = 21) {
    auto* label = Named(new QLabel(text, parent), name, index);
    label->setGeometry(x, y, w, h);
    return label;
}

QComboBox* MakeList(QWidget* parent, const char* name, std::size_t index, const QStringList& items, int x, int y, int w) {
    auto* list = Named(new QComboBox(parent), name, index);
    list->setEditable(false);
    list->addItems(items);
    // This has to follow addItems, because a QComboBox that was empty selects its first item when
    // items are added. With -1 the validations write nothing.
    list->setCurrentIndex(-1);  // nothing chosen until a player is shown
    list->setMaxVisibleItems(20);
    list->setGeometry(x, y, w, 22);
    return list;
}

// No length limit or input mask is set here; what may be typed or stored is decided by the
// handlers BuildPlayerPages registers with OnKeyDown and OnValidate.
QLineEdit* MakeBox(QWidget* parent, const char* name, std::size_t index, int x, int y, int w) {
    auto* box = Named(new QLineEdit(parent), name, index);
    box->setGeometry(x, y, w, 22);
    return box;
}

// Shows a stored value in a list: the item at that position, or no item when it has none.
void ShowPosition(QComboBox* list, int value) { list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1); }

}  // namespace

// The controls of the five player pages.
struct frmWE7Editor::PlayerPages {
    // --- Player Info ---
    std::array<QLineEdit*, 6> txtInfo{};
    std::array<QLabel*, 10> lblInfo{};  // 0–4 the boxes, 5 + k the list k
    std::array<QPushButton*, 1> cmdInfo{};
    // In the order of InfoLists(); list 0 gets its items from the loaded data set.
    std::array<QComboBox*, 5> cbInfo{};
    QGroupBox* fmeInfoPosition = nullptr;
    // In the order of kPositionFlags. They write on the click, so they have no entry among the
    // validators.
    std::array<QCheckBox*, 11> chkInfo{};
    // --- Appearance ---
    std::array<QLineEdit*, 3> txtAppr{};
    // In the order of AppearanceLists(); 0 to 19 are children of the page, 20 to 25 of the "Boots"
    // group.
    std::array<QComboBox*, 26> cbAppr{};
    std::array<QLabel*, 29> lblAppr{};  // 0, 1 and 3 the boxes; list k: k + 2 for k = 0, else k + 3
    QGroupBox* fmeAppr = nullptr;
    PictureBox* picBoot = nullptr;
    // The face type "Face Shape" holds apart from its text (0 = montage face).
    int nFaceType = 0;
    // --- Montage Face ---
    std::array<QComboBox*, 18> cbFace{};
    std::array<QLabel*, 18> lblFace{};
    // --- Abilities ---
    std::array<QLineEdit*, 29> txtAbbi{};
    std::array<QLabel*, 29> lblAbbi{};
    // --- Special Skills ---
    std::array<QCheckBox*, 18> chkSkill{};
    std::array<QComboBox*, 2> cbSkill{};
    std::array<QLabel*, 2> lblSkill{};
};

// Defined here because PlayerPages is a complete type only in this file, and deleting it needs the
// full definition. The struct holds plain pointers, so this frees no controls; those belong to
// their Qt parents.
void frmWE7Editor::PagesDeleter::operator()(PlayerPages* pages) const { delete pages; }

// Reads the number itself, since the box may show "Montage" instead of digits. The pages must have
// been built before.
int frmWE7Editor::FaceType() const { return m_player->nFaceType; }

// Creates the controls, registers what they write, and finally connects the previews. The page
// frames, picFace and m_media must exist already, as they are used here without a test. The
// handlers capture the index k by value, so each keeps its own control after the loop has ended.
void frmWE7Editor::BuildPlayerPages() {
    m_player.reset(new PlayerPages);
    constexpr int kPitch = 28;

    // --- Player Info ---
    QFrame* info = fmePlayer[0];
    const char* const boxLabels[] = {"Player ID", "Full Name", "Back Name", "Age", "Call Name"};
    const int boxWidths[] = {70, 250, 150, 50, 60};
    // Rows are 28 apart starting at 8, so "Call Name" (k = 4) lies at y = 120 and the sixth box,
    // added below without a label, at y = 148.
    for (std::size_t k = 0; k < 5; ++k) {
        const int y = 8 + static_cast<int>(k) * kPitch;
        m_player->lblInfo[k] = MakeLabel(info, "lblInfo", k, QString::fromLatin1(boxLabels[k]), 8, y, 96);
        m_player->txtInfo[k] = MakeBox(info, "txtInfo", k, 110, y, boxWidths[k]);
    }
    m_player->txtInfo[5] = MakeBox(info, "txtInfo", 5, 110, 8 + 5 * kPitch, 150);
    // Read-only keeps the user from typing, not the code from setting text: box 4 still changes
    // through its key handler, and box 5 follows it with the name of the voice.
    for (std::size_t k : {0u, 4u, 5u}) m_player->txtInfo[k]->setReadOnly(true);
    // Boxes that write nothing still select their text when they get the focus.
    m_player->txtInfo[0]->installEventFilter(this);
    m_player->txtInfo[5]->installEventFilter(this);
    // In the Webdings font the character "4" is drawn as a right-pointing play triangle.
    m_player->cmdInfo[0] = Named(new QPushButton(QStringLiteral("4"), info), "cmdInfo", 0);
    QFont play(QStringLiteral("Webdings"));
    play.setPointSize(font().pointSize());
    m_player->cmdInfo[0]->setFont(play);
    // Without the symbol font the play symbol is drawn from the text font.
    if (!QFontInfo(play).exactMatch()) m_player->cmdInfo[0]->setText(QString(QChar(0x25B6)));
    m_player->cmdInfo[0]->setToolTip(QStringLiteral("Play the call name"));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise set off the sound while
    // the user is editing a box.
    m_player->cmdInfo[0]->setAutoDefault(false);
    m_player->cmdInfo[0]->setGeometry(176, 8 + 4 * kPitch, 26, 22);
    // The lists continue the rows after the six boxes, with 8 extra pixels of space: k = 0 lies at
    // y = 184 and k = 4 at y = 296.
    for (std::size_t k = 0; k < m_player->cbInfo.size(); ++k) {
        const int y = 8 + static_cast<int>(k + 6) * kPitch + 8;
        m_player->lblInfo[5 + k] = MakeLabel(info, "lblInfo", 5 + k, QString::fromLatin1(InfoLists()[k].label), 8, y, 96);
        m_player->cbInfo[k] = MakeList(info, "cbInfo", k, Captions(InfoLists()[k].field), 110, y, k == 0 ? 256 : 150);
    }
    m_player->fmeInfoPosition = new QGroupBox(QStringLiteral("Position"), info);
    m_player->fmeInfoPosition->setObjectName(QStringLiteral("fmeInfoPosition"));
    m_player->fmeInfoPosition->setGeometry(376, 4, 170, 30 + 11 * 24);
    for (std::size_t k = 0; k < m_player->chkInfo.size(); ++k) {
        m_player->chkInfo[k] = Named(new QCheckBox(PositionCaptions()[static_cast<qsizetype>(k)], m_player->fmeInfoPosition), "chkInfo", k);
        m_player->chkInfo[k]->setGeometry(12, 22 + static_cast<int>(k) * 24, 150, 22);
        // The clicked signal comes from the user's action and not from setChecked, so
        // FillPlayerPages can set these boxes without writing back into the record.
        connect(m_player->chkInfo[k], &QCheckBox::clicked, this, [this, k](bool checked) {
            if (IsPlayerShown()) Player().SetAttribute(kPositionFlags[k], checked ? 1 : 0);
        });
    }

    // Typing rules and writing of the boxes.
    OnKeyDown(m_player->txtInfo[1], [this](QKeyEvent* e) { return RefuseTypedText(m_player->txtInfo[1], e, FullNameSize - 1, TypingRule::AnyText); });
    // When RefuseTypedText returns true, the key is swallowed and the text stays as it was. The
    // back name follows its own typing rule, the full name takes any text.
    OnKeyDown(m_player->txtInfo[2], [this](QKeyEvent* e) { return RefuseTypedText(m_player->txtInfo[2], e, BackNameSize - 1, TypingRule::BackName); });
    // Steps through the call names from the keyboard: Up lowers the number, Down raises it, Home
    // and End jump to the ends. Other keys leave the number alone but are swallowed too. The
    // record is not touched here; ValidatePlayerText(4) stores the number when the box is left.
    OnKeyDown(m_player->txtInfo[4], [this](QKeyEvent* e) {
        // Without this the box would swallow Tab as well and the user could not leave it by that
        // key.
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
        int n = RoundedNumber(m_player->txtInfo[4]->text());
        switch (e->key()) {
            case Qt::Key_Up: --n; break;
            case Qt::Key_Down: ++n; break;
            case Qt::Key_Home: n = CallNameNone; break;
            case Qt::Key_End: n = CallNameMax; break;
            default: break;
        }
        // Clamping after the step makes Up at CallNameNone and Down at CallNameMax stay where they
        // are instead of wrapping round.
        m_player->txtInfo[4]->setText(QString::number(std::clamp(n, CallNameNone, CallNameMax)));
        ShowCallName();
        return true;
    });
    // Boxes 0 and 5 are left out because they only display. Box 4 is read-only but needs storing,
    // as its key handler changes the number.
    for (std::size_t k = 1; k <= 4; ++k) OnValidate(m_player->txtInfo[k], [this, k] { ValidatePlayerText(static_cast<int>(k)); });
    for (std::size_t k = 0; k < m_player->cbInfo.size(); ++k)
        OnValidate(m_player->cbInfo[k], [this, k] {
            // A list shows nothing when the stored value has no item, and -1 is not written. A
            // stored 9 in a list of five items therefore survives the user passing through the
            // control.
            if (IsPlayerShown() && m_player->cbInfo[k]->currentIndex() >= 0) Player().SetAttribute(InfoLists()[k].field, m_player->cbInfo[k]->currentIndex());
        });
    connect(m_player->cmdInfo[0], &QPushButton::clicked, this, &frmWE7Editor::PlayCallName);

    // --- Appearance ---
    QFrame* appearance = fmePlayer[1];
    const char* const apprBoxes[] = {"Height", "Weight", "Face Shape"};
    // Label 2 is taken by the first list, Skin Color, so "Face Shape" gets label 3 although it is
    // box 2.
    const std::size_t apprBoxLabels[] = {0, 1, 3};
    for (std::size_t k = 0; k < m_player->txtAppr.size(); ++k) {
        const int y = 160 + static_cast<int>(k) * 46;
        m_player->lblAppr[apprBoxLabels[k]] = MakeLabel(appearance, "lblAppr", apprBoxLabels[k], QString::fromLatin1(apprBoxes[k]), 8, y, 84, 16);
        m_player->txtAppr[k] = MakeBox(appearance, "txtAppr", k, 8, y + 17, k == 2 ? 80 : 60);
    }
    // The face type changes through the key handler registered at the end of this function, never
    // by typing digits into the box.
    m_player->txtAppr[2]->setReadOnly(true);
    m_player->txtAppr[2]->installEventFilter(this);
    m_player->fmeAppr = new QGroupBox(QStringLiteral("Boots"), appearance);
    m_player->fmeAppr->setObjectName(QStringLiteral("fmeAppr"));
    m_player->picBoot = new PictureBox(m_player->fmeAppr);
    m_player->picBoot->setObjectName(QStringLiteral("picBoot"));
    for (std::size_t k = 0; k < m_player->cbAppr.size(); ++k) {
        const ListControl& list = AppearanceLists()[k];
        // Skips the label numbers used by the three boxes: list 0 takes 2, list 1 takes 4, and so
        // on up to list 25 with 28, the last of the 29 places.
        const std::size_t label = k == 0 ? 2 : k + 3;
        // For example, k = 13 falls in the second column, fourth row: x = 234, label at y = 130
        // and list at y = 147.
        if (k < 20) {
            // Two columns of ten lists, each under its label.
            const int x = 100 + static_cast<int>(k / 10) * 134, y = 4 + static_cast<int>(k % 10) * 42;
            m_player->lblAppr[label] = MakeLabel(appearance, "lblAppr", label, QString::fromLatin1(list.label), x, y, 128, 16);
            m_player->cbAppr[k] = MakeList(appearance, "cbAppr", k, Captions(list.field), x, y + 17, 126);
        } else {
            // Measured inside the group box. The picture ends at 276, so the six rows start at
            // 284; the last begins at 414 and ends at 436, just inside the group's height of 444.
            const int y = 284 + static_cast<int>(k - 20) * 26;
            m_player->lblAppr[label] = MakeLabel(m_player->fmeAppr, "lblAppr", label, QString::fromLatin1(list.label), 8, y, 92);
            m_player->cbAppr[k] = MakeList(m_player->fmeAppr, "cbAppr", k, Captions(list.field), 102, y, 74);
        }
        OnValidate(m_player->cbAppr[k], [this, k] {
            if (IsPlayerShown() && m_player->cbAppr[k]->currentIndex() >= 0)
                Player().SetAttribute(AppearanceLists()[k].field, m_player->cbAppr[k]->currentIndex());
        });
    }
    m_player->fmeAppr->setGeometry(370, 0, 184, 444);
    m_player->picBoot->setGeometry(7, 20, 170, 256);
    m_player->picBoot->Clear();
    // The limited text is put back into the box first and the record is set from that text, so box
    // and record agree. A typed 210 becomes 205 in both.
    OnValidate(m_player->txtAppr[0], [this] {
        // The box can also lose the focus while no player node is shown; without this test its
        // text would go into whatever the player record holds then.
        if (!IsPlayerShown()) return;
        m_player->txtAppr[0]->setText(ClampNumberText(m_player->txtAppr[0]->text(), 148, 205));
        Player().SetHeight(RoundedNumber(m_player->txtAppr[0]->text()));
    });
    OnValidate(m_player->txtAppr[1], [this] {
        if (!IsPlayerShown()) return;
        m_player->txtAppr[1]->setText(ClampNumberText(m_player->txtAppr[1]->text(), 40, 123));
        Player().SetWeight(RoundedNumber(m_player->txtAppr[1]->text()));
    });

    // --- Montage Face ---
    QFrame* face = fmePlayer[2];
    for (std::size_t k = 0; k < m_player->cbFace.size(); ++k) {
        // Two columns of nine: k = 8 ends the first at y = 232, and k = 9 starts the second at x =
        // 326, y = 8.
        const int x = 100 + static_cast<int>(k / 9) * 226, y = 8 + static_cast<int>(k % 9) * kPitch;
        m_player->lblFace[k] = MakeLabel(face, "lblFace", k, QString::fromLatin1(FaceLists()[k].label), x, y, 120);
        m_player->cbFace[k] = MakeList(face, "cbFace", k, Captions(FaceLists()[k].field), x + 124, y, 70);
        OnValidate(m_player->cbFace[k], [this, k] {
            if (IsPlayerShown() && m_player->cbFace[k]->currentIndex() >= 0) Player().SetAttribute(FaceLists()[k].field, m_player->cbFace[k]->currentIndex());
        });
    }

    // --- Abilities: boxes 0–15 on the left, 16–28 on the right ---
    QFrame* abilities = fmePlayer[3];
    for (std::size_t k = 0; k < m_player->txtAbbi.size(); ++k) {
        // The right column restarts at the top: k = 15 lies at y = 411 on the left, k = 16 at y =
        // 6 on the right.
        const int x = k < 16 ? 8 : 280, y = 6 + static_cast<int>(k < 16 ? k : k - 16) * 27;
        m_player->lblAbbi[k] = MakeLabel(abilities, "lblAbbi", k, QString::fromLatin1(Abilities()[k].label), x, y, 150);
        m_player->txtAbbi[k] = MakeBox(abilities, "txtAbbi", k, x + 156, y, 50);
        OnValidate(m_player->txtAbbi[k], [this, k] {
            if (!IsPlayerShown()) return;
            // The limit is looked up by index when the box is left, so changing a max in
            // Abilities() is enough to change what the box accepts.
            m_player->txtAbbi[k]->setText(ClampNumberText(m_player->txtAbbi[k]->text(), 1, Abilities()[k].max));
            Player().SetAttribute(Abilities()[k].field, RoundedNumber(m_player->txtAbbi[k]->text()));
        });
    }

    // --- Special Skills ---
    QFrame* skills = fmePlayer[4];
    for (std::size_t k = 0; k < m_player->chkSkill.size(); ++k) {
        const int x = k < 9 ? 8 : 280, y = 8 + static_cast<int>(k % 9) * 26;
        m_player->chkSkill[k] = Named(new QCheckBox(QString::fromLatin1(Skills()[k].caption), skills), "chkSkill", k);
        m_player->chkSkill[k]->setGeometry(x, y, 240, 22);
        // Unlike the position boxes these write when they lose the focus, so after a click the
        // record keeps the old value until then. CommitPendingEdit covers a box that still has the
        // focus.
        OnValidate(m_player->chkSkill[k], [this, k] {
            if (IsPlayerShown()) Player().SetAttribute(Skills()[k].field, m_player->chkSkill[k]->isChecked() ? 1 : 0);
        });
    }
    for (std::size_t k = 0; k < m_player->cbSkill.size(); ++k) {
        // Starts below the nine rows of check boxes with a gap of 16, giving y = 258 and y = 286.
        const int y = 8 + 9 * 26 + 16 + static_cast<int>(k) * kPitch;
        m_player->lblSkill[k] = MakeLabel(skills, "lblSkill", k, QString::fromLatin1(SkillLists()[k].label), 8, y, 120);
        m_player->cbSkill[k] = MakeList(skills, "cbSkill", k, Captions(SkillLists()[k].field), 132, y, 60);
        OnValidate(m_player->cbSkill[k], [this, k] {
            if (IsPlayerShown() && m_player->cbSkill[k]->currentIndex() >= 0) Player().SetAttribute(SkillLists()[k].field, m_player->cbSkill[k]->currentIndex());
        });
    }

    // The face and boots previews. Every key of "Face Shape" is the box's own except the ones
    // that move the focus on, so that the user can still leave it from the keyboard.
    FaceBootsControls c;
    c.picFace = picFace;
    c.picBoot = m_player->picBoot;
    c.faceShape = m_player->txtAppr[2];
    // The arrays must be filled by the loops above before they are handed over; earlier they hold
    // null pointers.
    c.cbAppr = m_player->cbAppr;
    c.cbFace = m_player->cbFace;
    // The previews look at the window's own flag through this pointer, which is how
    // FillPlayerPages can hold back redrawing while it sets many lists.
    c.refresh = &bRefresh;
    // Points into PlayerPages, so it is valid as long as m_player keeps the object created at the
    // top of this function.
    c.faceType = &m_player->nFaceType;
    c.showFaceType = [this] { ShowFaceType(); };
    // The sources are fetched through a function, so those found by a later load are used without
    // building this object again. A changed face type goes to the record through the setter passed
    // here, not through a validation.
    auto* faceBoots = new FaceBootsPreviews(
        c, [this] { return m_sources; }, *m_media, [this](int f) { Player().SetFaceType(f); }, this);
    // Passes 0 where the key handler passes a real key code, so the type is adjusted to the skin
    // and shown without a step.
    previews.refreshFaceType = [faceBoots] { faceBoots->FaceShapeKey(0); };
    previews.drawFace = [faceBoots] { faceBoots->DrawFacePreview(); };
    previews.drawBoots = [faceBoots] { faceBoots->DrawBootsPreview(); };
    OnKeyDown(m_player->txtAppr[2], [faceBoots](QKeyEvent* e) {
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
        faceBoots->FaceShapeKey(e->key());
        return true;
    });
    OnValidate(m_player->txtAppr[2], [faceBoots] { faceBoots->FaceShapeLeft(); });
}

// Tells the line edits of the Info, Appearance and Abilities pages from other objects by comparing
// addresses. Lists, check boxes and the play button give false.
bool frmWE7Editor::IsPlayerPageBox(const QObject* control) const {
    const auto in = [control](const auto& boxes) { return std::ranges::find(boxes, control) != boxes.end(); };
    return in(m_player->txtInfo) || in(m_player->txtAppr) || in(m_player->txtAbbi);
}

// Must run after a load and before a player is shown, since ShowPosition can select no item that
// is not there yet.
void frmWE7Editor::FillPlayerLists() {
    QComboBox* nationality = m_player->cbInfo[0];
    // Without this a second load would append its teams after the old ones.
    nationality->clear();
    // The teams go in by id because the stored nationality is the item's position; sorting or
    // skipping names would store the wrong team.
    for (int t = 0; t < kTeamCount; ++t) nationality->addItem(QString::fromStdString(Teams().GetTeamFullName(t)));
    FitDropDownWidth(nationality);
    // The number of hair styles and boots models differs between editions, so these two lists are
    // sized from the layout of the data set in memory.
    SetComboItemCount(m_player->cbAppr[3], m_data->Layout().HairStyleCount);
    SetComboItemCount(m_player->cbAppr[20], m_data->Layout().ShoesModelCount);
}

// Replaces the text in place, so positions and the current choice stay as they are. An id without
// an item, as when the list is still empty, is ignored.
void frmWE7Editor::RenamePlayerPagesTeam(int nTeamID, const QString& name) {
    if (nTeamID >= 0 && nTeamID < m_player->cbInfo[0]->count()) m_player->cbInfo[0]->setItemText(nTeamID, name);
}

// Goes by the key of the node the pages show. The key is empty before the first selection, which
// gives false, and the validations then leave the record alone.
bool frmWE7Editor::IsPlayerShown() const { return m_shownKey.startsWith(QLatin1String("PLYR")); }

// Runs when box k of "Player Info" is left, for k = 1 to 4.
void frmWE7Editor::ValidatePlayerText(int k) {
    if (!IsPlayerShown()) return;
    clsWE7PlayerData& p = Player();
    switch (k) {
        case 1: {
            p.SetFullName(m_player->txtInfo[1]->text().toStdString());
            // The name is read back from the record, so the tree and the title show what was
            // actually stored even where it differs from the typed text.
            const QString stored = QString::fromStdString(p.GetFullName());
            // The node may be missing, as PlayerNode finds one just when the team lists its
            // players; the title is set regardless.
            if (QTreeWidgetItem* node = PlayerNode(SelectedTeam(), SelectedSlot())) node->setText(0, stored);
            fmeDBName->setTitle(stored);
            break;
        }
        case 2: p.SetBackName(m_player->txtInfo[2]->text().toStdString()); break;
        case 3:
            // Ages are kept from 15 to 46: a typed 50 is shown and stored as 46.
            m_player->txtInfo[3]->setText(ClampNumberText(m_player->txtInfo[3]->text(), 15, 46));
            p.SetAge(RoundedNumber(m_player->txtInfo[3]->text()));
            break;
        case 4: p.SetCallName(static_cast<std::int16_t>(RoundedNumber(m_player->txtInfo[4]->text()))); break;
        default: break;
    }
}

// Derives the name box from the number in box 4, not from the record, so it can follow the keys
// before the number is stored. A number with no recorded voice leaves the name empty.
void frmWE7Editor::ShowCallName() {
    const int n = RoundedNumber(m_player->txtInfo[4]->text());
    if (n == CallNameNone)
        m_player->txtInfo[5]->setText(QStringLiteral("NUMBER"));
    else
        m_player->txtInfo[5]->setText(m_archives.voices.InRange(n) ? QString::fromStdString(m_archives.voices.GetFileName(n)) : QString());
    m_player->txtInfo[4]->setCursorPosition(0);
}

void frmWE7Editor::ShowFaceType() { m_player->txtAppr[2]->setText(m_player->nFaceType == 0 ? QStringLiteral("Montage") : QString::number(m_player->nFaceType)); }

// Copies the current record into the controls, so the record of m_nShownPlayer must have been made
// current before the call. Values are shown as stored; limits apply when a box is left.
void frmWE7Editor::FillPlayerPages() {
    clsWE7PlayerData& p = Player();
    m_player->txtInfo[0]->setText(QString::number(m_nShownPlayer));
    m_player->txtInfo[1]->setText(QString::fromStdString(p.GetFullName()));
    m_player->txtInfo[2]->setText(QString::fromStdString(p.GetBackName()));
    m_player->txtInfo[3]->setText(QString::number(p.GetAge()));
    m_player->txtInfo[4]->setText(QString::number(p.GetCallName()));
    // Reads the text of box 4, so it has to come after that text was set.
    ShowCallName();
    for (std::size_t k = 0; k < m_player->cbInfo.size(); ++k) ShowPosition(m_player->cbInfo[k], p.GetAttribute(InfoLists()[k].field));
    // Any stored value other than 1 shows as unchecked.
    for (std::size_t k = 0; k < m_player->chkInfo.size(); ++k) m_player->chkInfo[k]->setChecked(p.GetAttribute(kPositionFlags[k]) == 1);

    // Setting the lists below would otherwise redraw the previews again and again from a mix of
    // the old player and the new one. They are drawn once on purpose when the lists are complete.
    bRefresh = false;
    m_player->txtAppr[0]->setText(QString::number(p.GetHeight()));
    m_player->txtAppr[1]->setText(QString::number(p.GetWeight()));
    m_player->nFaceType = p.GetFaceType();
    // The skin color must be in its list before the face type is refreshed, because the range of
    // types depends on the skin.
    for (std::size_t k = 0; k < m_player->cbAppr.size(); ++k) ShowPosition(m_player->cbAppr[k], p.GetAttribute(AppearanceLists()[k].field));
    if (previews.refreshFaceType)
        previews.refreshFaceType();
    else
        ShowFaceType();
    for (std::size_t k = 0; k < m_player->cbFace.size(); ++k) ShowPosition(m_player->cbFace[k], p.GetAttribute(FaceLists()[k].field));
    // Comes after the montage lists are set, so that the picture is drawn from this player's
    // parts.
    if (previews.drawFace) previews.drawFace();
    if (previews.drawBoots) previews.drawBoots();
    // Has to be restored on the way out, or later changes by the user would no longer redraw the
    // previews.
    bRefresh = true;

    for (std::size_t k = 0; k < m_player->txtAbbi.size(); ++k) m_player->txtAbbi[k]->setText(QString::number(p.GetAttribute(Abilities()[k].field)));
    for (std::size_t k = 0; k < m_player->chkSkill.size(); ++k) m_player->chkSkill[k]->setChecked(p.GetAttribute(Skills()[k].field) == 1);
    for (std::size_t k = 0; k < m_player->cbSkill.size(); ++k) ShowPosition(m_player->cbSkill[k], p.GetAttribute(SkillLists()[k].field));
}

// Plays the number stored in the record, so a number just chosen with the keys is heard once the
// validation of box 4 has written it.
void frmWE7Editor::PlayCallName() {
    const int n = Player().GetCallName();
    if (m_archives.voices.InRange(n)) {
        // The voice lies inside the data archive, so it is read in place: from its own start
        // offset, with the archive's end as the limit. Anything not recognised as ADX sound is
        // passed over.
        const std::int64_t at = m_archives.voices.GetFileStartOffset(n);
        const FileExtent& archive = m_data->DataArchiveExtent();
        if (m_media->LoadInfo(archive.sFile, at, archive.End()) == kMediaAdx) {
            // Played to its end before the window goes on; silently nothing without a device.
            if (Bytes wav = m_media->GetSoundWavImage(0); !wav.empty()) PlayWavImageAndWait(std::move(wav));
        }
    }
    // Runs whether or not a sound was played, so no temporary file is left behind by this call.
    m_media->DeleteTemporaryFile();
    // Returns the focus from the button to the number, so the user can go on stepping through the
    // names with the arrow keys.
    m_player->txtInfo[4]->setFocus();
}

}  // namespace vantrel
