// The game data editor window: the user points it at a folder of the game's files; it loads
// the game data set, lists every team with its squad in a tree and shows the selected team or
// player on tabbed pages. Every change goes at once into the data set's records in memory;
// "&Save Data" writes the data set back into the game's files.
//
// Besides the records the window shows the game's own media, found at each load in archives
// nested in the game's data archive (see gamedata/preview_sources.h): the national flags for the
// tree, the faces and boots for the previews, the recorded call-name voices.
//
// The class is spread over three files: this window's frame, loading, tree and tabs
// (frm_we7_editor.cpp), the five player pages (player_pages.cpp) and the two team pages with
// the kicker pop-up (team_pages.cpp). Each page file owns its controls; the window's users (and
// its tests) reach them by their object names, "txtInfo(1)" for the box k = 1 of the Player Info
// page, and the window's state through the accessors below.
#pragma once

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gamedata/preview_sources.h"
#include "platform/bytes.h"

class QAction;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrel {

class clsMediaPack;
class clsWE7GameData;
class clsWE7PlayerData;
class clsWE7TeamData;
class clsWE7TeamFormation;
class PictureBox;
class PlayerSearchBox;

// What the face and boots previews and the formation page do at the window's moments. Each
// one is optional; without it the moment passes with nothing drawn.
struct EditorPreviews {
    // After the pages were filled from the record's face type (FaceType()): clamp it to the
    // skin's range and show it in "Face Shape".
    std::function<void()> refreshFaceType;
    std::function<void()> drawFace;
    std::function<void()> drawBoots;
    // Fills the "Formation" page (the frame "fmeTeam(2)") for a team.
    std::function<void(int nTeamID)> fillFormation;
};

class frmWE7Editor : public QDialog {
    Q_OBJECT
public:
    explicit frmWE7Editor(QWidget* owner = nullptr);
    ~frmWE7Editor() override;

    // The data set the window edits, and its three records.
    clsWE7GameData& GameData() { return *m_data; }
    clsWE7PlayerData& Player();
    clsWE7TeamData& Teams();
    clsWE7TeamFormation& Formation();
    bool DataLoaded() const { return bDataLoaded; }

    // What the previews read, found at the last load (empty places when not found), and the
    // archives of faces, face parts and voices loaded then.
    const PreviewSources& Sources() const { return m_sources; }
    const PreviewArchives& Archives() const { return m_archives; }
    // The flags: image t + 1 is the flag of team t (image 0 unused). Empty when no flag pack
    // was found.
    const QList<QIcon>& Flags() const { return imlFlag; }
    // The flag of team t, or a null icon.
    QIcon Flag(int nTeamID) const;
    // The face type "Face Shape" holds apart from its text (0 = montage face).
    int FaceType() const;
    // The squad slot kicker box k (3 to 8) of Team Info holds apart from its text.
    int KickerSlot(int nBox) const;

    // 0 before the first selection, 1 team tabs, 2 player tabs.
    int TabMode() const { return m_nTabMode; }
    bool PageFilled(int nPage) const { return m_bPageFilled[static_cast<std::size_t>(nPage)]; }

    // Loads the data set from `folder` (or the game's disc image) as "&Load Data..." does once a
    // folder was chosen.
    bool LoadFolder(const QString& folder);
    // "&Save Data"; false when nothing was saved.
    bool SaveData();
    // Runs the validation of the control that has the focus, so that an edit still pending
    // there reaches the record.
    void CommitPendingEdit();

    // The node-click routine: selects the node and shows its record on the pages.
    void NodeClick(QTreeWidgetItem* node);
    // The tab-click routine: shows the page of the selected tab, filling a team page once.
    void TabClick();
    // The node of team t, and the player node of its slot s when the team lists its players.
    QTreeWidgetItem* TeamNode(int nTeamID) const;
    QTreeWidgetItem* PlayerNode(int nTeamID, int nSlot) const;
    // The team of the selected node, whose record the pages show (-1 without one), and its
    // squad slot when it is a player node (-1 for a team node).
    int SelectedTeam() const;
    int SelectedSlot() const;

    // Selects the player node of team t's slot s in the tree, listing the team's players first,
    // and shows him on the pages (the search box's choice).
    void SelectPlayer(int nTeamID, int nSlot);
    // Ctrl+F: opens the search box over the tree (nothing before a load).
    void OpenPlayerSearch();

    // Marks the roles the selected player holds in the kicker pop-up; false when the pop-up
    // does not open (no player node selected, or a team without kicker roles).
    bool PrepareKickerPopup();

    // The display name of a player id: "UNREGISTERED", "RANDOM_PLAYER" or the stored name.
    QString PlayerName(int nPlayerID) const;
    // The nationality of a player id, read without disturbing the player the pages edit.
    int PlayerNationality(int nPlayerID);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes only what is open inside the window (a list's drop-down closes itself
    // first); the window itself closes by its close button or "E&xit".
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    // Coming back to the window: pictures of the data archive changed meanwhile (a flag, face or
    // boots picture imported from the command line, say) make the flags and the previews' caches
    // anew, so that they show what the game now holds.
    void changeEvent(QEvent* event) override;

private:
    // The controls of the player pages (player_pages.cpp) and of the team pages and the kicker
    // pop-up (team_pages.cpp), each defined in its page file.
    struct PlayerPages;
    struct TeamPages;
    struct PagesDeleter {
        void operator()(PlayerPages* pages) const;
        void operator()(TeamPages* pages) const;
    };

    // frm_we7_editor.cpp
    void BuildFrame();
    void LayoutWindow();
    void OnLoadData();
    // "Load Disc &Image...": the game's disc image in place of a folder.
    void OnLoadDiscImage();
    // Finds the media of the data set just loaded: the preview sources and the flags.
    void LoadMedia();
    // When the data archive's file changed since LoadMedia: the media found again, the tree's
    // flags and the shown previews drawn anew.
    void ReloadChangedMedia();
    void FillTree();
    void OnExpand(QTreeWidgetItem* node);
    void OnCollapse(QTreeWidgetItem* node);
    void SetTabs(int nMode);
    // Adds a player node as the last child of the team node.
    void AddPlayerNode(QTreeWidgetItem* teamNode, const QString& playerKey, int nPlayerID);
    // Registers what leaving a control writes (its validation) and what its keys do (true
    // swallows the key).
    void OnValidate(QWidget* control, std::function<void()> validate);
    void OnKeyDown(QWidget* control, std::function<bool(QKeyEvent*)> keyDown);
    // Drops what the last load found for the previews and deletes their cache files.
    void DropMedia();
    // Asks whether pending edits are to be saved before they would be dropped; false when the
    // user cancels.
    bool ConfirmDropEdits();
    bool HasUnsavedEdits();
    void RememberSavedState();

    // player_pages.cpp
    void BuildPlayerPages();
    // The lists whose items follow the loaded data set: the nationalities (the team names) and
    // the numbered lists of the edition.
    void FillPlayerLists();
    // Names team t anew in the Nationality list.
    void RenamePlayerPagesTeam(int nTeamID, const QString& name);
    void FillPlayerPages();
    void ShowCallName();
    void PlayCallName();
    void ValidatePlayerText(int k);
    // Shows the face type in "Face Shape": its number, or "Montage" for 0.
    void ShowFaceType();
    bool IsPlayerShown() const;
    bool IsPlayerPageBox(const QObject* control) const;

    // team_pages.cpp
    void BuildTeamPages();
    // The Squad page's list of teams, from the loaded data set.
    void FillTeamLists();
    bool IsTeamShown() const;
    void FillTeamInfo(int nTeamID);
    void FillSquad(int nTeamID);
    void FillOtherSquad();
    void OnShirtNumberEdited(QTreeWidgetItem* row, int column);
    void OnSquadButton(int nButton);
    void ShowSlotChange(int nTeamID, int nSlot);
    void OnTreeMouseUp(const QPoint& pos);
    void OnKickerRole(int nRole);
    void ShowKicker(int nBox, int nTeamID);

    // --- the frame ---
    QMenuBar* menuBar;
    QMenu* MnuFile;
    QAction *MnuFileLoad, *MnuFileLoadImage, *MnuFileSave, *MnuFileFind, *MnuFileBar2, *MnuFileExit;
    QWidget* m_client;
    QTreeWidget* tvwDBType;
    PlayerSearchBox* fmeFind;
    QGroupBox* fmeDBName;
    QTabBar* tabDBData;
    QFrame* tabPane;  // the tab strip's panel under the tabs
    std::array<QFrame*, 4> fmeTeam{};
    std::array<QFrame*, 5> fmePlayer{};
    // The face preview: a child of the window, over the Appearance and Montage Face pages.
    PictureBox* picFace;
    QList<QIcon> imlFlag;
    std::string m_sMediaStamp;  // the data archive's file as LoadMedia found it
    std::unique_ptr<PlayerPages, PagesDeleter> m_player;
    std::unique_ptr<TeamPages, PagesDeleter> m_team;

    // --- state ---
    bool bDataLoaded = false;
    // While false, control events that would redraw a preview or cascade into other controls
    // do not.
    bool bRefresh = true;
    EditorPreviews previews;
    PreviewArchives m_archives;
    PreviewSources m_sources;
    std::unique_ptr<clsMediaPack> m_media;
    int m_nTabMode = 0;
    bool m_bSettingTabs = false;
    // The key of the node the pages show, and the player id the player pages edit.
    QString m_shownKey;
    int m_nShownPlayer = -1;
    std::array<bool, 4> m_bPageFilled{};
    bool m_bLaidOut = false;
    QHash<QObject*, std::function<void()>> m_validators;
    QHash<QObject*, std::function<bool(QKeyEvent*)>> m_keyDowns;
    std::unique_ptr<clsWE7GameData> m_data;
    // The data set's images as last loaded or saved, to tell whether edits are pending.
    Bytes m_savedExecutable, m_savedDatabase;
    QString m_sLoadedFrom;  // the folder or image of the last successful load
};

// Opens the editor modally over `owner` (the main window's "&WE7 / PES3 Editor...").
void ShowWE7Editor(QWidget* owner);

}  // namespace vantrel
