#include "media/gui/frm_pic_vantrel.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPalette>
#include <QTreeWidget>

#include <algorithm>

#include "media/gui/bitmap_draw.h"
#include "media/media_pack.h"
#include "media/picture_import.h"
#include "media/picture_input.h"
#include "media/wav_player.h"
#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/paths.h"
#include "platform/safe_names.h"
#include "platform/temp_folder.h"
#include "platform/whole_file.h"
#include "texts/system_texts.h"
#include "uikit/list_helpers.h"
#include "uikit/twips.h"
#include "uikit/ui_services.h"
#include "uikit/window_place.h"

namespace vantrel {

namespace {

constexpr const char* kCachePrefix = "PIC_AFSVANTREL";

// The picture files the viewer writes and reads back. The import first shows both kinds at
// once, so that a folder of pictures exported as PNG files (as the command line writes them)
// shows its files without a change of type.
#define VANTREL_PICTURE_TYPES "Bitmap file (*.bmp)|*.bmp|PNG file (*.png)|*.png|"
constexpr const char* kPictureFilter = VANTREL_PICTURE_TYPES;
constexpr const char* kPictureOpenFilter = "Picture file (*.bmp, *.png)|*.bmp;*.png|" VANTREL_PICTURE_TYPES;
#undef VANTREL_PICTURE_TYPES

// The narrowest the window becomes when it fits a small picture.
constexpr int kMinimumWidthTwips = 2040;

}  // namespace

frmPICVantrel::frmPICVantrel(QWidget* owner)
    : QMainWindow(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmPICVantrel"));
    setWindowTitle(QStringLiteral("PICVantrel"));
    auto* central = new QWidget(this);
    setCentralWidget(central);

    MnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    MnuFileExp = MnuFile->addAction(QStringLiteral("&Export..."));
    MnuFileExp->setObjectName(QStringLiteral("MnuFileExp"));
    // Nothing to export until a picture or a sound is open.
    MnuFileExp->setEnabled(false);
    connect(MnuFileExp, &QAction::triggered, this, &frmPICVantrel::OnExport);
    MnuFileImp = MnuFile->addAction(QStringLiteral("&Import Picture..."));
    MnuFileImp->setObjectName(QStringLiteral("MnuFileImp"));
    MnuFileImp->setEnabled(false);
    connect(MnuFileImp, &QAction::triggered, this, &frmPICVantrel::OnImportPicture);
    MnuFileDither = MnuFile->addAction(QStringLiteral("&Dither Reduced Colours"));
    MnuFileDither->setObjectName(QStringLiteral("MnuFileDither"));
    MnuFileDither->setCheckable(true);

    cbSubFileList = new QComboBox(central);
    cbSubFileList->setObjectName(QStringLiteral("cbSubFileList"));
    cbSubFileList->setEditable(false);
    cbSubFileList->setGeometry(0, 0, Px(4695), Px(315));
    // The user's choice, even of the entry already selected, presents it again.
    connect(cbSubFileList, &QComboBox::activated, this, &frmPICVantrel::OnSubFileClick);

    picViewer = new PictureBox(central);
    picViewer->setObjectName(QStringLiteral("picViewer"));
    // The background is the system's window colour, the one text fields have.
    QPalette colours = picViewer->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    picViewer->setPalette(colours);
    picViewer->setGeometry(0, Px(360), Px(4695), Px(2775));
    picViewer->Clear();

    lvwTextEditor = new QTreeWidget(central);
    lvwTextEditor->setObjectName(QStringLiteral("lvwTextEditor"));
    lvwTextEditor->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Text"), QStringLiteral("Length")});
    lvwTextEditor->setRootIsDecorated(false);
    lvwTextEditor->setUniformRowHeights(true);
    lvwTextEditor->setAllColumnsShowFocus(true);
    lvwTextEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwTextEditor->header()->setStretchLastSection(false);
    lvwTextEditor->setGeometry(picViewer->geometry());
    lvwTextEditor->hide();

    // Pictures as small as the game's flags still leave the list and the menu readable.
    setMinimumWidth(Px(kMinimumWidthTwips));
    resize(Px(4680), Px(3195));
    m_bLayoutEnabled = true;
    LayoutControls();
}

frmPICVantrel::~frmPICVantrel() = default;

clsMediaPack& frmPICVantrel::Pack() {
    if (!m_pack) m_pack = std::make_unique<clsMediaPack>();
    return *m_pack;
}

std::int32_t frmPICVantrel::MediaKind() const { return m_pack ? m_pack->Kind() : 0; }

void frmPICVantrel::showEvent(QShowEvent* event) {
    // The first showing puts the viewer beside the main window, or over its right part when the
    // screen has no room there, so the list stays in view; after that it stays where the user
    // moves it.
    if (!m_bPlaced) {
        m_bPlaced = true;
        PlaceOverOwner(this, parentWidget(), Corner::Beside);
    }
    QMainWindow::showEvent(event);
}

void frmPICVantrel::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutControls();
}

void frmPICVantrel::LayoutControls() {
    if (!m_bLayoutEnabled) return;
    const QWidget* inner = centralWidget();
    const int width = inner->width();
    cbSubFileList->setGeometry(0, 0, width, cbSubFileList->height());
    const int top = cbSubFileList->y() + cbSubFileList->height();
    // A window too small for a positive height keeps the viewer's last height.
    const int height = inner->height() - top;
    picViewer->setGeometry(0, top, width, height > 0 ? height : picViewer->height());
    lvwTextEditor->setGeometry(picViewer->geometry());
}

std::string frmPICVantrel::CacheFile(std::int32_t i) const {
    return m_sCacheBase.empty() ? std::string() : m_sCacheBase + std::to_string(i);
}

bool frmPICVantrel::OpenMedia(const QString& sTitle, const QString& sFilename, qint64 lFileOffset, qint64 lFileEnd) {
    picViewer->Clear();
    cbSubFileList->clear();
    lvwTextEditor->clear();
    picViewer->hide();
    lvwTextEditor->hide();
    MnuFileExp->setText(QStringLiteral("&Export..."));
    MnuFileExp->setEnabled(false);
    MnuFileImp->setEnabled(false);
    setWindowTitle(sTitle);
    // Small pictures shrink the window; never below the width its title needs.
    setMinimumWidth(std::max(Px(kMinimumWidthTwips), TitleBarWidth(this, sTitle)));

    m_sFilename = sFilename.toStdString();
    m_lFileOffset = lFileOffset;
    // The previous sub-file's inflated containers are no longer needed (its pictures stay cached
    // as bitmaps, a playing sound is held in memory).
    Pack().DeleteTemporaryFile();
    const std::int32_t kind = Pack().LoadInfo(m_sFilename, lFileOffset, lFileEnd);
    const std::string temp = GetTempFolder();
    m_sCacheBase = temp.empty() ? std::string() : temp + kCachePrefix + NamePart(m_sFilename) + std::to_string(lFileOffset);
    if (kind <= 0) return false;

    const std::int32_t n = Pack().ItemCount();
    switch (kind) {
        case kMediaPictures:
            MnuFileExp->setText(QStringLiteral("Export BMP..."));
            // A list whose pictures all failed to load has nothing to export.
            MnuFileExp->setEnabled(n > 0);
            MnuFileImp->setEnabled(n > 0 && onReadSubFile && onWriteSubFile);
            break;
        case kMediaAdx:
        case kMediaCes:
            MnuFileExp->setText(QStringLiteral("Export WAV..."));
            MnuFileExp->setEnabled(true);
            break;
        default:
            // Texts are listed, not exported.
            MnuFileExp->setText(QStringLiteral("Export..."));
            break;
    }
    QStringList entries;
    entries.reserve(n);
    for (std::int32_t i = 0; i < n; ++i)
        entries.push_back(QString::number(i) + QStringLiteral(" - ") + QString::fromStdString(Pack().GetSubPicName(i)));
    cbSubFileList->addItems(entries);
    if (Pack().GetSubPicCount() > 0) {
        cbSubFileList->setCurrentIndex(0);
        OnSubFileClick(0);
    }
    return true;
}

void frmPICVantrel::OnSubFileClick(int nIndex) {
    if (nIndex < 0) return;
    switch (MediaKind()) {
        case kMediaPictures: ShowPicture(nIndex); break;
        case kMediaAdx:
        case kMediaCes: PlaySound(nIndex); break;
        case kMediaTextList:
        case kMediaText: ListTexts(nIndex); break;
        default: break;
    }
}

void frmPICVantrel::ShowPicture(std::int32_t i) {
    picViewer->show();
    lvwTextEditor->hide();
    picViewer->Clear();
    // Before the window is first shown its layout has not run yet: lay it out now, so that the
    // viewer's size measured here is the one the window will really give it.
    if (layout() != nullptr) layout()->activate();
    LayoutControls();
    const QSize before = picViewer->size();
    const std::string cache = CacheFile(i);
    if (cache.empty()) return;
    if (!FileExists(cache) && !Pack().SaveImage(i, cache)) {
        // A half-written cache file would be drawn next time instead of decoding again.
        DeleteFileAt(cache);
        return;
    }
    if (!DrawBitmapFile(cache, *picViewer, 0, 0, 0, 0, true)) return;
    // Grow or shrink the window by the viewer's change of size, so that the picture fits it.
    const QSize change = picViewer->size() - before;
    m_bLayoutEnabled = false;
    resize(size() + change);
    m_bLayoutEnabled = true;
    LayoutControls();
    KeepOnScreen(this);
    picViewer->update();
}

void frmPICVantrel::PlaySound(std::int32_t i) {
    picViewer->hide();
    lvwTextEditor->hide();
    Bytes wav = Pack().GetSoundWavImage(i);
    if (wav.empty()) return;
    PlayWavImage(std::move(wav));
}

void frmPICVantrel::ListTexts(std::int32_t i) {
    picViewer->hide();
    // A small picture shown before may have shrunk the window; a list of texts needs at
    // least the window's designed size to be read.
    resize(size().expandedTo(QSize(Px(4680), Px(3195))));
    KeepOnScreen(this);
    lvwTextEditor->show();
    lvwTextEditor->clear();
    QList<QTreeWidgetItem*> rows;
    if (const auto strings = Pack().GetTextStrings(i)) {
        for (std::size_t k = 0; k < strings->size(); ++k) {
            const MediaText& t = (*strings)[k];
            rows.push_back(new QTreeWidgetItem(
                QStringList{QString::number(k), QString::fromStdString(t.sText), QString::number(t.lLength)}));
        }
    }
    lvwTextEditor->addTopLevelItems(rows);
    AutoSizeColumns(lvwTextEditor);
}

QString frmPICVantrel::ProposedName(int nIndex) const {
    const QString caption = windowTitle();
    const qsizetype slash = caption.indexOf(QLatin1Char('\\'));
    QString name = slash >= 0 ? caption.mid(slash + 1) : caption;
    // The sub-file's name comes from the archive: made a plain file name, it can only propose a
    // file in the folder the dialog opens in.
    if (!name.isEmpty()) name = QString::fromStdString(SafeFileName(name.toStdString(), 0));
    return name + QLatin1Char('_') + QString::number(nIndex);
}

void frmPICVantrel::OnExport() {
    const int entry = cbSubFileList->currentIndex();
    const std::int32_t kind = MediaKind();
    if (entry < 0 || (kind != kMediaPictures && kind != kMediaAdx && kind != kMediaCes)) return;
    std::int64_t position = 0;
    if (Pack().ExtractFileInfo(entry, position).empty()) return;
    const bool picture = kind == kMediaPictures;
    const QString chosen =
        ShowSaveDialog(this, ProposedName(entry),
                       picture ? QString::fromLatin1(kPictureFilter)
                               : QStringLiteral("Wave file (*.wav)|*.wav|"),
                       picture ? QStringLiteral("bmp") : QStringLiteral("wav"));
    if (chosen.isEmpty()) return;
    const std::string out = chosen.toStdString();
    // The archive the sub-file comes from is never written over.
    const bool overSource = FileExists(out) && IsSameFile(out, m_sFilename);
    bool written = false;
    if (!overSource && picture) {
        written = Pack().SavePicture(entry, out);  // a PNG file when the name ends in ".png"
    } else if (!overSource) {
        const Bytes wav = Pack().GetSoundWavImage(entry);
        if (wav.empty()) return;
        written = ReplaceWholeFile(out, wav);
    }
    if (written)
        ShowMessage(this, QString::fromLatin1(kFileExported), MsgIcon::Plain);
    else
        ShowMessage(this, QString::fromLatin1(kCantWriteToFile), MsgIcon::Critical);
}

void frmPICVantrel::OnImportPicture() {
    const int entry = cbSubFileList->currentIndex();
    if (entry < 0 || MediaKind() != kMediaPictures || !onReadSubFile || !onWriteSubFile) return;
    const auto refuse = [this](const std::string& why) { ShowMessage(this, QString::fromStdString(why), MsgIcon::Critical); };
    Bytes present;
    if (!onReadSubFile(m_lFileOffset, present)) return;
    std::vector<PictureShape> shapes;
    std::string error;
    if (!ListContainerPictures(present, shapes, error)) return refuse(error);
    if (static_cast<std::size_t>(entry) >= shapes.size()) return;
    const PictureShape& shape = shapes[static_cast<std::size_t>(entry)];
    if (!shape.refusal.empty()) return refuse("Picture " + std::to_string(entry) + " cannot be replaced: " + shape.refusal + ".");
    const QString chosen = ShowOpenDialog(this, ProposedName(entry), QString::fromLatin1(kPictureOpenFilter), QStringLiteral("bmp"));
    if (chosen.isEmpty()) return;
    std::vector<PictureReplacement> replacements(1);
    replacements.front().nIndex = entry;
    if (!ReadInputPicture(chosen.toStdString(), shape.width, shape.height, replacements.front().picture, error)) return refuse(error);
    Bytes made;
    std::vector<std::int32_t> changed;
    if (!ReplacePictures(present, replacements, MnuFileDither->isChecked(), made, changed, error)) return refuse(error);
    if (changed.empty()) {
        ShowMessage(this, QStringLiteral("The picture is unchanged; nothing was written."), MsgIcon::Information);
        return;
    }
    if (!onWriteSubFile(m_lFileOffset, made)) return;
    // Every cached bitmap and inflated copy of the old contents goes; the picture is shown anew.
    const QString title = windowTitle();
    DeleteTemporaryFile();
    if (OpenMedia(title, QString::fromStdString(m_sFilename), m_lFileOffset) && entry < cbSubFileList->count()) {
        cbSubFileList->setCurrentIndex(entry);
        OnSubFileClick(entry);
    }
    ShowMessage(this, QString::fromLatin1(kFileImported), MsgIcon::Information);
}

void frmPICVantrel::DeleteTemporaryFile() {
    const std::string temp = GetTempFolder();
    if (!temp.empty()) DeleteFiles(temp, std::string(kCachePrefix) + "*");
    Pack().DeleteTemporaryFile();
}

void frmPICVantrel::closeEvent(QCloseEvent* event) {
    if (bUnloadByMainForm) {
        DeleteTemporaryFile();
        m_pack.reset();
        event->accept();
        return;
    }
    hide();
    if (onHiddenByUser) onHiddenByUser();
    event->ignore();
}

}  // namespace vantrel
