// The media viewer: a small tool window beside the main window that shows the pictures, plays
// the sound or lists the texts of a clicked sub-file, and exports the current picture as a
// bitmap file or the current sound as a WAV file, and puts a picture edited outside back in.
//
// Pictures are decoded once into bitmap files of the private temporary folder, named after the
// archive's file name, the sub-file's offset and the picture's number ("PIC_AFSVANTREL" +
// "FILE.AFS" + "12345" + "0"), and drawn from there; DeleteTemporaryFile sweeps them.
#pragma once

#include <QMainWindow>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "uikit/window_hooks.h"

class QAction;
class QComboBox;
class QMenu;
class QTreeWidget;

namespace vantrel {

class clsMediaPack;
class PictureBox;

class frmPICVantrel final : public QMainWindow, public MediaViewerHook {
    Q_OBJECT
public:
    explicit frmPICVantrel(QWidget* owner = nullptr);
    ~frmPICVantrel() override;

    // MediaViewerHook
    bool OpenMedia(const QString& sTitle, const QString& sFilename, qint64 lFileOffset,
                   qint64 lFileEnd = std::numeric_limits<qint64>::max()) override;
    void DeleteTemporaryFile() override;
    QWidget* Window() override { return this; }
    void SetUnloadByMainForm() override { bUnloadByMainForm = true; }

    // When true, closing the window really unloads it; otherwise it only hides.
    bool bUnloadByMainForm = false;

    QComboBox* cbSubFileList;
    PictureBox* picViewer;
    QTreeWidget* lvwTextEditor;
    QMenu* MnuFile;
    QAction* MnuFileExp;
    // Pictures only: replaces the shown picture with a PNG or bitmap file of its size, colours
    // reduced (dithered when MnuFileDither is checked) where they do not fit.
    QAction* MnuFileImp;
    QAction* MnuFileDither;

    // The kind of the open sub-file (1 pictures, 2 ADX, 3 text list, 4 texts, 5 CES; 0 none).
    std::int32_t MediaKind() const;
    // The cache file of picture i of the open sub-file.
    std::string CacheFile(std::int32_t i) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    clsMediaPack& Pack();
    void LayoutControls();
    void OnSubFileClick(int nIndex);
    void ShowPicture(std::int32_t i);
    void PlaySound(std::int32_t i);
    void ListTexts(std::int32_t i);
    void OnExport();
    void OnImportPicture();
    QString ProposedName(int nIndex) const;

    std::unique_ptr<clsMediaPack> m_pack;
    std::string m_sFilename;
    qint64 m_lFileOffset = 0;
    std::string m_sCacheBase;
    bool m_bLayoutEnabled = false;
    bool m_bPlaced = false;  // placed over the owner at the first showing
};

}  // namespace vantrel
