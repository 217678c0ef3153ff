#include "gamedata/gui/frm_we7_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractItemView>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

#include "archive/archive_path.h"
#include "gamedata/game_data.h"
#include "gamedata/gui/editor_helpers.h"
#include "gamedata/gui/face_boots.h"
#include "gamedata/gui/formation_page.h"
#include "gamedata/gui/player_search_box.h"
#include "media/bitmap.h"
#include "media/gui/bitmap_draw.h"
#include "media/media_pack.h"
#include "platform/binary_file.h"
#include "platform/temp_folder.h"
#include "texts/system_texts.h"
#include "uikit/twips.h"
#include "uikit/ui_services.h"

namespace vantrel {

namespace {

// Design size of the window (menu bar included) and the tree's width, in twips.
constexpr int kWindowWidth = 11805, kWindowHeight = 7980, kTreeWidth = 3015;
// The face preview's place in the window's client area, in twips, and its size in pixels.
constexpr int kFaceLeft = 3480, kFaceTop = 960, kFaceWidth = 68, kFaceHeight = 132;

const char* const kTeamTabs[] = {"Team Info", "Squad", "Formation", "Uniform"};
const char* const kPlayerTabs[] = {"Player Info", "Appearance", "Montage Face", "Abilities", "Special Skills"};

// Node keys: "TEAM" + t for a team, "PLYR" + t for its placeholder, "PLYR" + t + "_" + s for
// the player in slot s.
QString TeamKey(int t) { return QStringLiteral("TEAM") + QString::number(t); }
QString PlayerKey(int t, int s) { return QStringLiteral("PLYR%1_%2").arg(t).arg(s); }
QString NodeKey(const QTreeWidgetItem* node) { return node ? node->data(0, Qt::UserRole).toString() : QString(); }
bool IsTeamKey(const QString& key) { return key.startsWith(QLatin1String("TEAM")); }
bool IsPlayerKey(const QString& key) { return key.startsWith(QLatin1String("PLYR")) && key.contains(QLatin1Char('_')); }
int KeyTeam(const QString& key) {
    const qsizetype underscore = key.indexOf(QLatin1Char('_'));
    return key.mid(4, underscore < 0 ? -1 : underscore - 4).toInt();
}
int KeySlot(const QString& key) {
    const qsizetype underscore = key.indexOf(QLatin1Char('_'));
    return underscore < 0 ? -1 : key.mid(underscore + 1).toInt();
}

// A team node's tag: whether its players have been listed.
constexpr int kListedRole = Qt::UserRole + 1;

}  // namespace

frmWE7Editor::frmWE7Editor(QWidget* owner) : QDialog(owner), m_media(std::make_unique<clsMediaPack>()), m_data(std::make_unique<clsWE7GameData>()) {
    setObjectName(QStringLiteral("frmWE7Editor"));
    setWindowTitle(QStringLiteral("Zuzudaz Azarev 7 Ezidav - ") + VersionCaption());
    // A fixed single border: no minimise, no maximise, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    BuildFrame();
    BuildPlayerPages();
    BuildTeamPages();
    LayoutWindow();
    // Tab mode "0", the refresh flag set, no data loaded.
    m_nTabMode = 0;
    bRefresh = true;
    bDataLoaded = false;
}

frmWE7Editor::~frmWE7Editor() { DropMedia(); }

clsWE7PlayerData& frmWE7Editor::Player() { return m_data->PlayerData(); }
clsWE7TeamData& frmWE7Editor::Teams() { return m_data->TeamData(); }
clsWE7TeamFormation& frmWE7Editor::Formation() { return m_data->TeamFormation(); }

void ShowWE7Editor(QWidget* owner) {
    frmWE7Editor editor(owner);
    editor.exec();
}

void frmWE7Editor::BuildFrame() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    MnuFile = menuBar->addMenu(QStringLiteral("&File"));
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    MnuFileLoad = MnuFile->addAction(QStringLiteral("&Load Data..."));
    MnuFileLoad->setObjectName(QStringLiteral("MnuFileLoad"));
    MnuFileLoad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    MnuFileLoadImage = MnuFile->addAction(QStringLiteral("Load Disc &Image..."));
    MnuFileLoadImage->setObjectName(QStringLiteral("MnuFileLoadImage"));
    MnuFileSave = MnuFile->addAction(QStringLiteral("&Save Data"));
    MnuFileSave->setObjectName(QStringLiteral("MnuFileSave"));
    MnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MnuFileFind = MnuFile->addAction(QStringLiteral("&Find Player..."));
    MnuFileFind->setObjectName(QStringLiteral("MnuFileFind"));
    MnuFileFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    MnuFileBar2 = MnuFile->addSeparator();
    MnuFileBar2->setObjectName(QStringLiteral("MnuFileBar2"));
    MnuFileExit = MnuFile->addAction(QStringLiteral("E&xit"));
    MnuFileExit->setObjectName(QStringLiteral("MnuFileExit"));
    // The shortcuts work wherever the focus is in the window.
    for (QAction* a : {MnuFileLoad, MnuFileSave, MnuFileFind, MnuFileExit}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(MnuFileLoad, &QAction::triggered, this, &frmWE7Editor::OnLoadData);
    connect(MnuFileLoadImage, &QAction::triggered, this, &frmWE7Editor::OnLoadDiscImage);
    connect(MnuFileSave, &QAction::triggered, this, [this] { SaveData(); });
    connect(MnuFileFind, &QAction::triggered, this, &frmWE7Editor::OpenPlayerSearch);
    connect(MnuFileExit, &QAction::triggered, this, &QWidget::close);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));

    tvwDBType = new QTreeWidget(m_client);
    tvwDBType->setObjectName(QStringLiteral("tvwDBType"));
    tvwDBType->setHeaderHidden(true);
    tvwDBType->setColumnCount(1);
    tvwDBType->setRootIsDecorated(true);
    tvwDBType->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwDBType->setSelectionMode(QAbstractItemView::SingleSelection);
    tvwDBType->setContextMenuPolicy(Qt::NoContextMenu);
    tvwDBType->setUniformRowHeights(true);
    // Long names scroll sideways instead of being cut short.
    tvwDBType->header()->setStretchLastSection(false);
    tvwDBType->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The selection stays visible when the tree loses the focus.
    KeepSelectionShown(tvwDBType);
    connect(tvwDBType, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClick(node); });
    connect(tvwDBType, &QTreeWidget::itemExpanded, this, &frmWE7Editor::OnExpand);
    connect(tvwDBType, &QTreeWidget::itemCollapsed, this, &frmWE7Editor::OnCollapse);
    // Keyboard moves in the tree select nodes as clicks do.
    connect(tvwDBType, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node != nullptr && tvwDBType->hasFocus() && QApplication::mouseButtons() == Qt::NoButton &&
            NodeKey(node) != m_shownKey)
            NodeClick(node);
    });
    tvwDBType->viewport()->installEventFilter(this);
    fmeFind = new PlayerSearchBox(*m_data, [this](int t, int s) { SelectPlayer(t, s); }, tvwDBType, m_client);

    fmeDBName = new QGroupBox(m_client);
    fmeDBName->setObjectName(QStringLiteral("fmeDBName"));
    QFont nameFont = fmeDBName->font();
    nameFont.setPointSize(12);
    nameFont.setBold(true);
    fmeDBName->setFont(nameFont);

    // The tab strip (the tabs and the panel under them) and the pages are in the window's
    // plain font, not the frame's large caption font.
    QFont plain = font();
    plain.setBold(false);
    plain.setPointSizeF(QApplication::font().pointSizeF());
    tabPane = new QFrame(fmeDBName);
    tabPane->setObjectName(QStringLiteral("tabPane"));
    tabPane->setFrameShape(QFrame::StyledPanel);
    tabPane->setFont(plain);
    tabDBData = new QTabBar(fmeDBName);
    tabDBData->setObjectName(QStringLiteral("tabDBData"));
    tabDBData->setFont(plain);
    tabDBData->setDrawBase(false);
    tabDBData->setExpanding(false);
    // Clicking a tab takes the focus, so that the control left behind writes its edit first.
    tabDBData->setFocusPolicy(Qt::StrongFocus);
    connect(tabDBData, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click on the tab already selected runs the routine as well.
        if (index == tabDBData->currentIndex()) TabClick();
    });
    connect(tabDBData, &QTabBar::currentChanged, this, [this] {
        if (!m_bSettingTabs) TabClick();
    });

    for (std::size_t k = 0; k < fmeTeam.size(); ++k) {
        fmeTeam[k] = new QFrame(fmeDBName);
        fmeTeam[k]->setObjectName(QStringLiteral("fmeTeam(%1)").arg(k));
        fmeTeam[k]->setFont(plain);
        fmeTeam[k]->hide();
    }
    for (std::size_t k = 0; k < fmePlayer.size(); ++k) {
        fmePlayer[k] = new QFrame(fmeDBName);
        fmePlayer[k]->setObjectName(QStringLiteral("fmePlayer(%1)").arg(k));
        fmePlayer[k]->setFont(plain);
        fmePlayer[k]->hide();
    }

    picFace = new PictureBox(m_client);
    picFace->setObjectName(QStringLiteral("picFace"));
    picFace->hide();
}

void frmWE7Editor::LayoutWindow() {
    // Screen updates are held back while the controls move.
    setUpdatesEnabled(false);
    const int menuHeight = menuBar->sizeHint().height();
    setFixedSize(Px(kWindowWidth), Px(kWindowHeight));
    menuBar->setGeometry(0, 0, width(), menuHeight);
    m_client->setGeometry(0, menuHeight, width(), height() - menuHeight);
    const int clientWidth = m_client->width(), clientHeight = m_client->height();

    // The tree on the left over the whole height, the frame to its right, 5 pixels apart.
    const int treeWidth = Px(kTreeWidth);
    tvwDBType->setGeometry(0, 0, treeWidth, clientHeight);
    // The search box lies over the top of the tree, wide enough for a player's name and team.
    fmeFind->setGeometry(0, 0, std::min(clientWidth, std::max(treeWidth, Px(6600))), std::min(clientHeight, Px(4800)));
    fmeDBName->setGeometry(treeWidth + 5, 0, std::max(0, clientWidth - treeWidth - 5), clientHeight);

    // The tab strip inside the frame, and the pages inside the strip.
    const QRect strip(Px(100), Px(350), std::max(0, fmeDBName->width() - Px(200)),
                      std::max(0, fmeDBName->height() - Px(450)));
    const QRect page(strip.left() + Px(100), strip.top() + Px(350), std::max(0, strip.width() - Px(200)),
                     std::max(0, strip.height() - Px(500)));
    const int tabHeight = std::max(tabDBData->sizeHint().height(), page.top() - strip.top() + 1);
    tabDBData->setGeometry(strip.left() + 2, strip.top(), strip.width() - 4, tabHeight);
    tabPane->setGeometry(strip.left(), strip.top() + tabHeight - 1, strip.width(), strip.height() - tabHeight + 1);
    for (QFrame* f : fmeTeam) f->setGeometry(page);
    for (QFrame* f : fmePlayer) f->setGeometry(page);

    picFace->setGeometry(Px(kFaceLeft), Px(kFaceTop), kFaceWidth, kFaceHeight);
    picFace->raise();
    setUpdatesEnabled(true);
}

void frmWE7Editor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bLaidOut) {
        m_bLaidOut = true;
        LayoutWindow();
    }
}

// --- validation and keys ---

void frmWE7Editor::OnValidate(QWidget* control, std::function<void()> validate) {
    m_validators.insert(control, std::move(validate));
    control->installEventFilter(this);
}

void frmWE7Editor::OnKeyDown(QWidget* control, std::function<bool(QKeyEvent*)> keyDown) {
    m_keyDowns.insert(control, std::move(keyDown));
    control->installEventFilter(this);
}

void frmWE7Editor::CommitPendingEdit() {
    QWidget* focused = focusWidget();
    const auto it = m_validators.constFind(focused);
    if (it != m_validators.constEnd() && *it) (*it)();
}

bool frmWE7Editor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusOut: {
            // A menu or a list's own drop-down taking the focus for a moment is no leaving.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) break;
            const auto it = m_validators.constFind(watched);
            if (it != m_validators.constEnd() && *it) (*it)();
            break;
        }
        case QEvent::FocusIn:
            // The player pages' text boxes select their whole text when they get the focus
            // (after the click that gave it has placed the caret).
            if (auto* box = qobject_cast<QLineEdit*>(watched); box != nullptr && IsPlayerPageBox(box))
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
            break;
        case QEvent::KeyPress: {
            const auto it = m_keyDowns.constFind(watched);
            if (it != m_keyDowns.constEnd() && *it && (*it)(static_cast<QKeyEvent*>(event))) return true;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The right button first selects the node under it as a click does (committing the
            // edit pending for the record shown so far); the pop-up then opens for that node
            // when the button is released.
            if (auto* mouse = static_cast<QMouseEvent*>(event);
                watched == tvwDBType->viewport() && mouse->button() == Qt::RightButton) {
                if (QTreeWidgetItem* node = tvwDBType->itemAt(mouse->position().toPoint())) NodeClick(node);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == tvwDBType->viewport()) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::RightButton) OnTreeMouseUp(mouse->globalPosition().toPoint());
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

// --- loading ---

void frmWE7Editor::OnLoadData() {
    const QString folder = BrowseForFolder(this, QStringLiteral("Choose folder which contain Fileover.afs, SLPM_623.56"));
    if (folder.isEmpty()) return;
    if (!ConfirmDropEdits()) return;
    LoadFolder(folder);
}

void frmWE7Editor::OnLoadDiscImage() {
    // The game's files are read from the image and saved back into it in place.
    const QString image = ShowOpenDialog(this, QString(), QString::fromLatin1(kDiscImageFilter), QString());
    if (image.isEmpty()) return;
    if (!ConfirmDropEdits()) return;
    LoadFolder(image);
}

bool frmWE7Editor::LoadFolder(const QString& folder) {
    bDataLoaded = false;
    const GameDataOutcome loaded = m_data->LoadGameData(folder.toStdString());
    // An unfinished save found beside the game's files (and undone, or left alone) is told once.
    if (const JournalRecovery& found = m_data->LoadNotice(); !found.sMessage.empty())
        ShowMessage(this, QString::fromStdString(found.sMessage),
                    found.result == JournalRecovery::Result::LeftAlone ? MsgIcon::Critical : MsgIcon::Information);
    if (!loaded) {
        if (!loaded.Reason().empty()) ShowMessage(this, QString::fromStdString(loaded.Reason()), MsgIcon::Critical);
        return false;
    }
    m_sLoadedFrom = folder;
    fmeFind->Close();
    // The player pages edit nobody until a player node is selected again.
    m_shownKey.clear();
    // The arrow keys move in the tree from the start, not between the tabs. The control that
    // had the focus is left while no record is shown, so it writes nothing into the new data.
    tvwDBType->setFocus(Qt::OtherFocusReason);
    LoadMedia();

    // The lists of the pages that follow the data set.
    const bool refresh = bRefresh;
    bRefresh = false;
    FillPlayerLists();
    FillTeamLists();
    bRefresh = refresh;

    FillTree();
    m_bPageFilled.fill(false);
    NodeClick(tvwDBType->topLevelItem(0));
    bDataLoaded = true;
    RememberSavedState();
    return true;
}

void frmWE7Editor::DropMedia() {
    DeletePreviewCaches(GetTempFolder());
    if (m_media) m_media->DeleteTemporaryFile();
    m_archives = PreviewArchives();
    m_sources = PreviewSources();
    imlFlag.clear();
}

void frmWE7Editor::LoadMedia() {
    const std::string temp = GetTempFolder();
    m_sources = FindPreviewSources(*m_data, temp, *m_media, m_archives);
    // Position 0 is no team; a flag that cannot be shown keeps its place as an empty picture,
    // so that image t + 1 stays the flag of team t.
    imlFlag.clear();
    bool any = false;
    for (const Bitmap& bitmap : ReadTeamFlags(*m_data, temp, *m_media)) {
        if (imlFlag.isEmpty()) imlFlag.push_back(QIcon());
        const QImage image = BitmapToImage(bitmap);
        imlFlag.push_back(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
        any = any || !image.isNull();
    }
    if (!any) imlFlag.clear();
    m_sMediaStamp = m_data->HasDataArchive() ? FileChangeStamp(m_data->DataArchiveExtent().sFile) : std::string();
}

void frmWE7Editor::ReloadChangedMedia() {
    if (!bDataLoaded || m_sMediaStamp.empty() || FileChangeStamp(m_data->DataArchiveExtent().sFile) == m_sMediaStamp) return;
    DropMedia();
    LoadMedia();
    for (int t = 0; t < tvwDBType->topLevelItemCount(); ++t) {
        QTreeWidgetItem* team = tvwDBType->topLevelItem(t);
        team->setIcon(0, Flag(t));
        if (team->data(0, kListedRole).toInt() != 1) continue;
        for (int s = 0; s < team->childCount(); ++s)
            team->child(s)->setIcon(0, imlFlag.isEmpty() ? QIcon() : Flag(PlayerNationality(Teams().GetTeamPlayerID(t, s))));
    }
    if (IsPlayerShown()) {
        if (previews.drawFace) previews.drawFace();
        if (previews.drawBoots) previews.drawBoots();
    }
}

void frmWE7Editor::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Every change of activation looks (one look at the file's state): offscreen and on some
    // desktops the activation itself never comes.
    if (event->type() == QEvent::ActivationChange) ReloadChangedMedia();
}

QIcon frmWE7Editor::Flag(int nTeamID) const {
    const qsizetype at = static_cast<qsizetype>(nTeamID) + 1;
    return at > 0 && at < imlFlag.size() ? imlFlag[at] : QIcon();
}

// --- the tree ---

void frmWE7Editor::FillTree() {
    tvwDBType->setUpdatesEnabled(false);
    tvwDBType->clear();
    // Flags are shown at the size of the first picture, no taller than a text line.
    if (!imlFlag.isEmpty()) {
        QSize size(16, 16);
        for (const QIcon& flag : imlFlag) {
            if (flag.isNull()) continue;
            size = flag.availableSizes().value(0, size);
            break;
        }
        const int line = tvwDBType->fontMetrics().height();
        if (size.height() > line) size = size.scaled(QSize(size.width(), line), Qt::KeepAspectRatio);
        tvwDBType->setIconSize(size);
    }
    QList<QTreeWidgetItem*> teams;
    for (int t = 0; t < kSquadTeamCount; ++t) {
        auto* team = new QTreeWidgetItem(QStringList{QString::number(t) + QStringLiteral(". ") + QString::fromStdString(Teams().GetTeamFullName(t))});
        team->setData(0, Qt::UserRole, TeamKey(t));
        team->setData(0, kListedRole, 0);
        if (!imlFlag.isEmpty()) team->setIcon(0, Flag(t));
        auto* placeholder = new QTreeWidgetItem(team, QStringList{QStringLiteral("DUMMY")});
        placeholder->setData(0, Qt::UserRole, QStringLiteral("PLYR") + QString::number(t));
        teams.push_back(team);
    }
    tvwDBType->addTopLevelItems(teams);
    tvwDBType->setUpdatesEnabled(true);
}

QTreeWidgetItem* frmWE7Editor::TeamNode(int nTeamID) const {
    return nTeamID >= 0 && nTeamID < tvwDBType->topLevelItemCount() ? tvwDBType->topLevelItem(nTeamID) : nullptr;
}

QTreeWidgetItem* frmWE7Editor::PlayerNode(int nTeamID, int nSlot) const {
    QTreeWidgetItem* team = TeamNode(nTeamID);
    if (team == nullptr || team->data(0, kListedRole).toInt() != 1 || nSlot < 0 || nSlot >= team->childCount())
        return nullptr;
    return team->child(nSlot);
}

int frmWE7Editor::SelectedTeam() const { return m_shownKey.isEmpty() ? -1 : KeyTeam(m_shownKey); }

int frmWE7Editor::SelectedSlot() const { return IsPlayerKey(m_shownKey) ? KeySlot(m_shownKey) : -1; }

QString frmWE7Editor::PlayerName(int nPlayerID) const {
    return QString::fromStdString(m_data->GetPlayerFullName(static_cast<std::int16_t>(nPlayerID)));
}

int frmWE7Editor::PlayerNationality(int nPlayerID) {
    // The record reads one player at a time: the player the pages edit is made current again
    // afterwards, with his edits (Init saves the player it leaves).
    clsWE7PlayerData& p = Player();
    const std::int16_t held = p.ID();
    p.Init(static_cast<std::int16_t>(nPlayerID));
    const int nationality = p.GetNationality();
    p.Init(held);
    return nationality;
}

void frmWE7Editor::OpenPlayerSearch() {
    if (bDataLoaded) fmeFind->Open();
}

void frmWE7Editor::SelectPlayer(int nTeamID, int nSlot) {
    QTreeWidgetItem* team = TeamNode(nTeamID);
    if (team == nullptr) return;
    team->setExpanded(true);  // lists the team's players
    QTreeWidgetItem* node = PlayerNode(nTeamID, nSlot);
    if (node == nullptr) return;
    tvwDBType->setFocus(Qt::OtherFocusReason);
    NodeClick(node);
    tvwDBType->scrollToItem(node);
}

void frmWE7Editor::AddPlayerNode(QTreeWidgetItem* teamNode, const QString& playerKey, int nPlayerID) {
    auto* node = new QTreeWidgetItem(teamNode, QStringList{PlayerName(nPlayerID)});
    node->setData(0, Qt::UserRole, playerKey);
    if (!imlFlag.isEmpty()) node->setIcon(0, Flag(PlayerNationality(nPlayerID)));
}

void frmWE7Editor::OnExpand(QTreeWidgetItem* node) {
    const QString key = NodeKey(node);
    if (!IsTeamKey(key) || node->data(0, kListedRole).toInt() == 1) return;
    const int t = KeyTeam(key);
    tvwDBType->setUpdatesEnabled(false);
    delete node->takeChild(0);
    for (int s = 0; s < clsWE7TeamData::SquadSize(t); ++s) AddPlayerNode(node, PlayerKey(t, s), Teams().GetTeamPlayerID(t, s));
    node->setData(0, kListedRole, 1);
    tvwDBType->setUpdatesEnabled(true);
}

void frmWE7Editor::OnCollapse(QTreeWidgetItem* node) {
    // A selected player below the collapsed team moves the selection to the team.
    QTreeWidgetItem* current = tvwDBType->currentItem();
    if (current != nullptr && current->parent() == node) {
        const QSignalBlocker quiet(tvwDBType);
        tvwDBType->setCurrentItem(node);
    }
    if (tvwDBType->currentItem() == node) NodeClick(node);
}

void frmWE7Editor::SetTabs(int nMode) {
    if (m_nTabMode == nMode) return;
    m_bSettingTabs = true;
    while (tabDBData->count() > 0) tabDBData->removeTab(0);
    if (nMode == 1)
        for (const char* caption : kTeamTabs) tabDBData->addTab(QString::fromLatin1(caption));
    else
        for (const char* caption : kPlayerTabs) tabDBData->addTab(QString::fromLatin1(caption));
    tabDBData->setCurrentIndex(0);
    m_bSettingTabs = false;
    m_nTabMode = nMode;
}

void frmWE7Editor::NodeClick(QTreeWidgetItem* node) {
    if (node == nullptr) return;
    const QString key = NodeKey(node);
    // An edit still pending in a page control belongs to the record shown so far.
    if (m_shownKey != key) CommitPendingEdit();
    m_shownKey = key;
    tvwDBType->setCurrentItem(node);
    if (IsTeamKey(key)) {
        m_bPageFilled.fill(false);
        fmeDBName->setTitle(QString::fromStdString(Teams().GetTeamFullName(KeyTeam(key))));
        SetTabs(1);
    } else if (IsPlayerKey(key)) {
        SetTabs(2);
        const int id = Teams().GetTeamPlayerID(KeyTeam(key), KeySlot(key));
        Player().Init(static_cast<std::int16_t>(id));
        m_nShownPlayer = id;
        fmeDBName->setTitle(QString::fromStdString(Player().GetFullName()));
        FillPlayerPages();
    }
    TabClick();
}

void frmWE7Editor::TabClick() {
    for (QFrame* f : fmeTeam) f->hide();
    for (QFrame* f : fmePlayer) f->hide();
    const int tab = tabDBData->currentIndex();
    if (m_nTabMode == 2 && tab >= 0 && tab < static_cast<int>(fmePlayer.size())) {
        fmePlayer[static_cast<std::size_t>(tab)]->raise();
        fmePlayer[static_cast<std::size_t>(tab)]->show();
        if (tab == 1 || tab == 2) {
            picFace->show();
            picFace->raise();
        } else {
            picFace->hide();
        }
        return;
    }
    if (m_nTabMode == 1 && tab >= 0 && tab < static_cast<int>(fmeTeam.size())) {
        const auto page = static_cast<std::size_t>(tab);
        fmeTeam[page]->raise();
        fmeTeam[page]->show();
        picFace->hide();
        const int t = SelectedTeam();
        if (m_bPageFilled[page] || t < 0) return;
        if (tab == 0) FillTeamInfo(t);
        if (tab == 1) FillSquad(t);
        if (tab == 2 && previews.fillFormation) previews.fillFormation(t);
        m_bPageFilled[page] = true;
    }
}

// --- saving and closing ---

bool frmWE7Editor::SaveData() {
    if (!bDataLoaded) return false;
    // What the user sees is what is saved: the edit still pending in a box goes in first.
    CommitPendingEdit();
    if (const GameDataOutcome saved = m_data->SaveGameData(); !saved) {
        // The fixed message, and on its second line which file failed and why.
        QString text = QString::fromLatin1(kCantWriteMessage);
        if (!saved.Reason().empty()) text += QLatin1Char('\n') + QString::fromStdString(saved.Reason());
        // A file another program changed since the load is not written over: the way on is to
        // load it again, which the window offers.
        if (saved.bChangedSinceLoad) {
            if (AskQuestion(this, text + QStringLiteral("\n\n") + QString::fromLatin1(kLoadAgainQuestion))) LoadFolder(m_sLoadedFrom);
            return false;
        }
        ShowMessage(this, text, MsgIcon::Critical);
        return false;
    }
    RememberSavedState();
    // The save may share the data archive's file (a disc image): its pictures are as they were.
    if (!m_sMediaStamp.empty()) m_sMediaStamp = FileChangeStamp(m_data->DataArchiveExtent().sFile);
    ShowMessage(this, QString::fromLatin1(kSavedMessage), MsgIcon::Information);
    return true;
}

void frmWE7Editor::RememberSavedState() {
    const ByteView executable = std::as_const(*m_data).ExecutableImage();
    const ByteView database = std::as_const(*m_data).PlayerDataImage();
    m_savedExecutable.assign(executable.begin(), executable.end());
    m_savedDatabase.assign(database.begin(), database.end());
}

bool frmWE7Editor::HasUnsavedEdits() {
    if (!bDataLoaded) return false;
    CommitPendingEdit();
    // The records publish their working copies into the images in memory (nothing is written
    // to disk), so that the images tell every edit.
    m_data->PublishRecords();
    const ByteView executable = std::as_const(*m_data).ExecutableImage();
    const ByteView database = std::as_const(*m_data).PlayerDataImage();
    return !std::ranges::equal(executable, m_savedExecutable) || !std::ranges::equal(database, m_savedDatabase);
}

bool frmWE7Editor::ConfirmDropEdits() {
    if (!HasUnsavedEdits()) return true;
    switch (AskYesNoCancel(this, QStringLiteral("Save changes to the game data?"))) {
        case Answer::Yes: return SaveData();
        case Answer::No: return true;
        case Answer::Cancel: return false;
    }
    return false;
}

void frmWE7Editor::keyPressEvent(QKeyEvent* event) {
    // The window is a large form of many pages, not a dialog to be answered: a stray Escape
    // must not close it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmWE7Editor::reject() {
    // Anything else that dismisses the window closes it the way its close button does.
    close();
}

void frmWE7Editor::closeEvent(QCloseEvent* event) {
    if (!ConfirmDropEdits()) {
        event->ignore();
        return;
    }
    DropMedia();
    bDataLoaded = false;
    event->accept();
    QDialog::reject();
}

}  // namespace vantrel
