#include "tools/gui/folder_import_window.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

#include "texts/system_texts.h"
#include "uikit/twips.h"
#include "uikit/ui_services.h"

namespace vantrel {

namespace {

// Shrinks the label's font until its longest line fits its width, so that the description
// is never cut off where the system font is wider than the one the window was laid out for.
void FitLinesToWidth(QLabel* label) {
    QFont font = label->font();
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    auto widest = [&](const QFont& f) {
        const QFontMetrics metrics(f);
        int w = 0;
        for (const QString& line : lines) w = std::max(w, metrics.horizontalAdvance(line));
        return w;
    };
    while (widest(font) > label->width() - 4 && font.pointSizeF() > 6.0) font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

}  // namespace

FolderImportWindow::FolderImportWindow(const QString& objectName, const QString& title, const QString& description,
                                       int heightTw, int descHeightTw, int rowTopTw, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(4680), Px(heightTw));

    lblDesc = new QLabel(this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    lblDesc->setText(description);
    PlaceTw(lblDesc, 60, 90, 4560, descHeightTw);
    FitLinesToWidth(lblDesc);

    lblPath = new QLabel(QStringLiteral("Path:"), this);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    lblPath->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceTw(lblPath, 60, rowTopTw, 480, 315);

    txtPath = new QLineEdit(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    PlaceTw(txtPath, 600, rowTopTw, 2520, 315);

    cmdBrowseForFolder = new QPushButton(QStringLiteral(".."), this);
    cmdBrowseForFolder->setObjectName(QStringLiteral("cmdBrowseForFolder"));
    cmdBrowseForFolder->setAutoDefault(false);
    PlaceTw(cmdBrowseForFolder, 3180, rowTopTw, 360, 315);

    cmdImport = new QPushButton(QStringLiteral("&Import"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdImport->setDefault(true);
    PlaceTw(cmdImport, 3600, rowTopTw, 960, 315);

    connect(txtPath, &QLineEdit::textChanged, this, &FolderImportWindow::PathChanged);
    connect(cmdBrowseForFolder, &QPushButton::clicked, this, &FolderImportWindow::BrowseFolder);
    connect(cmdImport, &QPushButton::clicked, this, &FolderImportWindow::Import);
}

void FolderImportWindow::PathChanged(const QString& text) {
    // The folder always ends in a separator. The cursor stays where the user was typing, in
    // front of the appended one, so that typing a path reads naturally. An empty box stays
    // empty: there is no folder to end.
    if (text.isEmpty() || text.endsWith(QLatin1Char('/'))) return;
    const int cursor = txtPath->cursorPosition();
    txtPath->setText(text + QLatin1Char('/'));
    txtPath->setCursorPosition(cursor);
}

void FolderImportWindow::BrowseFolder() {
    const QString folder = BrowseForFolder(this, QString::fromLatin1(kChoosePath));
    if (!folder.isEmpty()) txtPath->setText(folder);
}

void FolderImportWindow::Import() {
    if (txtPath->text().isEmpty() || m_bImporting) return;
    m_bImporting = true;
    // A folder of many sounds takes a while: the progress dialog shows up when it does, and
    // stopping takes effect between two files.
    QProgressDialog progress(this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::int32_t count =
        ImportFolder(txtPath->text().toStdString(), [&](int nIndex, int nCount, const std::string& sName) {
            progress.setMaximum(nCount);
            progress.setValue(nIndex);
            progress.setLabelText(QStringLiteral("Importing %1...").arg(QString::fromStdString(sName)));
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.close();
    QApplication::restoreOverrideCursor();
    m_bImporting = false;
    ShowMessage(this, QString::fromStdString(FilesImportedText(count)), MsgIcon::Information);
}

}  // namespace vantrel
