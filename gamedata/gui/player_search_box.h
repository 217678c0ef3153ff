// The editor's search box over its tree (Ctrl+F): typing a part of a player's full or back
// name, without case or accents, lists the matching players with the squads that hold them, one
// row per squad place; Enter (or a double click) on a row chooses that place, which the window
// then selects in its tree. Escape closes the box. A player in no squad is listed but cannot be
// chosen: the tree shows players only inside their squads.
#pragma once

#include <QFrame>

#include <functional>

class QLineEdit;
class QListWidget;

namespace vantrel {

class clsWE7GameData;

class PlayerSearchBox final : public QFrame {
public:
    // `choose` receives the team and slot of the row chosen; closing the box without choosing
    // gives the focus back to `returnTo`.
    PlayerSearchBox(clsWE7GameData& data, std::function<void(int nTeamID, int nSlot)> choose, QWidget* returnTo, QWidget* parent);

    // Shows the box with its text selected and the focus in it, listing anew for the data as it
    // is now.
    void Open();
    void Close();

    QLineEdit* txtFind;
    QListWidget* lstFind;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Search();
    void Choose();

    clsWE7GameData& m_data;
    std::function<void(int, int)> m_choose;
    QWidget* m_returnTo;
};

}  // namespace vantrel
