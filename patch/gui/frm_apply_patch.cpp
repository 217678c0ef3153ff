/*
 * Runs the window in two stages. Check opens the patch, plans it against the target, lists the
 * steps and enables Apply only if the plan can go in; Apply asks for confirmation, opens the patch
 * again and writes it while the bar advances. Editing a path or switching the force box disables
 * Apply, which ties the button to the plan on screen. The target path is remembered after each
 * attempt, and ShowApplyPatch hands it to the caller.
 */
#include "patch/gui/frm_apply_patch.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "patch/gui/path_row.h"
#include "texts/system_texts.h"
#include "uikit/ui_services.h"

namespace vantrel {
namespace {

constexpr const char* kPatchFilter = "Patch (*.zip)|*.zip|";

// "3 to write, 1 already there, 1 conflict, 0 missing."
QString Summary(const PatchPlan& plan) {
    // The conflicting figure adds the steps whose action is Conflict to those flagged bForced, so
    // conflicts being overwritten still show up: one of each gives 2.
    return QStringLiteral("%1 to write, %2 already there, %3 conflicting, %4 missing.")
        .arg(plan.Writes())
        .arg(plan.Count(PatchStep::Action::Skip))
        .arg(plan.Count(PatchStep::Action::Conflict) +
             static_cast<int>(std::count_if(plan.steps.begin(), plan.steps.end(), [](const PatchStep& s) { return s.bForced; })))
        .arg(plan.Count(PatchStep::Action::Missing));
}

}  // namespace

frmApplyPatch::frmApplyPatch(const QString& sOpened, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmApplyPatch"));
    setWindowTitle(QStringLiteral("Apply Patch"));
    auto* layout = new QVBoxLayout(this);
    rowPatch = new PathRow(QStringLiteral("&Patch file:"), PathRow::Pick::OpenFile, QString::fromLatin1(kPatchFilter), this);
    rowTarget = new PathRow(QStringLiteral("&Target:"), PathRow::Pick::OpenFileOrFolder, QString::fromLatin1(kAfsOrDiscImageFilter), this);
    rowTarget->SetPath(sOpened);
    layout->addWidget(rowPatch);
    layout->addWidget(rowTarget);
    chkForce = new QCheckBox(QStringLiteral("&Overwrite conflicting changes"), this);
    layout->addWidget(chkForce);
    lvwPlan = new QTreeWidget(this);
    lvwPlan->setObjectName(QStringLiteral("lvwPlan"));
    lvwPlan->setHeaderLabels({QStringLiteral("Action"), QStringLiteral("Change"), QStringLiteral("Reason")});
    lvwPlan->setRootIsDecorated(false);
    lvwPlan->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    lvwPlan->setMinimumHeight(220);
    layout->addWidget(lvwPlan, 1);
    lblSummary = new QLabel(QStringLiteral("Choose the patch and its target, then Check."), this);
    layout->addWidget(lblSummary);
    prgRegen = new QProgressBar(this);
    // The bar counts in thousandths, so 64-bit progress totals fit its int range.
    prgRegen->setRange(0, 1000);
    prgRegen->setValue(0);
    layout->addWidget(prgRegen);
    auto* buttons = new QHBoxLayout();
    cmdCheck = new QPushButton(QStringLiteral("&Check"), this);
    cmdApply = new QPushButton(QStringLiteral("&Apply"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdApply->setEnabled(false);
    buttons->addStretch(1);
    for (QPushButton* b : {cmdCheck, cmdApply, cmdClose}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(cmdCheck, &QPushButton::clicked, this, &frmApplyPatch::Check);
    connect(cmdApply, &QPushButton::clicked, this, &frmApplyPatch::Apply);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // The plan shown is the plan of what is named and chosen: any change needs a new check.
    for (PathRow* row : {rowPatch, rowTarget}) connect(row, &PathRow::changed, this, [this] { cmdApply->setEnabled(false); });
    connect(chkForce, &QCheckBox::toggled, this, [this] { cmdApply->setEnabled(false); });
}

PatchApplyOptions frmApplyPatch::Options() const {
    PatchApplyOptions options;
    options.bForce = chkForce->isChecked();
    return options;
}

bool frmApplyPatch::Check() {
    lvwPlan->clear();
    prgRegen->setValue(0);
    // Disabled before anything can fail, so an early return cannot leave Apply enabled for an
    // earlier plan.
    cmdApply->setEnabled(false);
    PatchReader patch;
    PatchPlan plan;
    Outcome planned = patch.Open(rowPatch->Path().toStdString());
    // Planning runs only if the patch opened, so the reason shown below belongs to the first step
    // that failed.
    if (planned) planned = PlanPatch(patch, rowTarget->Path().toStdString(), Options(), plan);
    if (!planned) {
        lblSummary->setText(QString());
        ShowMessage(this, QString::fromStdString(planned.Reason()), MsgIcon::Critical);
        return false;
    }
    if (!plan.sNotice.empty()) ShowMessage(this, QString::fromStdString(plan.sNotice));
    for (const PatchStep& step : plan.steps)
        lvwPlan->addTopLevelItem(new QTreeWidgetItem({QString::fromLatin1(PatchActionName(step.action)) +
                                                          (step.bForced ? QStringLiteral(" (forced)") : QString()),
                                                      QString::fromStdString(step.Where()), QString::fromStdString(step.sWhy)}));
    lblSummary->setText(Summary(plan));
    // One Missing or Conflict step holds back the whole patch: 5 writes beside 1 conflict leave
    // Apply disabled. So does a plan with nothing to write.
    const bool refused = plan.Count(PatchStep::Action::Missing) > 0 || plan.Count(PatchStep::Action::Conflict) > 0;
    cmdApply->setEnabled(!refused && plan.Writes() > 0);
    // True says that a plan was made and shown, not that it may be applied.
    return true;
}

bool frmApplyPatch::Apply() {
    // Both texts go in through a single arg call, so a path that itself contains "%1" is not
    // substituted again.
    if (!AskQuestion(this, QStringLiteral("%1\nApply the patch to %2?").arg(lblSummary->text(), rowTarget->Path()))) return false;
    PatchReader patch;
    // The plan made by Check was local to it. ApplyPatch gets an empty one, and the counts in the
    // closing message are taken from this object.
    PatchPlan plan;
    // The progress callback processes events, so clicks arrive during the run; with both buttons
    // disabled, they cannot start a second check or apply inside this one.
    cmdApply->setEnabled(false);
    cmdCheck->setEnabled(false);
    const RegenProgress progress = [this](std::int64_t done, std::int64_t total) {
        // 300 done of 1200 gives 250; a total of 0 shows an empty bar instead of dividing by zero.
        prgRegen->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
        QApplication::processEvents();
        return true;
    };
    Outcome applied = patch.Open(rowPatch->Path().toStdString());
    if (applied) applied = ApplyPatch(patch, rowTarget->Path().toStdString(), Options(), plan, progress);
    const bool ok = applied.Ok();
    // Only Check comes back. Apply stays disabled after success and failure alike, until a new
    // check enables it.
    cmdCheck->setEnabled(true);
    // Success fills the bar even if the callback was never called; failure empties it.
    prgRegen->setValue(ok ? 1000 : 0);
    // A failure leaves the target as it was, unless putting back failed too: it is read again.
    m_sChanged = rowTarget->Path();
    if (!ok) {
        ShowMessage(this, QString::fromStdString(applied.Reason()), MsgIcon::Critical);
        return false;
    }
    lblSummary->setText(QStringLiteral("Patch applied: %1 changes written, %2 already there.")
                            .arg(plan.Writes())
                            .arg(plan.Count(PatchStep::Action::Skip)));
    ShowMessage(this, lblSummary->text());
    return true;
}

// exec blocks until the window closes, and the path is copied into the return value before the
// window is destroyed.
QString ShowApplyPatch(QWidget* owner, const QString& sOpened) {
    frmApplyPatch window(sOpened, owner);
    window.exec();
    return window.ChangedTarget();
}

}  // namespace vantrel
