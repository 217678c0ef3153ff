// The editor's "Formation" page: the formation of the selected team on a pitch seen from above,
// with the ten outfield players of the squad as round markers coloured by their role's line.
// The user chooses a template, picks a player in the list or on the pitch and changes his X, Y
// and role with the three lists or by dragging his marker. Every change goes at once into the
// data set's formation record, which holds one team's formation at a time.
//
// Only the kicker teams (0–129) have a formation; for the others the page stays empty.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrel {

class PictureBox;
class clsWE7TeamFormation;

class FormationPage : public QWidget {
    Q_OBJECT
public:
    // What a row shows for squad slot s of team t: the shirt number as shown ("No.") and the
    // player's display name.
    struct SquadRow {
        QString number;
        QString name;
    };
    using SquadRowSource = std::function<SquadRow(int nTeamID, int nSlot)>;

    // `refresh` is the window's refresh flag: while it is clear, changes do not redraw.
    FormationPage(clsWE7TeamFormation& formation, SquadRowSource squadRow, bool& refresh, QWidget* parent = nullptr);

    // Fills the page for team t (makes its formation current).
    void Fill(int nTeamID);
    // Draws the pitch with the goalkeeper and the ten players of the current formation.
    void DrawFormation();

    PictureBox* picFormation;
    PictureBox* picPlayer;  // hidden: the marker strip
    std::array<QComboBox*, 4> cbFormation{};
    QGroupBox* fmeFormation;
    QTreeWidget* lvwFormation;
    std::array<QLabel*, 3> lblFormation{};

    bool Dragging() const { return m_dragging; }
    int DragIndex() const { return m_dragIndex; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Column { kColNo, kColName, kColPosition, kColX, kColY };

    void TemplateChosen();
    void RowClick(QTreeWidgetItem* row);
    // Lists of cbFormation: the X and the Y of the selected player.
    static constexpr std::size_t kListX = 1, kListY = 2;
    void PlacementChosen(std::size_t list);
    void RoleChosen();
    void ShowRole(QTreeWidgetItem* row, int role);
    void ShowPlacement(QTreeWidgetItem* row, int slot);
    void DrawRoleMarker(int category, int x, int y);
    void SelectRow(QTreeWidgetItem* row);
    QTreeWidgetItem* SelectedRow() const;
    int SlotOf(const QTreeWidgetItem* row) const;
    bool IsKickerTeam() const;
    void MouseDown(Qt::MouseButton button, QPoint p);
    void MouseMove(QPoint p);

    clsWE7TeamFormation& m_formation;
    SquadRowSource m_squadRow;
    bool& m_refresh;
    QImage m_pitch;
    int m_team = -1;
    bool m_dragging = false;
    int m_dragIndex = -1;
    bool m_selecting = false;  // the page itself changes the list's selection
};

// Puts the page into the editor window's "Formation" frame (fmeTeam(2)), filling it.
FormationPage* InstallFormationPage(QFrame* frame, clsWE7TeamFormation& formation, FormationPage::SquadRowSource squadRow,
                                    bool& refresh);

}  // namespace vantrel
