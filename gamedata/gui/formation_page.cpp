/*
 * Shows one team's formation and edits it through a table of rows, a few lists and a pitch picture
 * that takes mouse drags. The record in m_formation holds the real values: handlers write to it,
 * read back what it kept, and then refresh the row and the drawing. Filling a list by code sets
 * off the same handlers as a user's choice, so m_selecting, an empty selection and the shared
 * refresh flag are used to keep such changes from running on or redrawing several times. Fill has
 * to run for a team before template choices or the mouse have an effect.
 */
#include "gamedata/gui/formation_page.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "gamedata/formation_draw.h"
#include "gamedata/gui/editor_helpers.h"
#include "gamedata/team_data.h"
#include "gamedata/team_formation.h"
#include "media/gui/bitmap_draw.h"

namespace vantrel {

namespace {

// A pointer position as the whole pixel it lies in.
QPoint WholePixel(QPointF p) { return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))}; }

// The role code a row keeps beside the name it shows.
constexpr int kRoleData = Qt::UserRole;

// A missing resource gives a null image of size 0 x 0, so the one size test covers both a failed
// load and a wrong picture.
QImage LoadPicture(const QString& resource, QSize size) {
    QImage image(resource);
    // A picture that is missing or of another size would misplace every marker: the page then
    // draws on a plain pitch-green ground of the right size instead.
    if (image.size() != size) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x2E, 0x7D, 0x32));
    }
    // QPainter cannot paint on a palette image, which a bitmap file may load as, and the pitch
    // picture becomes the surface the markers are painted on.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QComboBox* NumberList(QWidget* parent, int count) {
    auto* list = new QComboBox(parent);
    SetComboItemCount(list, count);
    return list;
}

}  // namespace

// The formation and the refresh flag are held by reference, so both must outlive the page. Fill
// calls squadRow once for each row, so it must not be empty.
FormationPage::FormationPage(clsWE7TeamFormation& formation, SquadRowSource squadRow, bool& refresh, QWidget* parent)
    : QWidget(parent), m_formation(formation), m_squadRow(std::move(squadRow)), m_refresh(refresh) {
    setObjectName(QStringLiteral("formationPage"));

    picFormation = new PictureBox(this);
    picFormation->setObjectName(QStringLiteral("picFormation"));
    picFormation->setFixedSize(kPitchWidth, kPitchHeight);
    picFormation->FitSurface();
    // The mouse events go to the picture and not to the page; the filter brings them to
    // eventFilter.
    picFormation->installEventFilter(this);
    // The pitch without markers is kept apart, because each drawing starts again from it.
    m_pitch = LoadPicture(QStringLiteral(":/formation/pitch.bmp"), QSize(kPitchWidth, kPitchHeight));

    picPlayer = new PictureBox(this);
    picPlayer->setObjectName(QStringLiteral("picPlayer"));
    picPlayer->setFixedSize(kMarkerStripWidth, kMarkerSize);
    picPlayer->FitSurface();
    picPlayer->Surface() = LoadPicture(QStringLiteral(":/formation/markers.bmp"), QSize(kMarkerStripWidth, kMarkerSize));
    picPlayer->hide();

    cbFormation[0] = new QComboBox(this);
    // The position of a name in this list is the template number given to LoadFormationTemplate,
    // so the order of the names matters.
    for (const char* name : kFormationTemplateNames) cbFormation[0]->addItem(QString::fromLatin1(name));

    fmeFormation = new QGroupBox(QString::fromLatin1(kFormationTemplateNames[0]), this);
    fmeFormation->setObjectName(QStringLiteral("fmeFormation"));

    lvwFormation = new QTreeWidget(fmeFormation);
    lvwFormation->setObjectName(QStringLiteral("lvwFormation"));
    lvwFormation->setRootIsDecorated(false);
    lvwFormation->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwFormation->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeepSelectionShown(lvwFormation);
    lvwFormation->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Position"),
                                   QStringLiteral("X"), QStringLiteral("Y")});
    lvwFormation->header()->setStretchLastSection(false);
    lvwFormation->setColumnWidth(kColNo, 34);
    lvwFormation->setColumnWidth(kColName, 136);
    lvwFormation->setColumnWidth(kColPosition, 56);
    lvwFormation->setColumnWidth(kColX, 30);
    lvwFormation->setColumnWidth(kColY, 30);

    cbFormation[1] = NumberList(fmeFormation, kPlacementXMax);
    cbFormation[2] = NumberList(fmeFormation, kPlacementYMax);
    cbFormation[3] = new QComboBox(fmeFormation);
    // Here too the position is the value: RoleChosen stores the list's index as the role code.
    for (const char* name : kFormationRoleNames) cbFormation[3]->addItem(QString::fromLatin1(name));
    const char* const captions[] = {"X", "Y", "Position"};
    for (std::size_t k = 0; k < lblFormation.size(); ++k) {
        lblFormation[k] = new QLabel(QString::fromLatin1(captions[k]), fmeFormation);
        lblFormation[k]->setObjectName(QStringLiteral("lblFormation(%1)").arg(k));
    }
    for (std::size_t k = 0; k < cbFormation.size(); ++k) {
        cbFormation[k]->setObjectName(QStringLiteral("cbFormation(%1)").arg(k));
        cbFormation[k]->setMaxVisibleItems(16);
    }

    // A template is applied whenever the user chooses one, also the one already shown: choosing
    // "Default" again discards the edits made since the team's formation was last stored.
    connect(cbFormation[0], &QComboBox::activated, this, [this] { TemplateChosen(); });
    // These are connected after the lists were filled, since adding the first item to an empty
    // list already changes its current index.
    connect(cbFormation[1], &QComboBox::currentIndexChanged, this, [this] { PlacementChosen(kListX); });
    connect(cbFormation[2], &QComboBox::currentIndexChanged, this, [this] { PlacementChosen(kListY); });
    connect(cbFormation[3], &QComboBox::currentIndexChanged, this, [this] { RoleChosen(); });
    connect(lvwFormation, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_selecting)
            if (QTreeWidgetItem* row = SelectedRow()) RowClick(row);
    });

    picFormation->Surface() = m_pitch;
}

// The template list is placed in the page's coordinates, the table and the other lists in the
// frame's. With a page 500 wide the frame is 406 wide, the captions start at 276, the lists at
// 328, and the table takes 266.
void FormationPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pitch centred at the top; under it the template list and the frame with the rows and
    // the three lists of the selected player.
    const int w = width(), h = height();
    picFormation->move(std::max(0, (w - kPitchWidth) / 2), 2);
    const int top = 2 + kPitchHeight + 4;
    cbFormation[0]->setGeometry(4, top + 12, 80, 24);
    fmeFormation->setGeometry(90, top, std::max(200, w - 94), std::max(120, h - top - 2));
    const int fw = fmeFormation->width(), fh = fmeFormation->height();
    const int column = fw - 130;
    lvwFormation->setGeometry(6, 18, std::max(100, column - 10), std::max(60, fh - 24));
    // Caption k belongs to list k + 1, as list 0 holds the templates. The lines are 32 pixels
    // apart: y is 20, 52 and 84.
    for (std::size_t k = 0; k < lblFormation.size(); ++k) {
        const int y = 20 + 32 * static_cast<int>(k);
        lblFormation[k]->setGeometry(column, y + 4, 52, 18);
        cbFormation[k + 1]->setGeometry(column + 52, y, 70, 24);
    }
}

// m_team is -1 until the first Fill, so an unfilled page counts as having no formation.
bool FormationPage::IsKickerTeam() const { return m_team >= 0 && m_team < kFormationTeamCount; }

// A row's index is its slot in the formation record. This holds because Fill adds the rows in slot
// order; sorting the table would send edits to the wrong player.
int FormationPage::SlotOf(const QTreeWidgetItem* row) const { return lvwFormation->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(row)); }

// This asks for the selection and not for the current item, which stays set when the selection is
// cleared. SelectRow(nullptr) therefore makes this return null.
QTreeWidgetItem* FormationPage::SelectedRow() const {
    const QList<QTreeWidgetItem*> rows = lvwFormation->selectedItems();
    return rows.isEmpty() ? nullptr : rows.front();
}

// Changes the selection without running RowClick, as m_selecting holds back the selection handler.
// A caller that wants the lists to follow calls RowClick itself.
void FormationPage::SelectRow(QTreeWidgetItem* row) {
    m_selecting = true;
    lvwFormation->clearSelection();
    if (row) {
        lvwFormation->setCurrentItem(row);
        row->setSelected(true);
    }
    m_selecting = false;
}

void FormationPage::Fill(int nTeamID) {
    m_selecting = true;
    lvwFormation->clear();
    m_selecting = false;
    // A drag begun on the previous team must not go on writing into the new one.
    m_dragging = false;
    m_dragIndex = -1;
    m_team = nTeamID;
    m_formation.Init(nTeamID);
    if (IsKickerTeam()) {
        for (int i = 0; i < kFormationSlotCount; ++i) {
            // Row i shows squad slot i + 1: row 0 shows slot 1. Slot 0 gets no row.
            const SquadRow squad = m_squadRow(nTeamID, i + 1);
            auto* row = new QTreeWidgetItem(lvwFormation);
            row->setText(kColNo, squad.number);
            row->setText(kColName, squad.name);
        }
        SelectRow(lvwFormation->topLevelItem(0));
        // The list's activated signal comes only from the user, so setting the index here loads
        // nothing, and TemplateChosen is called directly. It also fills in the role, X and Y of
        // the new rows.
        cbFormation[0]->setCurrentIndex(0);
        TemplateChosen();
    } else {
        picFormation->Surface() = m_pitch;
        picFormation->update();
        for (int k = 1; k <= 3; ++k) {
            const QSignalBlocker quiet(cbFormation[static_cast<std::size_t>(k)]);
            cbFormation[static_cast<std::size_t>(k)]->setCurrentIndex(-1);
        }
    }
}

void FormationPage::TemplateChosen() {
    // A team without a formation has no rows; choosing a template changes nothing for it.
    if (!IsKickerTeam()) return;
    const int n = cbFormation[0]->currentIndex();
    // The row is remembered here because the selection is taken away further down.
    QTreeWidgetItem* selected = SelectedRow();
    m_formation.LoadFormationTemplate(n);
    fmeFormation->setTitle(cbFormation[0]->currentText());
    for (int i = 0; i < lvwFormation->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvwFormation->topLevelItem(i);
        ShowRole(row, m_formation.GetPlayerTeamRole(i));
        ShowPlacement(row, i);
    }
    // With no row selected, the handlers that RowClick sets off return at once. The lists then
    // take the new values without writing to the record or redrawing, and the one drawing comes at
    // the end.
    SelectRow(nullptr);
    if (selected) RowClick(selected);
    SelectRow(selected);
    if (m_refresh) DrawFormation();
}

void FormationPage::ShowRole(QTreeWidgetItem* row, int role) {
    // The number is stored even when it has no name, so the cell can be blank while the row still
    // knows its role.
    row->setData(kColPosition, kRoleData, role);
    row->setText(kColPosition, role >= 0 && role < static_cast<int>(kFormationRoleNames.size())
                                   ? QString::fromLatin1(kFormationRoleNames[static_cast<std::size_t>(role)])
                                   : QString());
}

// The values come from the record and not from the caller, so the row shows what a setter really
// kept.
void FormationPage::ShowPlacement(QTreeWidgetItem* row, int slot) {
    row->setText(kColX, QString::number(m_formation.GetPlayerPlacementX(slot)));
    row->setText(kColY, QString::number(m_formation.GetPlayerPlacementY(slot)));
}

void FormationPage::RowClick(QTreeWidgetItem* row) {
    // The lists show the row's values; a value a list does not offer leaves it with no item
    // chosen. Each choice runs that list's change handling, which writes the same value back.
    cbFormation[1]->setCurrentIndex(cbFormation[1]->findText(row->text(kColX)));
    cbFormation[2]->setCurrentIndex(cbFormation[2]->findText(row->text(kColY)));
    const int role = row->data(kColPosition, kRoleData).toInt();
    // An index of -1 makes RoleChosen return early, so a role the list does not offer stays
    // untouched in the record.
    cbFormation[3]->setCurrentIndex(role >= 0 && role < cbFormation[3]->count() ? role : -1);
}

// Handles both number lists. The index counts from 0 and placements from 1, so index 4 stands for
// the value 5.
void FormationPage::PlacementChosen(std::size_t list) {
    QTreeWidgetItem* row = SelectedRow();
    QComboBox* box = cbFormation[list];
    if (!row || box->currentIndex() < 0) return;
    const int i = SlotOf(row);
    const bool x = list == kListX;
    int value = box->currentIndex() + 1;
    if (x)
        m_formation.SetPlayerPlacementX(i, value);
    else
        m_formation.SetPlayerPlacementY(i, value);
    row->setText(x ? kColX : kColY, QString::number(x ? m_formation.GetPlayerPlacementX(i) : m_formation.GetPlayerPlacementY(i)));
    // The list follows the value the record kept (X "1" becomes "2").
    if (value != box->currentIndex() + 1) box->setCurrentIndex(value - 1);
    if (m_refresh) DrawFormation();
}

void FormationPage::RoleChosen() {
    QTreeWidgetItem* row = SelectedRow();
    if (!row || cbFormation[3]->currentIndex() < 0) return;
    const int i = SlotOf(row);
    m_formation.SetPlayerTeamRole(i, cbFormation[3]->currentIndex());
    ShowRole(row, m_formation.GetPlayerTeamRole(i));
    if (m_refresh) DrawFormation();
}

// Paints in two steps whose order matters. The AND with the mask keeps the ground where the mask
// is white and blackens it where the mask is black; the OR then lays the coloured square into the
// black part. With the steps swapped, the mask would wipe out the colour.
void FormationPage::DrawRoleMarker(int category, int x, int y) {
    const QImage& strip = picPlayer->Surface();
    QPainter painter(&picFormation->Surface());
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(QPoint(x, y), strip, QRect(kMarkerMaskX, 0, kMarkerSize, kMarkerSize));
    // A role outside the game's codes has no line: it shows as the bare (black) disc.
    if (category < 0) return;
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(QPoint(x, y), strip, QRect(kMarkerSize * category, 0, kMarkerSize, kMarkerSize));
}

void FormationPage::DrawFormation() {
    // QImage has value semantics, so painting on the surface leaves m_pitch unmarked.
    picFormation->Surface() = m_pitch;
    if (IsKickerTeam()) {
        // The goalkeeper has a fixed place and role 0; he is in none of the record's slots, so
        // MouseDown cannot pick him up.
        DrawRoleMarker(FormationRoleLine(0), kGoalkeeperMarker.x, kGoalkeeperMarker.y);
        for (int i = 0; i < kFormationSlotCount; ++i) {
            const PitchPoint at = MarkerTopLeft(m_formation.GetPlayerPlacementX(i), m_formation.GetPlayerPlacementY(i));
            DrawRoleMarker(FormationRoleLine(m_formation.GetPlayerTeamRole(i)), at.x, at.y);
        }
    }
    picFormation->update();
}

void FormationPage::MouseDown(Qt::MouseButton button, QPoint p) {
    // A second button pressed during a drag changes nothing.
    if (m_dragging) return;
    m_dragIndex = -1;
    if (button != Qt::LeftButton || !IsKickerTeam()) return;
    FormationPlacements placements;
    for (int i = 0; i < kFormationSlotCount; ++i) {
        placements.x[static_cast<std::size_t>(i)] = m_formation.GetPlayerPlacementX(i);
        placements.y[static_cast<std::size_t>(i)] = m_formation.GetPlayerPlacementY(i);
    }
    const std::optional<int> hit = MarkerAt(placements, {p.x(), p.y()});
    if (!hit) return;
    QTreeWidgetItem* row = lvwFormation->topLevelItem(*hit);
    if (!row) return;
    // RowClick can set off three handlers, and each would redraw the pitch. The flag is held clear
    // meanwhile and then put back as it was.
    const bool refresh = m_refresh;
    m_refresh = false;
    SelectRow(row);
    RowClick(row);
    m_refresh = refresh;
    m_dragging = true;
    m_dragIndex = *hit;
}

void FormationPage::MouseMove(QPoint p) {
    if (!m_dragging) return;
    const PitchPoint to = DragPlacement({p.x(), p.y()});
    // Only the pair 0, 0 is passed over: the marker then stays at its last placement and the drag
    // goes on.
    if (to.x == 0 && to.y == 0) return;
    int x = to.x, y = to.y;
    m_formation.SetPlayerPlacementX(m_dragIndex, x);
    m_formation.SetPlayerPlacementY(m_dragIndex, y);
    // With the flag clear, the X and Y lists follow the marker without drawing; the pitch is drawn
    // once per move at the end.
    m_refresh = false;
    if (QTreeWidgetItem* row = SelectedRow()) {
        ShowPlacement(row, m_dragIndex);
        RowClick(row);
    }
    m_refresh = true;
    DrawFormation();
}

bool FormationPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picFormation) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* e = static_cast<QMouseEvent*>(event);
                MouseDown(e->button(), WholePixel(e->position()));
                // Returning true keeps the event from the picture box itself.
                return true;
            }
            case QEvent::MouseMove:
                MouseMove(WholePixel(static_cast<QMouseEvent*>(event)->position()));
                return true;
            case QEvent::MouseButtonRelease:
                // The release of any button ends the drag. m_dragIndex keeps the last slot until
                // the next press or Fill, so m_dragging is what tells whether a drag is on.
                m_dragging = false;
                return true;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

FormationPage* InstallFormationPage(QFrame* frame, clsWE7TeamFormation& formation, FormationPage::SquadRowSource squadRow,
                                    bool& refresh) {
    // The frame becomes the page's parent and deletes it, so the caller must not delete the
    // returned pointer while the frame owns it.
    auto* page = new FormationPage(formation, std::move(squadRow), refresh, frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return page;
}

}  // namespace vantrel
