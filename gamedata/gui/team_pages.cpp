// The two team pages of the editor window and the kicker pop-up of its tree. "Team Info"
// edits the team's names and its six kicker roles, "Squad" which player sits in each squad
// slot, the slots' shirt numbers, their order, and exchanges of players with any team. Every
// change goes at once into the team record (names and kicker boxes when they lose the focus).
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <optional>

#include "gamedata/game_data.h"
#include "gamedata/gui/editor_helpers.h"
#include "gamedata/gui/frm_we7_editor.h"
#include "uikit/twips.h"
#include "uikit/ui_services.h"

namespace vantrel {

namespace {

// Kicker roles belong to the teams that have a formation.
bool IsKickerTeam(int t) { return t >= 0 && t < kFormationTeamCount; }

// A column whose cells are never edited in place.
class ReadOnlyColumn final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The edit flag of a tree item holds for its whole row, so the rows FillSquad makes editable
    // would open an editor in this column too; returning none keeps it closed.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// The slot of a list's selected row, −1 without one.
int SelectedRow(const QTreeWidget* list) {
    // Both lists allow a single selection, so the first selected item is the only one.
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.isEmpty() ? -1 : list->indexOfTopLevelItem(rows.first());
}

// A row outside the list, such as 0 in an empty squad, leaves the list with nothing selected,
// because topLevelItem then returns null.
void SelectRow(QTreeWidget* list, int row) {
    list->clearSelection();
    if (QTreeWidgetItem* item = list->topLevelItem(row)) {
        list->setCurrentItem(item);
        item->setSelected(true);
        list->scrollToItem(item);
    }
}

QTreeWidget* MakeSquadList(QWidget* parent, int index, const QStringList& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("lvwSquad(%1)").arg(index));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    KeepSelectionShown(list);
    return list;
}

}  // namespace

void frmWE7Editor::BuildTeamPages() {
    // --- Team Info ---
    QFrame* info = fmeTeam[0];
    // The two names, then (a little apart) the six kicker boxes; there is no box 2.
    for (std::size_t k = 0; k < txtTeamInfo.size(); ++k) {
        // Element 2 gets neither label nor box, so code that walks these arrays has to step over
        // it, as FillTeamInfo does by starting at 3.
        if (k == 2) continue;
        // Box k stands for kicker role k − 3: box 3 is role 0, box 4 role 1. The same offset is
        // used wherever a box meets a role.
        const char* caption = k == 0 ? "Team Name" : k == 1 ? "Short Team Name" : kKickerRoleNames[k - 3];
        const int y = k < 2 ? 8 + static_cast<int>(k) * 28 : 80 + static_cast<int>(k - 3) * 28;
        lblTeamInfo[k] = new QLabel(QString::fromLatin1(caption), info);
        lblTeamInfo[k]->setObjectName(QStringLiteral("lblTeamInfo(%1)").arg(k));
        lblTeamInfo[k]->setGeometry(8, y, 130, 22);
        txtTeamInfo[k] = new QLineEdit(info);
        txtTeamInfo[k]->setObjectName(QStringLiteral("txtTeamInfo(%1)").arg(k));
        txtTeamInfo[k]->setGeometry(144, y, k == 0 ? 300 : k == 1 ? 50 : 240, 22);
        // A kicker box takes no typed text; its player is changed with the arrow keys in the
        // handler further down.
        if (k >= 3) txtTeamInfo[k]->setReadOnly(true);
    }
    OnKeyDown(txtTeamInfo[0], [this](QKeyEvent* e) {
        const int t = SelectedTeam();
        // The name width belongs to the selected team's row, so the limit is looked up at each key
        // press rather than fixed when the page is built.
        return RefuseTypedText(txtTeamInfo[0], e, Teams().NameRow(t).FullNameWidth - 1, TypingRule::AnyText);
    });
    OnKeyDown(txtTeamInfo[1], [this](QKeyEvent* e) { return RefuseTypedText(txtTeamInfo[1], e, 3, TypingRule::Letters); });
    OnValidate(txtTeamInfo[0], [this] {
        // Leaving the box also happens when the names are only shown, and then nothing may be
        // written.
        if (!IsTeamShown() || txtTeamInfo[0]->isReadOnly()) return;
        const int t = SelectedTeam();
        Teams().SetTeamFullName(t, txtTeamInfo[0]->text().toStdString());
        // The name as stored (cut to its field) everywhere the team is named.
        const QString stored = QString::fromStdString(Teams().GetTeamFullName(t));
        fmeDBName->setTitle(stored);
        // The tree shows the team number before the name, as in "12. Name", while the two combo
        // boxes show the name alone and use the team number as their row.
        if (QTreeWidgetItem* node = TeamNode(t)) node->setText(0, QString::number(t) + QStringLiteral(". ") + stored);
        if (t < cbInfo[0]->count()) cbInfo[0]->setItemText(t, stored);
        if (t < cbSquad->count()) cbSquad->setItemText(t, stored);
    });
    OnValidate(txtTeamInfo[1], [this] {
        if (IsTeamShown()) Teams().SetTeamShortName(SelectedTeam(), txtTeamInfo[1]->text().toStdString());
    });
    for (std::size_t k = 3; k < txtTeamInfo.size(); ++k) {
        // Up and Down step through the squad slots, and only nKickerSlot and the shown name change
        // here; the team record follows when the box is validated. Any other key except Tab and
        // Backtab just shows the current player again.
        OnKeyDown(txtTeamInfo[k], [this, k](QKeyEvent* e) {
            if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
            const int t = SelectedTeam();
            int slot = nKickerSlot[k];
            if (e->key() == Qt::Key_Up) --slot;
            if (e->key() == Qt::Key_Down) ++slot;
            // For an empty squad SquadSize − 1 would be −1, and std::clamp needs an upper bound
            // that is not below the lower one, so the bound stays at 0. Up in slot 0 gives −1 and
            // is brought back to 0.
            const int last = std::max(0, clsWE7TeamData::SquadSize(t) - 1);
            nKickerSlot[k] = std::clamp(slot, 0, last);
            txtTeamInfo[k]->setText(PlayerName(Teams().GetTeamPlayerID(t, nKickerSlot[k])));
            // A name longer than the box is shown from its beginning.
            txtTeamInfo[k]->setCursorPosition(0);
            return true;
        });
        // What is stored for a role is the squad slot, not the player's id, so the name in the box
        // is always looked up through the slot.
        OnValidate(txtTeamInfo[k], [this, k] {
            const int t = SelectedTeam();
            if (IsTeamShown() && IsKickerTeam(t)) Teams().SetTeamKickers(t, static_cast<int>(k) - 3, nKickerSlot[k]);
        });
    }

    // --- Squad ---
    QFrame* squad = fmeTeam[1];
    lvwSquad[0] = MakeSquadList(squad, 0, {QStringLiteral("No."), QStringLiteral("Name")});
    lvwSquad[0]->setGeometry(8, 8, 230, 400);
    lvwSquad[0]->header()->setStretchLastSection(true);
    lvwSquad[0]->header()->resizeSection(0, Px(500));
    // Only the "No." text is edited in place: a click on the selected row, or F2.
    lvwSquad[0]->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of a delegate; making the list its parent gets it deleted
    // with the list.
    lvwSquad[0]->setItemDelegateForColumn(1, new ReadOnlyColumn(lvwSquad[0]));
    // itemChanged comes for changes made by code as well as by the user, which is why code that
    // sets row texts raises m_bFillingSquad first.
    connect(lvwSquad[0], &QTreeWidget::itemChanged, this, &frmWE7Editor::OnShirtNumberEdited);
    lvwSquad[1] = MakeSquadList(squad, 1, {QStringLiteral("Name")});
    lvwSquad[1]->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwSquad[1]->setGeometry(336, 38, 210, 370);
    cbSquad = new QComboBox(squad);
    cbSquad->setObjectName(QStringLiteral("cbSquad"));
    cbSquad->setMaxVisibleItems(20);
    cbSquad->setGeometry(336, 8, 210, 22);
    // The user's choice, even of the team already shown, lists it again.
    connect(cbSquad, &QComboBox::activated, this, [this] { FillOtherSquad(); });
    lblSquad = new QLabel(QStringLiteral("Total Players:"), squad);
    lblSquad->setObjectName(QStringLiteral("lblSquad"));
    lblSquad->setGeometry(8, 414, 230, 22);
    // The position in this array is the number OnSquadButton switches on, so captions, tops and
    // cases must keep the same order.
    const char* const buttons[] = {"&Add", "&Remove", "Transfer", "Move Up", "Move Down"};
    const int tops[] = {38, 68, 120, 172, 202};
    for (std::size_t k = 0; k < cmdSquad.size(); ++k) {
        cmdSquad[k] = new QPushButton(QString::fromLatin1(buttons[k]), squad);
        cmdSquad[k]->setObjectName(QStringLiteral("cmdSquad(%1)").arg(k));
        // In a dialog an auto-default button is pressed by Enter, which could change the squad
        // while the user only meant to finish an entry.
        cmdSquad[k]->setAutoDefault(false);
        cmdSquad[k]->setGeometry(246, tops[k], 82, 26);
        connect(cmdSquad[k], &QPushButton::clicked, this, [this, k] { OnSquadButton(static_cast<int>(k)); });
    }

    // --- the kicker pop-up of the tree ---
    MnuPopup = new QMenu(this);
    MnuPopup->setObjectName(QStringLiteral("MnuPopup"));
    MnuPopupSetKickersCaptainMain = MnuPopup->addMenu(QStringLiteral("Set Kickers Captain"));
    MnuPopupSetKickersCaptainMain->setObjectName(QStringLiteral("MnuPopupSetKickersCaptainMain"));
    for (std::size_t r = 0; r < MnuPopupSetKickersCaptain.size(); ++r) {
        QAction* item = MnuPopupSetKickersCaptainMain->addAction(QString::fromLatin1(kKickerRoleNames[r]));
        item->setObjectName(QStringLiteral("MnuPopupSetKickersCaptain(%1)").arg(r));
        item->setCheckable(true);
        // The role number is captured by value, since r is gone by the time the item is triggered.
        connect(item, &QAction::triggered, this, [this, r] { OnKickerRole(static_cast<int>(r)); });
        MnuPopupSetKickersCaptain[r] = item;
    }
}

// Handlers that write to the team record ask this first, because the tree may have something other
// than a team on show.
bool frmWE7Editor::IsTeamShown() const { return m_shownKey.startsWith(QLatin1String("TEAM")); }

// Takes the box number, 3 or higher, and loads slot, name and visibility together. nKickerSlot
// must match the name shown, as the arrow keys count on from it.
void frmWE7Editor::ShowKicker(int nBox, int nTeamID) {
    const auto k = static_cast<std::size_t>(nBox);
    if (IsKickerTeam(nTeamID)) {
        nKickerSlot[k] = Teams().GetTeamKickers(nTeamID, nBox - 3);
        txtTeamInfo[k]->setText(PlayerName(Teams().GetTeamPlayerID(nTeamID, nKickerSlot[k])));
        txtTeamInfo[k]->setCursorPosition(0);
    } else {
        // Without this reset the slot of the team shown before would remain behind the hidden box.
        nKickerSlot[k] = 0;
        txtTeamInfo[k]->clear();
    }
    txtTeamInfo[k]->setVisible(IsKickerTeam(nTeamID));
    lblTeamInfo[k]->setVisible(IsKickerTeam(nTeamID));
}

void frmWE7Editor::FillTeamInfo(int nTeamID) {
    txtTeamInfo[0]->setText(QString::fromStdString(Teams().GetTeamFullName(nTeamID)));
    // Names the data set could not place in the executable are shown but not changed.
    txtTeamInfo[0]->setReadOnly(!Teams().NamesEditable());
    txtTeamInfo[1]->setText(QString::fromStdString(Teams().GetTeamShortName(nTeamID)));
    txtTeamInfo[1]->setReadOnly(!Teams().NamesEditable());
    for (int box = 3; box < static_cast<int>(txtTeamInfo.size()); ++box) ShowKicker(box, nTeamID);
}

// While m_bFillingSquad is set, OnShirtNumberEdited returns at once, so showing a squad never
// writes back into the record.
void frmWE7Editor::FillSquad(int nTeamID) {
    m_bFillingSquad = true;
    lvwSquad[0]->clear();
    QList<QTreeWidgetItem*> rows;
    for (int s = 0; s < clsWE7TeamData::SquadSize(nTeamID); ++s) {
        // Shirt numbers are stored one lower than shown: a stored 9 appears as 10.
        auto* row = new QTreeWidgetItem(QStringList{QString::number(Teams().GetTeamShirtNumber(nTeamID, s) + 1),
                                                    PlayerName(Teams().GetTeamPlayerID(nTeamID, s))});
        // Tree items are not editable by default; without this flag the list's edit triggers would
        // have no effect.
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        rows.push_back(row);
    }
    lvwSquad[0]->addTopLevelItems(rows);
    SelectRow(lvwSquad[0], 0);
    m_bFillingSquad = false;
    // Setting the index from code does not emit activated, so the other list has to be filled by
    // the explicit call that follows.
    cbSquad->setCurrentIndex(cbSquad->count() > 0 ? 0 : -1);
    FillOtherSquad();
}

// Lists the squad chosen in cbSquad and keeps the selected position, not the selected player. With
// row 4 selected, position is 5: a new list of 23 rows selects row 4 again, one of only 4 rows
// selects nothing. If nothing was selected before, the first row is taken.
void frmWE7Editor::FillOtherSquad() {
    const int other = cbSquad->currentIndex();
    // Must be read before clear(), which drops the selection.
    const int row = SelectedRow(lvwSquad[1]);
    const int position = row < 0 ? 1 : row + 1;
    lvwSquad[1]->clear();
    QList<QTreeWidgetItem*> rows;
    for (int s = 0; s < clsWE7TeamData::SquadSize(other); ++s)
        rows.push_back(new QTreeWidgetItem(QStringList{PlayerName(Teams().GetTeamPlayerID(other, s))}));
    lvwSquad[1]->addTopLevelItems(rows);
    // The row at the same position is chosen again, the last row included.
    if (position <= lvwSquad[1]->topLevelItemCount()) SelectRow(lvwSquad[1], position - 1);
}

// Reached for each change of a row, so changes made by code and those in the name column are
// filtered out first. The text is then limited to 1 to 99 and stored one lower: 10 is stored as 9.
void frmWE7Editor::OnShirtNumberEdited(QTreeWidgetItem* row, int column) {
    if (m_bFillingSquad || column != 0 || !IsTeamShown()) return;
    const int t = SelectedTeam(), s = lvwSquad[0]->indexOfTopLevelItem(row);
    if (s < 0 || s >= clsWE7TeamData::SquadSize(t)) return;
    const QString shown = ClampNumberText(row->text(0), 1, 99);
    // Writing the corrected text emits itemChanged again; the flag stops that second call from
    // entering here.
    m_bFillingSquad = true;
    row->setText(0, shown);
    m_bFillingSquad = false;
    Teams().SetTeamShirtNumber(t, s, static_cast<std::uint8_t>(RoundedNumber(shown) - 1));
}

// Shows one slot again from the team record, so call it after the record has been changed. The
// squad row is touched only when the team is the selected one, the tree node whenever there is
// one.
void frmWE7Editor::ShowSlotChange(int nTeamID, int nSlot) {
    const int id = Teams().GetTeamPlayerID(nTeamID, nSlot);
    if (nTeamID == SelectedTeam()) {
        if (QTreeWidgetItem* row = lvwSquad[0]->topLevelItem(nSlot)) {
            m_bFillingSquad = true;
            row->setText(0, QString::number(Teams().GetTeamShirtNumber(nTeamID, nSlot) + 1));
            row->setText(1, PlayerName(id));
            m_bFillingSquad = false;
        }
    }
    if (QTreeWidgetItem* node = PlayerNode(nTeamID, nSlot)) {
        node->setText(0, PlayerName(id));
        if (!imlFlag.isEmpty()) node->setIcon(0, Flag(PlayerNationality(id)));
    }
}

// Each case first changes the record and leaves the display to the common lines at the end; a case
// that returns early has changed nothing.
void frmWE7Editor::OnSquadButton(int nButton) {
    const int t = SelectedTeam();
    const int s = SelectedRow(lvwSquad[0]);
    const int size = clsWE7TeamData::SquadSize(t);
    if (!IsTeamShown() || s < 0 || s >= size) return;
    int other = -1, o = -1;  // the second slot a Transfer or a move changes
    switch (nButton) {
        case 0: {  // Add
            const int last = GameData().Layout().PlayerCount - 1;
            const std::optional<QString> answer = Ui().InputBox(
                this, QStringLiteral("Player ID (1 - %1):").arg(last), AppTitle(), QStringLiteral("1"));
            // Cancelling and an empty answer both leave the slot as it was.
            if (!answer || answer->isEmpty()) return;
            int id = RoundedNumber(*answer);
            // 0 is let through because it marks an empty slot; other numbers are brought into
            // range, so −5 becomes 1.
            if (id != 0) id = std::clamp(id, 1, last);
            Teams().SetTeamPlayerID(t, s, static_cast<std::int16_t>(id));
            break;
        }
        case 1:  // Remove
            // The slot itself stays, with its shirt number; only its player becomes the empty id.
            Teams().SetTeamPlayerID(t, s, kEmptyPlayerId);
            break;
        case 2: {  // Transfer
            other = cbSquad->currentIndex();
            o = SelectedRow(lvwSquad[1]);
            if (o < 0 || o >= clsWE7TeamData::SquadSize(other)) return;
            // Both ids are read before either is written, otherwise one player would end up in
            // both slots. Shirt numbers stay with their slots here.
            const std::int16_t mine = Teams().GetTeamPlayerID(t, s), theirs = Teams().GetTeamPlayerID(other, o);
            Teams().SetTeamPlayerID(other, o, mine);
            Teams().SetTeamPlayerID(t, s, theirs);
            break;
        }
        case 3:    // Move Up
        case 4: {  // Move Down
            // The first row cannot go up (o would be −1) nor the last one down (o would equal
            // size).
            o = nButton == 3 ? s - 1 : s + 1;
            if (o < 0 || o >= size) return;
            other = t;
            const std::int16_t a = Teams().GetTeamPlayerID(t, s), b = Teams().GetTeamPlayerID(t, o);
            // Unlike a Transfer, a move swaps the numbers along with the ids, so each player keeps
            // his shirt.
            const int na = Teams().GetTeamShirtNumber(t, s), nb = Teams().GetTeamShirtNumber(t, o);
            Teams().SetTeamPlayerID(t, s, b);
            Teams().SetTeamShirtNumber(t, s, static_cast<std::uint8_t>(nb));
            Teams().SetTeamPlayerID(t, o, a);
            Teams().SetTeamShirtNumber(t, o, static_cast<std::uint8_t>(na));
            break;
        }
        default: return;
    }
    ShowSlotChange(t, s);
    if (other >= 0) ShowSlotChange(other, o);
    // The selection follows the moved player, so pressing the button again moves him further.
    if (nButton >= 3) SelectRow(lvwSquad[0], o);
    // The right-hand list may show a team just changed, even the selected one, and is then listed
    // again.
    if (cbSquad->currentIndex() == t || (other >= 0 && cbSquad->currentIndex() == other)) FillOtherSquad();
}

// Marks the roles held by the selected slot, possibly several, and remembers the marks for
// OnKickerRole. False means no player slot is selected or the team has no kicker roles, and no
// menu should open.
bool frmWE7Editor::PrepareKickerPopup() {
    const int t = SelectedTeam(), p = SelectedSlot();
    if (p < 0 || !IsKickerTeam(t)) return false;
    for (std::size_t r = 0; r < MnuPopupSetKickersCaptain.size(); ++r)
        MnuPopupSetKickersCaptain[r]->setChecked(Teams().GetTeamKickers(t, static_cast<int>(r)) == p);
    m_popupChecked = {};
    for (std::size_t r = 0; r < MnuPopupSetKickersCaptain.size(); ++r)
        m_popupChecked[r] = MnuPopupSetKickersCaptain[r]->isChecked();
    return true;
}

void frmWE7Editor::OnTreeMouseUp(const QPoint& globalPos) {
    // The submenu is opened directly, and exec returns only once it has closed, so the marks
    // prepared just before are the ones OnKickerRole finds.
    if (PrepareKickerPopup()) MnuPopupSetKickersCaptainMain->exec(globalPos);
}

void frmWE7Editor::OnKickerRole(int nRole) {
    // Triggering an item toggles its mark: what counts is the mark it had when the menu opened.
    const auto r = static_cast<std::size_t>(nRole);
    const bool wasChecked = m_popupChecked[r];
    // setChecked emits toggled but not triggered, so this does not call the handler again.
    MnuPopupSetKickersCaptain[r]->setChecked(wasChecked);
    const int t = SelectedTeam(), p = SelectedSlot();
    // Choosing a role the player already holds changes nothing: a role cannot be cleared here,
    // only given to another slot.
    if (wasChecked || p < 0 || !IsKickerTeam(t)) return;
    Teams().SetTeamKickers(t, nRole, p);
    m_popupChecked[r] = true;
}

}  // namespace vantrel
