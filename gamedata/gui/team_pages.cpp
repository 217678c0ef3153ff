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
#include "gamedata/gui/formation_page.h"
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
    // The editable flag of a tree row covers all its columns, so the Name column needs a bar of
    // its own: without an editor widget the view cannot open that cell.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// A squad list. Its rows are edited in place in the "No." column only: F2, Enter, a double
// click or a click on the selected row, in whichever column, open the editor of the row's
// number.
class SquadList final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Qt's clicks and keys reach this virtual with the cell they hit, so moving the index to
    // column 0 here serves them all; an invalid index stays invalid and the base class refuses it.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        return QTreeWidget::edit(index.siblingAtColumn(0), trigger, event);
    }
    // Enter is taken before the base class sees it, which on most platforms would only emit
    // activated. The key falls through to Qt while an editor is open, without a current row, and
    // in a list set to NoEditTriggers, as the other team's list is.
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && state() != EditingState && editTriggers() != NoEditTriggers && currentIndex().isValid() &&
            edit(currentIndex(), EditKeyPressed, event))
            return;
        QTreeWidget::keyPressEvent(event);
    }
};

// The slot of a list's selected row, −1 without one.
int SelectedRow(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.isEmpty() ? -1 : list->indexOfTopLevelItem(rows.first());
}

// A row that does not exist, such as row 0 of an empty squad, leaves the list with nothing
// selected, and SelectedRow then gives −1 for it.
void SelectRow(QTreeWidget* list, int row) {
    list->clearSelection();
    if (QTreeWidgetItem* item = list->topLevelItem(row)) {
        list->setCurrentItem(item);
        item->setSelected(true);
        list->scrollToItem(item);
    }
}

QTreeWidget* MakeSquadList(QWidget* parent, int index, const QStringList& columns) {
    auto* list = new SquadList(parent);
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

// The controls of the two team pages and the tree's kicker pop-up.
struct frmWE7Editor::TeamPages {
    // --- Team Info ---
    std::array<QLineEdit*, 9> txtTeamInfo{};
    // Entry 2 stays null here and in txtTeamInfo, since BuildTeamPages skips it, so a loop over
    // all nine entries has to skip it too.
    std::array<QLabel*, 9> lblTeamInfo{};
    // The squad slot each kicker box (3 to 8) holds apart from its text.
    std::array<int, 9> nKickerSlot{};
    // --- Squad ---
    std::array<QTreeWidget*, 2> lvwSquad{};
    // Item t is team t, as FillTeamLists adds the teams in ID order; the current index is used as
    // a team ID.
    QComboBox* cbSquad = nullptr;
    QLabel* lblSquad = nullptr;
    std::array<QPushButton*, 5> cmdSquad{};
    // While set, changes of the squad list are the window's own filling, not the user's edits.
    bool m_bFillingSquad = false;
    // --- the kicker pop-up of the tree ---
    QMenu* MnuPopup = nullptr;
    QMenu* MnuPopupSetKickersCaptainMain = nullptr;
    std::array<QAction*, 6> MnuPopupSetKickersCaptain{};
    // Each role's mark as PrepareKickerPopup set it; Qt has already flipped the action's own mark
    // when OnKickerRole runs.
    std::array<bool, 6> m_popupChecked{};
};

// TeamPages is an incomplete type outside this source file, so the delete has to stand here. It
// frees the struct alone: the widgets in it belong to their Qt parents.
void frmWE7Editor::PagesDeleter::operator()(TeamPages* pages) const { delete pages; }

// Boxes 3 to 8 give the slot last shown or chosen with the arrow keys, which may not be stored
// yet. The entries below 3 keep their initial 0, and a number outside the array gives 0 too.
int frmWE7Editor::KickerSlot(int nBox) const {
    return nBox >= 0 && nBox < static_cast<int>(m_team->nKickerSlot.size()) ? m_team->nKickerSlot[static_cast<std::size_t>(nBox)] : 0;
}

void frmWE7Editor::FillTeamLists() {
    m_team->cbSquad->clear();
    for (int t = 0; t < kSquadTeamCount; ++t) m_team->cbSquad->addItem(QString::fromStdString(Teams().GetTeamFullName(t)));
    FitDropDownWidth(m_team->cbSquad);
}

void frmWE7Editor::BuildTeamPages() {
    m_team.reset(new TeamPages);
    // --- Team Info ---
    QFrame* info = fmeTeam[0];
    // The two names, then (a little apart) the six kicker boxes; there is no box 2.
    for (std::size_t k = 0; k < m_team->txtTeamInfo.size(); ++k) {
        if (k == 2) continue;
        // Box k stands for kicker role k − 3, so box 3 is role 0 and box 8 is role 5; the same
        // offset is used when a role is read or stored.
        const char* caption = k == 0 ? "Team Name" : k == 1 ? "Short Team Name" : kKickerRoleNames[k - 3];
        const int y = k < 2 ? 8 + static_cast<int>(k) * 28 : 80 + static_cast<int>(k - 3) * 28;
        m_team->lblTeamInfo[k] = new QLabel(QString::fromLatin1(caption), info);
        m_team->lblTeamInfo[k]->setObjectName(QStringLiteral("lblTeamInfo(%1)").arg(k));
        m_team->lblTeamInfo[k]->setGeometry(8, y, 130, 22);
        m_team->txtTeamInfo[k] = new QLineEdit(info);
        m_team->txtTeamInfo[k]->setObjectName(QStringLiteral("txtTeamInfo(%1)").arg(k));
        m_team->txtTeamInfo[k]->setGeometry(144, y, k == 0 ? 300 : k == 1 ? 50 : 240, 22);
        if (k >= 3) m_team->txtTeamInfo[k]->setReadOnly(true);
    }
    OnKeyDown(m_team->txtTeamInfo[0], [this](QKeyEvent* e) {
        const int t = SelectedTeam();
        return RefuseTypedText(m_team->txtTeamInfo[0], e, Teams().NameRow(t).FullNameWidth - 1, TypingRule::AnyText);
    });
    OnKeyDown(m_team->txtTeamInfo[1], [this](QKeyEvent* e) { return RefuseTypedText(m_team->txtTeamInfo[1], e, 3, TypingRule::Letters); });
    OnValidate(m_team->txtTeamInfo[0], [this] {
        if (!IsTeamShown() || m_team->txtTeamInfo[0]->isReadOnly()) return;
        const int t = SelectedTeam();
        Teams().SetTeamFullName(t, m_team->txtTeamInfo[0]->text().toStdString());
        // The name as stored (cut to its field) everywhere the team is named.
        const QString stored = QString::fromStdString(Teams().GetTeamFullName(t));
        fmeDBName->setTitle(stored);
        if (QTreeWidgetItem* node = TeamNode(t)) node->setText(0, QString::number(t) + QStringLiteral(". ") + stored);
        RenamePlayerPagesTeam(t, stored);
        if (t < m_team->cbSquad->count()) m_team->cbSquad->setItemText(t, stored);
    });
    OnValidate(m_team->txtTeamInfo[1], [this] {
        if (IsTeamShown()) Teams().SetTeamShortName(SelectedTeam(), m_team->txtTeamInfo[1]->text().toStdString());
    });
    for (std::size_t k = 3; k < m_team->txtTeamInfo.size(); ++k) {
        OnKeyDown(m_team->txtTeamInfo[k], [this, k](QKeyEvent* e) {
            // Tab and Shift+Tab pass through so that the focus can leave the box, which is what
            // stores the slot.
            if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
            const int t = SelectedTeam();
            int slot = m_team->nKickerSlot[k];
            if (e->key() == Qt::Key_Up) --slot;
            if (e->key() == Qt::Key_Down) ++slot;
            // With an empty squad the size less one would be −1, and std::clamp needs an upper
            // bound that is not below the lower, so `last` stops at 0.
            const int last = std::max(0, clsWE7TeamData::SquadSize(t) - 1);
            // Up in slot 0 gives −1 and comes back as 0; Down in the last slot stays there. Only
            // nKickerSlot changes now; the team record waits for the validate handler.
            m_team->nKickerSlot[k] = std::clamp(slot, 0, last);
            m_team->txtTeamInfo[k]->setText(PlayerName(Teams().GetTeamPlayerID(t, m_team->nKickerSlot[k])));
            m_team->txtTeamInfo[k]->setCursorPosition(0);
            return true;
        });
        OnValidate(m_team->txtTeamInfo[k], [this, k] {
            const int t = SelectedTeam();
            if (IsTeamShown() && IsKickerTeam(t)) Teams().SetTeamKickers(t, static_cast<int>(k) - 3, m_team->nKickerSlot[k]);
        });
    }

    // --- Squad ---
    QFrame* squad = fmeTeam[1];
    m_team->lvwSquad[0] = MakeSquadList(squad, 0, {QStringLiteral("No."), QStringLiteral("Name")});
    m_team->lvwSquad[0]->setGeometry(8, 8, 230, 400);
    m_team->lvwSquad[0]->header()->setStretchLastSection(true);
    m_team->lvwSquad[0]->header()->resizeSection(0, Px(500));
    m_team->lvwSquad[0]->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::DoubleClicked);
    m_team->lvwSquad[0]->setItemDelegateForColumn(1, new ReadOnlyColumn(m_team->lvwSquad[0]));
    // itemChanged also fires when the window itself sets a row's text, and for both columns;
    // OnShirtNumberEdited sorts these out with m_bFillingSquad and the column.
    connect(m_team->lvwSquad[0], &QTreeWidget::itemChanged, this, &frmWE7Editor::OnShirtNumberEdited);
    m_team->lvwSquad[1] = MakeSquadList(squad, 1, {QStringLiteral("Name")});
    m_team->lvwSquad[1]->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_team->lvwSquad[1]->setGeometry(336, 38, 210, 370);
    m_team->cbSquad = new QComboBox(squad);
    m_team->cbSquad->setObjectName(QStringLiteral("cbSquad"));
    m_team->cbSquad->setMaxVisibleItems(20);
    m_team->cbSquad->setGeometry(336, 8, 210, 22);
    // The user's choice, even of the team already shown, lists it again.
    connect(m_team->cbSquad, &QComboBox::activated, this, [this] { FillOtherSquad(); });
    m_team->lblSquad = new QLabel(QStringLiteral("Total Players:"), squad);
    m_team->lblSquad->setObjectName(QStringLiteral("lblSquad"));
    m_team->lblSquad->setGeometry(8, 414, 230, 22);
    const char* const buttons[] = {"&Add", "&Remove", "Transfer", "Move Up", "Move Down"};
    const int tops[] = {38, 68, 120, 172, 202};
    for (std::size_t k = 0; k < m_team->cmdSquad.size(); ++k) {
        m_team->cmdSquad[k] = new QPushButton(QString::fromLatin1(buttons[k]), squad);
        m_team->cmdSquad[k]->setObjectName(QStringLiteral("cmdSquad(%1)").arg(k));
        m_team->cmdSquad[k]->setAutoDefault(false);
        m_team->cmdSquad[k]->setGeometry(246, tops[k], 82, 26);
        connect(m_team->cmdSquad[k], &QPushButton::clicked, this, [this, k] { OnSquadButton(static_cast<int>(k)); });
    }

    // --- the kicker pop-up of the tree ---
    m_team->MnuPopup = new QMenu(this);
    m_team->MnuPopup->setObjectName(QStringLiteral("MnuPopup"));
    m_team->MnuPopupSetKickersCaptainMain = m_team->MnuPopup->addMenu(QStringLiteral("Set Kickers Captain"));
    m_team->MnuPopupSetKickersCaptainMain->setObjectName(QStringLiteral("MnuPopupSetKickersCaptainMain"));
    for (std::size_t r = 0; r < m_team->MnuPopupSetKickersCaptain.size(); ++r) {
        QAction* item = m_team->MnuPopupSetKickersCaptainMain->addAction(QString::fromLatin1(kKickerRoleNames[r]));
        item->setObjectName(QStringLiteral("MnuPopupSetKickersCaptain(%1)").arg(r));
        item->setCheckable(true);
        // setChecked does not emit triggered, so the marks set by PrepareKickerPopup and
        // OnKickerRole do not come back here; toggled would answer them too.
        connect(item, &QAction::triggered, this, [this, r] { OnKickerRole(static_cast<int>(r)); });
        m_team->MnuPopupSetKickersCaptain[r] = item;
    }

    // --- Formation ---
    const auto squadRow = [this](int nTeamID, int nSlot) {
        // Shirt numbers are stored one lower than they are shown: a stored 0 reads 1, a stored 98
        // reads 99.
        return FormationPage::SquadRow{QString::number(Teams().GetTeamShirtNumber(nTeamID, nSlot) + 1),
                                       PlayerName(Teams().GetTeamPlayerID(nTeamID, nSlot))};
    };
    FormationPage* formation = InstallFormationPage(fmeTeam[2], Formation(), squadRow, bRefresh);
    previews.fillFormation = [formation](int nTeamID) { formation->Fill(nTeamID); };
}

bool frmWE7Editor::IsTeamShown() const { return m_shownKey.startsWith(QLatin1String("TEAM")); }

// Loads the stored slot of a role into nKickerSlot and shows that slot's player. nBox has to be 3
// to 8, since box 2 has no controls and a lower one has no role.
void frmWE7Editor::ShowKicker(int nBox, int nTeamID) {
    const auto k = static_cast<std::size_t>(nBox);
    if (IsKickerTeam(nTeamID)) {
        m_team->nKickerSlot[k] = Teams().GetTeamKickers(nTeamID, nBox - 3);
        m_team->txtTeamInfo[k]->setText(PlayerName(Teams().GetTeamPlayerID(nTeamID, m_team->nKickerSlot[k])));
        m_team->txtTeamInfo[k]->setCursorPosition(0);
    } else {
        // The slot of the team shown before must not stay behind in a hidden box, as KickerSlot
        // would still report it.
        m_team->nKickerSlot[k] = 0;
        m_team->txtTeamInfo[k]->clear();
    }
    m_team->txtTeamInfo[k]->setVisible(IsKickerTeam(nTeamID));
    m_team->lblTeamInfo[k]->setVisible(IsKickerTeam(nTeamID));
}

void frmWE7Editor::FillTeamInfo(int nTeamID) {
    m_team->txtTeamInfo[0]->setText(QString::fromStdString(Teams().GetTeamFullName(nTeamID)));
    // Names the data set could not place in the executable are shown but not changed.
    m_team->txtTeamInfo[0]->setReadOnly(!Teams().NamesEditable());
    m_team->txtTeamInfo[1]->setText(QString::fromStdString(Teams().GetTeamShortName(nTeamID)));
    m_team->txtTeamInfo[1]->setReadOnly(!Teams().NamesEditable());
    for (int box = 3; box < static_cast<int>(m_team->txtTeamInfo.size()); ++box) ShowKicker(box, nTeamID);
}

// Fills the page for a newly shown team. Its own squad comes first, then the drop-down goes back
// to its first team and FillOtherSquad is called by hand, as setCurrentIndex does not emit
// activated.
void frmWE7Editor::FillSquad(int nTeamID) {
    m_team->m_bFillingSquad = true;
    m_team->lvwSquad[0]->clear();
    QList<QTreeWidgetItem*> rows;
    for (int s = 0; s < clsWE7TeamData::SquadSize(nTeamID); ++s) {
        auto* row = new QTreeWidgetItem(QStringList{QString::number(Teams().GetTeamShirtNumber(nTeamID, s) + 1),
                                                    PlayerName(Teams().GetTeamPlayerID(nTeamID, s))});
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        rows.push_back(row);
    }
    m_team->lvwSquad[0]->addTopLevelItems(rows);
    SelectRow(m_team->lvwSquad[0], 0);
    m_team->m_bFillingSquad = false;
    m_team->cbSquad->setCurrentIndex(m_team->cbSquad->count() > 0 ? 0 : -1);
    FillOtherSquad();
}

void frmWE7Editor::FillOtherSquad() {
    const int other = m_team->cbSquad->currentIndex();
    const int row = SelectedRow(m_team->lvwSquad[1]);
    // Counted from 1, and the first row when none was selected. Row 4 gives position 5: a squad of
    // 5 gets its last row selected, a squad of 4 gets none.
    const int position = row < 0 ? 1 : row + 1;
    m_team->lvwSquad[1]->clear();
    QList<QTreeWidgetItem*> rows;
    for (int s = 0; s < clsWE7TeamData::SquadSize(other); ++s)
        rows.push_back(new QTreeWidgetItem(QStringList{PlayerName(Teams().GetTeamPlayerID(other, s))}));
    m_team->lvwSquad[1]->addTopLevelItems(rows);
    // The row at the same position is chosen again, the last row included.
    if (position <= m_team->lvwSquad[1]->topLevelItemCount()) SelectRow(m_team->lvwSquad[1], position - 1);
}

void frmWE7Editor::OnShirtNumberEdited(QTreeWidgetItem* row, int column) {
    if (m_team->m_bFillingSquad || column != 0 || !IsTeamShown()) return;
    const int t = SelectedTeam(), s = m_team->lvwSquad[0]->indexOfTopLevelItem(row);
    if (s < 0 || s >= clsWE7TeamData::SquadSize(t)) return;
    // The text is brought into the range 1 to 99 first, so the stored value is 0 to 98 and fits
    // the byte: 120 typed shows 99 and stores 98.
    const QString shown = ClampNumberText(row->text(0), 1, 99);
    // Setting the text emits itemChanged again, and without the flag this method would call
    // itself.
    m_team->m_bFillingSquad = true;
    row->setText(0, shown);
    m_team->m_bFillingSquad = false;
    Teams().SetTeamShirtNumber(t, s, static_cast<std::uint8_t>(RoundedNumber(shown) - 1));
}

// Brings the row and the tree node of a slot in line with the team record, so the record has to be
// changed first. The row is touched only for the selected team; the node is updated for whichever
// team nTeamID is.
void frmWE7Editor::ShowSlotChange(int nTeamID, int nSlot) {
    const int id = Teams().GetTeamPlayerID(nTeamID, nSlot);
    if (nTeamID == SelectedTeam()) {
        if (QTreeWidgetItem* row = m_team->lvwSquad[0]->topLevelItem(nSlot)) {
            m_team->m_bFillingSquad = true;
            row->setText(0, QString::number(Teams().GetTeamShirtNumber(nTeamID, nSlot) + 1));
            row->setText(1, PlayerName(id));
            m_team->m_bFillingSquad = false;
        }
    }
    if (QTreeWidgetItem* node = PlayerNode(nTeamID, nSlot)) {
        node->setText(0, PlayerName(id));
        if (!imlFlag.isEmpty()) node->setIcon(0, Flag(PlayerNationality(id)));
    }
}

// The steps are the same for all five buttons: check the slot, change the team record, then
// refresh the rows and nodes from it. A return inside the switch means that nothing was changed.
void frmWE7Editor::OnSquadButton(int nButton) {
    const int t = SelectedTeam();
    const int s = SelectedRow(m_team->lvwSquad[0]);
    const int size = clsWE7TeamData::SquadSize(t);
    if (!IsTeamShown() || s < 0 || s >= size) return;
    int other = -1, o = -1;  // the second slot a Transfer or a move changes
    switch (nButton) {
        case 0: {  // Add
            const int last = GameData().Layout().PlayerCount - 1;
            const std::optional<QString> answer = Ui().InputBox(
                this, QStringLiteral("Player ID (1 - %1):").arg(last), AppTitle(), QStringLiteral("1"));
            if (!answer || answer->isEmpty()) return;
            int id = RoundedNumber(*answer);
            // 0 is stored as 0, while −5 becomes 1 and an ID above `last` becomes `last`.
            if (id != 0) id = std::clamp(id, 1, last);
            Teams().SetTeamPlayerID(t, s, static_cast<std::int16_t>(id));
            break;
        }
        case 1:  // Remove
            // Only the player leaves: the row stays in the list and the slot keeps its shirt
            // number.
            Teams().SetTeamPlayerID(t, s, kEmptyPlayerId);
            break;
        case 2: {  // Transfer
            other = m_team->cbSquad->currentIndex();
            o = SelectedRow(m_team->lvwSquad[1]);
            if (o < 0 || o >= clsWE7TeamData::SquadSize(other)) return;
            // Both IDs are read before either is written, or the second write would copy the
            // first. Shirt numbers are left alone, so each player takes the number of the slot he
            // comes to.
            const std::int16_t mine = Teams().GetTeamPlayerID(t, s), theirs = Teams().GetTeamPlayerID(other, o);
            Teams().SetTeamPlayerID(other, o, mine);
            Teams().SetTeamPlayerID(t, s, theirs);
            break;
        }
        case 3:    // Move Up
        case 4: {  // Move Down
            o = nButton == 3 ? s - 1 : s + 1;
            if (o < 0 || o >= size) return;
            other = t;
            const std::int16_t a = Teams().GetTeamPlayerID(t, s), b = Teams().GetTeamPlayerID(t, o);
            // Unlike in a Transfer, the number moves with the player. These are stored values on
            // both sides, so no 1 is added or taken away.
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
    // The selection follows the moved player, so pressing the button again moves him on: from slot
    // 5, Move Up twice ends in slot 3.
    if (nButton >= 3) SelectRow(m_team->lvwSquad[0], o);
    // The right-hand list may show the changed team itself, or the one a Transfer wrote to, and
    // then its names are out of date.
    if (m_team->cbSquad->currentIndex() == t || (other >= 0 && m_team->cbSquad->currentIndex() == other)) FillOtherSquad();
}

// Marks the roles whose kicker is the selected player; one player may hold several, or none. False
// means there is no menu to show: no player is selected or the team has no kicker roles.
bool frmWE7Editor::PrepareKickerPopup() {
    const int t = SelectedTeam(), p = SelectedSlot();
    if (p < 0 || !IsKickerTeam(t)) return false;
    for (std::size_t r = 0; r < m_team->MnuPopupSetKickersCaptain.size(); ++r)
        m_team->MnuPopupSetKickersCaptain[r]->setChecked(Teams().GetTeamKickers(t, static_cast<int>(r)) == p);
    m_team->m_popupChecked = {};
    for (std::size_t r = 0; r < m_team->MnuPopupSetKickersCaptain.size(); ++r)
        m_team->m_popupChecked[r] = m_team->MnuPopupSetKickersCaptain[r]->isChecked();
    return true;
}

void frmWE7Editor::OnTreeMouseUp(const QPoint& globalPos) {
    if (PrepareKickerPopup()) m_team->MnuPopupSetKickersCaptainMain->exec(globalPos);
}

void frmWE7Editor::OnKickerRole(int nRole) {
    // Triggering an item toggles its mark: what counts is the mark it had when the menu opened.
    const auto r = static_cast<std::size_t>(nRole);
    const bool wasChecked = m_team->m_popupChecked[r];
    m_team->MnuPopupSetKickersCaptain[r]->setChecked(wasChecked);
    const int t = SelectedTeam(), p = SelectedSlot();
    // A marked role cannot be taken away here, since the record keeps one slot per role; it passes
    // on when another player is given it.
    if (wasChecked || p < 0 || !IsKickerTeam(t)) return;
    Teams().SetTeamKickers(t, nRole, p);
    // Choosing the same role again before PrepareKickerPopup runs anew then changes nothing.
    m_team->m_popupChecked[r] = true;
}

}  // namespace vantrel
