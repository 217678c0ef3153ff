#include "tools/gui/frm_spf_vantrel.h"

#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

#include "tools/spf_import.h"
#include "workbench/uikit/ui_services.h"

namespace vantrel {

namespace {

int Px(int twips) { return (twips + 7) / 15; }

void PlaceTw(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

// Shrinks the label's font until its longest line fits, so the description is never cut off
// where the system font is wider than the one the window was laid out for.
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

frmSPFVantrel::frmSPFVantrel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSPFVantrel"));
    setWindowTitle(QStringLiteral("SPF Tool"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(4680), Px(2025));

    lblDesc = new QLabel(this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    lblDesc->setText(QStringLiteral("SPF Tool is a tool for importing ADX files into SPF files.\n"
                                    "The ADX file must has the same sample format as the SPF file.\n"
                                    "Please Place ADX files and SPF files in the same folder.\n"
                                    "Filename Sample: 200A1000.spf, 200A1000.adx"));
    PlaceTw(lblDesc, 60, 90, 4560, 1260);
    FitLinesToWidth(lblDesc);

    lblPath = new QLabel(QStringLiteral("Path:"), this);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    lblPath->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceTw(lblPath, 60, 1530, 480, 315);

    txtPath = new QLineEdit(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    PlaceTw(txtPath, 600, 1530, 2520, 315);

    cmdBrowseForFolder = new QPushButton(QStringLiteral(".."), this);
    cmdBrowseForFolder->setObjectName(QStringLiteral("cmdBrowseForFolder"));
    cmdBrowseForFolder->setAutoDefault(false);
    PlaceTw(cmdBrowseForFolder, 3180, 1530, 360, 315);

    cmdImport = new QPushButton(QStringLiteral("&Import"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdImport->setDefault(true);
    PlaceTw(cmdImport, 3600, 1530, 960, 315);

    connect(txtPath, &QLineEdit::textChanged, this, &frmSPFVantrel::PathChanged);
    connect(cmdBrowseForFolder, &QPushButton::clicked, this, &frmSPFVantrel::BrowseFolder);
    connect(cmdImport, &QPushButton::clicked, this, &frmSPFVantrel::Import);
}

void frmSPFVantrel::PathChanged(const QString& text) {
    // The folder always ends in a separator; the cursor stays where the user was typing, in
    // front of the appended one. An empty box stays empty.
    if (text.isEmpty() || text.endsWith(QLatin1Char('/'))) return;
    const int cursor = txtPath->cursorPosition();
    txtPath->setText(text + QLatin1Char('/'));
    txtPath->setCursorPosition(cursor);
}

void frmSPFVantrel::BrowseFolder() {
    const QString folder = BrowseForFolder(this, QStringLiteral("Choose Path:"));
    if (!folder.isEmpty()) txtPath->setText(folder);
}

void frmSPFVantrel::Import() {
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
    const std::int32_t count = ImportSpfFolder(QFile::encodeName(txtPath->text()).toStdString(), {},
                                               [&](int nIndex, int nCount, const std::string& sName) {
                                                   progress.setMaximum(nCount);
                                                   progress.setValue(nIndex);
                                                   progress.setLabelText(QStringLiteral("Importing %1...").arg(QFile::decodeName(QByteArray::fromStdString(sName))));
                                                   QApplication::processEvents();
                                                   return !progress.wasCanceled();
                                               });
    progress.close();
    QApplication::restoreOverrideCursor();
    m_bImporting = false;
    ShowMessage(this, QString::fromStdString(SpfImportSummary(count)), MsgIcon::Information);
}

}  // namespace vantrel
