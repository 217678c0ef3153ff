/*
 * Compares two copies of the game data, lists what differs and writes the patch. Compare gets a
 * manifest from DiffForPatch, shows it through FillChanges and enables the write button when
 * something differs; editing either copy's path disables it again. WritePatch does not reuse that
 * manifest: it passes the paths to MakePatch, which fills a new one, and the list is then refilled
 * from it.
 */
#include "patch/gui/frm_make_patch.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "patch/gui/path_row.h"
#include "patch/patch_diff.h"
#include "platform/binary_file.h"
#include "texts/system_texts.h"
#include "uikit/ui_services.h"

namespace vantrel {
namespace {

constexpr const char* kPatchFilter = "Patch (*.zip)|*.zip|";

// Adds one row per entry, file changes before field changes, so the row count equals both sizes
// together; WritePatch's question relies on that. File rows show sizes, field rows show values.
void FillChanges(QTreeWidget* list, const PatchManifest& manifest) {
    list->clear();
    for (const PatchChange& c : manifest.changes)
        list->addTopLevelItem(new QTreeWidgetItem(
            {QString::fromStdString(c.Where()), QString::number(c.lOldSize), QString::number(c.lNewSize)}));
    for (const FieldChange& f : manifest.fields)
        list->addTopLevelItem(new QTreeWidgetItem(
            {QString::fromStdString(f.Where()), QString::fromStdString(f.sOld), QString::fromStdString(f.sNew)}));
}

}  // namespace

frmMakePatch::frmMakePatch(const QString& sOpened, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmMakePatch"));
    setWindowTitle(QStringLiteral("Make Patch"));
    auto* layout = new QVBoxLayout(this);
    const QString copies = QString::fromLatin1(kAfsOrDiscImageFilter);
    rowOld = new PathRow(QStringLiteral("&Original:"), PathRow::Pick::OpenFileOrFolder, copies, this);
    rowNew = new PathRow(QStringLiteral("&Modified:"), PathRow::Pick::OpenFileOrFolder, copies, this);
    rowPatch = new PathRow(QStringLiteral("&Patch file:"), PathRow::Pick::SaveFile, QString::fromLatin1(kPatchFilter), this);
    // Set before the rows' changed signals are connected, so this first path does not reach their
    // handler; the write button is disabled separately below.
    rowNew->SetPath(sOpened);
    for (PathRow* row : {rowOld, rowNew, rowPatch}) layout->addWidget(row);
    lvwChanges = new QTreeWidget(this);
    lvwChanges->setObjectName(QStringLiteral("lvwChanges"));
    lvwChanges->setHeaderLabels({QStringLiteral("Change"), QStringLiteral("Old"), QStringLiteral("New")});
    lvwChanges->setRootIsDecorated(false);
    lvwChanges->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvwChanges->setMinimumHeight(220);
    layout->addWidget(lvwChanges, 1);
    lblSummary = new QLabel(QStringLiteral("Choose the original and the modified copy, then Compare."), this);
    layout->addWidget(lblSummary);
    auto* buttons = new QHBoxLayout();
    cmdCompare = new QPushButton(QStringLiteral("&Compare"), this);
    cmdWrite = new QPushButton(QStringLiteral("&Write Patch"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdWrite->setEnabled(false);
    buttons->addStretch(1);
    for (QPushButton* b : {cmdCompare, cmdWrite, cmdClose}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(cmdCompare, &QPushButton::clicked, this, &frmMakePatch::Compare);
    connect(cmdWrite, &QPushButton::clicked, this, &frmMakePatch::WritePatch);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // A list shown is the list of the copies named: a new name needs a new comparison.
    for (PathRow* row : {rowOld, rowNew}) connect(row, &PathRow::changed, this, [this] { cmdWrite->setEnabled(false); });
}

bool frmMakePatch::Compare() {
    PatchManifest manifest;
    std::vector<PatchSource> sources;
    // Cleared before the comparison, so a failure leaves neither old rows nor a usable write
    // button.
    lvwChanges->clear();
    cmdWrite->setEnabled(false);
    if (const Outcome diffed = DiffForPatch(rowOld->Path().toStdString(), rowNew->Path().toStdString(), manifest, sources); !diffed) {
        lblSummary->setText(QString());
        ShowMessage(this, QString::fromStdString(diffed.Reason()), MsgIcon::Critical);
        return false;
    }
    FillChanges(lvwChanges, manifest);
    const auto count = static_cast<qsizetype>(manifest.changes.size() + manifest.fields.size());
    lblSummary->setText(QStringLiteral("%1 changes.").arg(count));
    // Copies without differences give 0, which is no failure: the call still returns true.
    cmdWrite->setEnabled(count > 0);
    return true;
}

bool frmMakePatch::WritePatch() {
    const QString patch = rowPatch->Path();
    if (patch.isEmpty()) {
        ShowMessage(this, QStringLiteral("Choose the patch file to write."), MsgIcon::Critical);
        return false;
    }
    // The number goes in before the path: 3 file changes and 2 field changes make %1 into 5, and a
    // path that itself contains %1 is inserted last and stays as it is.
    if (!AskQuestion(this, QStringLiteral("Write the %1 changes listed to %2?").arg(lvwChanges->topLevelItemCount()).arg(patch)))
        return false;
    PatchManifest manifest;
    std::string why;
    const std::string out = patch.toStdString();
    // Checked before MakePatch gets the name, so an output that is one of the copies is refused
    // while nothing has been written. An empty `why` afterwards counts as success.
    if (IsSameFile(out, rowOld->Path().toStdString()) || IsSameFile(out, rowNew->Path().toStdString()))
        why = "Will not write over " + out + " itself.";
    else if (const Outcome made = MakePatch(rowOld->Path().toStdString(), rowNew->Path().toStdString(), out, manifest); !made)
        why = made.Reason();
    if (!why.empty()) {
        ShowMessage(this, QString::fromStdString(why), MsgIcon::Critical);
        return false;
    }
    // The rows now show what was written, which can differ from the earlier comparison if the
    // copies changed in between.
    FillChanges(lvwChanges, manifest);
    ShowMessage(this, QStringLiteral("%1 changes written to %2.").arg(manifest.changes.size() + manifest.fields.size()).arg(patch));
    return true;
}

void ShowMakePatch(QWidget* owner, const QString& sOpened) {
    frmMakePatch window(sOpened, owner);
    window.exec();
}

}  // namespace vantrel
