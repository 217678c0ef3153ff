// The game data editor window: the user points it at a folder of the game's files; it loads
// the game data set, lists every team with its squad in a tree and shows the selected team or
// player on tabbed pages. Every change goes at once into the data set's records in memory;
// "&Save Data" writes the data set back into the game's files.
//
// Besides the records the window reads the game's own media out of archives nested in the
// game's data archive: the national flags for the tree, the faces and boots for the previews,
// the recorded call-name voices. Decoded pictures are cached as bitmap files in the private
// temporary folder (names beginning "WE7E_FLAG.TMP", "WE7E_BOOT.TMP", "WE7E_FACE.TMP") from the
// load that makes them until the next load or until the window closes.
//
// The class is spread over three files: this window's frame, loading, tree and tabs
// (frm_we7_editor.cpp), the five player pages (player_pages.cpp) and the two team pages
// (team_pages.cpp). The face and boots previews and the formation page plug in through
// `previews` below.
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

#include "archive/afs_file.h"
#include "gamedata/previews.h"
#include "platform/bytes.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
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

// What the face and boots previews and the formation page do at the window's moments. Each
// one is optional; without it the moment passes with nothing drawn.
struct EditorPreviews {
    // After the pages were filled from the record's face type (`nFaceType`): clamp it to the
    // skin's range and show it in "Face Shape".
    std::function<void()> refreshFaceType;
    std::function<void()> drawFace;
    std::function<void()> drawBoots;
    // Fills the "Formation" page (`fmeTeam[2]`) for a team.
    std::function<void(int nTeamID)> fillFormation;
};

class frmWE7Editor : public QDialog {
    Q_OBJECT
public:
    explicit frmWE7Editor(QWidget* owner = nullptr);
    ~frmWE7Editor() override;

    // --- frame ---
    QMenuBar* menuBar;
    QMenu* MnuFile;
    QAction *MnuFileLoad, *MnuFileLoadImage, *MnuFileSave, *MnuFileBar2, *MnuFileExit;
    QTreeWidget* tvwDBType;
    QGroupBox* fmeDBName;
    QTabBar* tabDBData;
    QFrame* tabPane;  // the tab strip's panel under the tabs
    std::array<QFrame*, 4> fmeTeam{};
    std::array<QFrame*, 5> fmePlayer{};
    // The face preview: a child of the window, over the Appearance and Montage Face pages.
    PictureBox* picFace;
    // The flags: image t + 1 is the flag of team t (image 0 unused). Empty when no flag pack
    // was found.
    QList<QIcon> imlFlag;

    // --- Player Info page ---
    std::array<QLineEdit*, 6> txtInfo{};
    std::array<QLabel*, 10> lblInfo{};  // 0–4 the boxes, 5 + k the list k
    std::array<QPushButton*, 1> cmdInfo{};
    std::array<QComboBox*, 5> cbInfo{};
    QGroupBox* fmeInfoPosition;
    std::array<QCheckBox*, 11> chkInfo{};
    // --- Appearance page ---
    std::array<QLineEdit*, 3> txtAppr{};
    std::array<QComboBox*, 26> cbAppr{};
    std::array<QLabel*, 29> lblAppr{};  // 0, 1 and 3 the boxes; list k: k + 2 for k = 0, else k + 3
    QGroupBox* fmeAppr;
    PictureBox* picBoot;
    // The face type "Face Shape" holds apart from its text (0 = montage face).
    int nFaceType = 0;
    // --- Montage Face page ---
    std::array<QComboBox*, 18> cbFace{};
    std::array<QLabel*, 18> lblFace{};
    // --- Abilities page ---
    std::array<QLineEdit*, 29> txtAbbi{};
    std::array<QLabel*, 29> lblAbbi{};
    // --- Special Skills page ---
    std::array<QCheckBox*, 18> chkSkill{};
    std::array<QComboBox*, 2> cbSkill{};
    std::array<QLabel*, 2> lblSkill{};

    // --- Team Info page ---
    std::array<QLineEdit*, 9> txtTeamInfo{};
    std::array<QLabel*, 9> lblTeamInfo{};
    // The squad slot each kicker box (3 to 8) holds apart from its text.
    std::array<int, 9> nKickerSlot{};
    // --- Squad page ---
    std::array<QTreeWidget*, 2> lvwSquad{};
    QComboBox* cbSquad;
    QLabel* lblSquad;
    std::array<QPushButton*, 5> cmdSquad{};
    // --- kicker pop-up of the tree ---
    QMenu* MnuPopup;
    QMenu* MnuPopupSetKickersCaptainMain;
    std::array<QAction*, 6> MnuPopupSetKickersCaptain{};

    // --- state ---
    bool bDataLoaded = false;
    // While false, control events that would redraw a preview or cascade into other controls
    // do not.
    bool bRefresh = true;
    EditorPreviews previews;
    // The archives of prebuilt faces, montage face parts and call-name voices (empty when the
    // edition or the data archive lacks them).
    clsAfsFile oFaceArchive, oFacePartArchive, oVoiceArchive;
    // What the previews read, found at each load: the data archive, the two face archives
    // above, the cache bases in the temporary folder (empty without a usable temporary
    // folder), the skin palettes and the boots pack (empty paths when not found).
    PreviewSources media;
    // The flag cache base (temporary folder + "WE7E_FLAG.TMP").
    std::string sFlagCacheBase;
    clsMediaPack& MediaReader() { return *m_media; }
    // The data set the window edits, and its three records.
    clsWE7GameData& GameData() { return *m_data; }
    clsWE7PlayerData& Player();
    clsWE7TeamData& Teams();
    clsWE7TeamFormation& Formation();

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
    // Adds a player node as the last child of the team node.
    void AddPlayerNode(QTreeWidgetItem* teamNode, const QString& playerKey, int nPlayerID);
    // The node of team t, and the player node of its slot s when the team lists its players.
    QTreeWidgetItem* TeamNode(int nTeamID) const;
    QTreeWidgetItem* PlayerNode(int nTeamID, int nSlot) const;
    // The team of the selected node, whose record the pages show (-1 without one), and its
    // squad slot when it is a player node (-1 for a team node).
    int SelectedTeam() const;
    int SelectedSlot() const;

    // Registers what leaving a control writes (its validation) and what its keys do (true
    // swallows the key); the previews register "Face Shape" here.
    void OnValidate(QWidget* control, std::function<void()> validate);
    void OnKeyDown(QWidget* control, std::function<bool(QKeyEvent*)> keyDown);

    // Marks the roles the selected player holds in the kicker pop-up; false when the pop-up
    // does not open (no player node selected, or a team without kicker roles).
    bool PrepareKickerPopup();

    // The display name of a player id: "UNREGISTERED", "RANDOM_PLAYER" or the stored name.
    QString PlayerName(int nPlayerID) const;
    // The nationality of a player id, read without disturbing the player the pages edit.
    int PlayerNationality(int nPlayerID);

    // Shows the face type in "Face Shape": its number, or "Montage" for 0.
    void ShowFaceType();

    // The flag of team t, or a null icon.
    QIcon Flag(int nTeamID) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // frm_we7_editor.cpp
    void BuildFrame();
    void LayoutWindow();
    void OnLoadData();
    // "Load Disc &Image...": the game's disc image in place of a folder.
    void OnLoadDiscImage();
    void LoadMedia();
    void LoadFlags();
    void FillTree();
    void OnExpand(QTreeWidgetItem* node);
    void OnCollapse(QTreeWidgetItem* node);
    void SetTabs(int nMode);
    void DeleteCaches();
    // Asks whether pending edits are to be saved before they would be dropped; false when the
    // user cancels.
    bool ConfirmDropEdits();
    bool HasUnsavedEdits();
    void RememberSavedState();

    // player_pages.cpp
    void BuildPlayerPages();
    void FillPlayerPages();
    void ShowCallName();
    void PlayCallName();
    void ValidatePlayerText(int k);
    bool IsPlayerShown() const;
    bool IsTeamShown() const;
    bool IsPlayerPageBox(const QLineEdit* box) const;

    // team_pages.cpp
    void BuildTeamPages();
    void FillTeamInfo(int nTeamID);
    void FillSquad(int nTeamID);
    void FillOtherSquad();
    void OnShirtNumberEdited(QTreeWidgetItem* row, int column);
    void OnSquadButton(int nButton);
    void ShowSlotChange(int nTeamID, int nSlot);
    void OnTreeMouseUp(const QPoint& pos);
    void OnKickerRole(int nRole);
    void ShowKicker(int nBox, int nTeamID);

    std::unique_ptr<clsMediaPack> m_media;
    QWidget* m_client;
    int m_nTabMode = 0;
    bool m_bSettingTabs = false;
    // The key of the node the pages show, and the player id the player pages edit.
    QString m_shownKey;
    int m_nShownPlayer = -1;
    std::array<bool, 4> m_bPageFilled{};
    bool m_bLaidOut = false;
    bool m_bFillingSquad = false;
    std::array<bool, 6> m_popupChecked{};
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
