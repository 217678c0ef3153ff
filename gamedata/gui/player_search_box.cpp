/*
 * Lists the squad places that match a typed name and hands the chosen one to a callback. Search
 * rebuilds the rows whenever the text changes and each time the box opens, storing team and slot
 * in the item data of every row that can be chosen. Choose reads them back from the current row,
 * so the rows are the only link between a search and its result. The event filter on the text
 * field turns keys into choosing, closing or moving through the list.
 */
#include "gamedata/gui/player_search_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "gamedata/game_data.h"
#include "gamedata/player_search.h"

namespace vantrel {

namespace {

constexpr int kTeamRole = Qt::UserRole, kSlotRole = Qt::UserRole + 1;

}  // namespace

PlayerSearchBox::PlayerSearchBox(clsWE7GameData& data, std::function<void(int, int)> choose, QWidget* returnTo, QWidget* parent)
    : QFrame(parent), m_data(data), m_choose(std::move(choose)), m_returnTo(returnTo) {
    setObjectName(QStringLiteral("fmeFind"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    auto* caption = new QLabel(QStringLiteral("Find a player by a part of the full or back name:"), this);
    caption->setObjectName(QStringLiteral("lblFind"));
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setClearButtonEnabled(true);
    caption->setBuddy(txtFind);
    lstFind = new QListWidget(this);
    lstFind->setObjectName(QStringLiteral("lstFind"));
    lstFind->setUniformItemSizes(true);
    lstFind->setFocusPolicy(Qt::NoFocus);  // the keys stay in the text, which moves the list
    layout->addWidget(caption);
    layout->addWidget(txtFind);
    layout->addWidget(lstFind, 1);
    txtFind->installEventFilter(this);
    connect(txtFind, &QLineEdit::textChanged, this, &PlayerSearchBox::Search);
    // Choose takes no argument and reads the current row, which the click has already set.
    connect(lstFind, &QListWidget::itemActivated, this, &PlayerSearchBox::Choose);
    hide();
}

void PlayerSearchBox::Open() {
    // Needed even when the text is unchanged: textChanged would not fire, and Close has emptied
    // the list.
    Search();
    show();
    raise();
    txtFind->setFocus(Qt::ShortcutFocusReason);
    txtFind->selectAll();
}

void PlayerSearchBox::Close() {
    hide();
    lstFind->clear();
}

void PlayerSearchBox::Search() {
    lstFind->setUpdatesEnabled(false);
    lstFind->clear();
    // The Team of each place indexes this list, so both must number the teams alike.
    const std::vector<std::string> teams = SquadTeamNames(m_data);
    for (const PlayerMatch& m : FindPlayers(m_data, txtFind->text().toStdString())) {
        const QString name = QString::fromStdString(m.FullName) +
                             (m.BackName.empty() ? QString() : QStringLiteral(" [%1]").arg(QString::fromStdString(m.BackName)));
        if (m.Places.empty()) {
            auto* row = new QListWidgetItem(name + QStringLiteral(" \u2014 in no squad"), lstFind);
            // Without flags the row is disabled, so the loop below and Choose pass over it; it
            // carries no team or slot.
            row->setFlags(Qt::NoItemFlags);
            continue;
        }
        for (const SquadPlace& p : m.Places) {
            auto* row = new QListWidgetItem(name + QStringLiteral(" \u2014 %1 (No. %2)")
                                                       .arg(QString::fromStdString(teams[static_cast<std::size_t>(p.Team)]))
                                                       .arg(p.Shirt),
                                            lstFind);
            row->setToolTip(row->text());
            row->setData(kTeamRole, p.Team);
            row->setData(kSlotRole, p.Slot);
        }
    }
    // The first row that can be chosen is the current one, so that Enter chooses it.
    for (int r = 0; r < lstFind->count(); ++r)
        if (lstFind->item(r)->flags() & Qt::ItemIsEnabled) {
            // If row 0 is in no squad and row 1 has a place, row 1 becomes current.
            lstFind->setCurrentRow(r);
            break;
        }
    lstFind->setUpdatesEnabled(true);
}

void PlayerSearchBox::Choose() {
    QListWidgetItem* row = lstFind->currentItem();
    if (row == nullptr || !(row->flags() & Qt::ItemIsEnabled)) return;
    const int team = row->data(kTeamRole).toInt(), slot = row->data(kSlotRole).toInt();
    // Close deletes the rows, so team and slot are copied out first and row must not be used after
    // this.
    Close();
    m_choose(team, slot);
}

bool PlayerSearchBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != txtFind || event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: Choose(); return true;
        case Qt::Key_Escape:
            Close();
            // Only Escape gives the focus back; after a choice it is left to the callback.
            if (m_returnTo != nullptr) m_returnTo->setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        // The list never takes the focus, so these keys reach it only by being passed on here;
        // returning true keeps them from the text field.
        case Qt::Key_PageDown: QApplication::sendEvent(lstFind, event); return true;
        default: return QFrame::eventFilter(watched, event);
    }
}

}  // namespace vantrel
