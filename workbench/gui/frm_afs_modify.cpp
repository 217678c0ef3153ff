/*
 * Shows the reserved spaces changed in the main window's archive list and turns them into a
 * regenerated archive, either a new file or a replacement inside the disc image. The window owns
 * no archive data: Archives() fetches the main window's current list at each use. Showing or
 * activating the window refills the rows when bUpdateList is set. The button leads through
 * OnRegenerate to RegenerateTo or RegenerateIntoImage, which both run their work under
 * WithProgress and report through ShowRegenFailure. Only the second has the main window reopen the
 * file by itself.
 */
#include "workbench/gui/frm_afs_modify.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <tuple>

#include "texts/system_texts.h"
#include "uikit/twips.h"
#include "uikit/ui_services.h"
#include "workbench/archive_list.h"
#include "workbench/gui/frm_afsvantrel.h"
#include "workbench/regenerate_in_image.h"

namespace vantrel {

namespace {

// Captions are drawn in the desktop's font, which may be wider than the layout's: a control
// whose caption does not fit grows towards the side it is not anchored to.
void PlaceRightAnchored(QWidget* w, int right, int top, int width, int height) {
    // The right edge stays at Px(right), so a caption wider than asked moves the left edge
    // outwards; extra height goes downwards instead, because the top is fixed.
    const int px = std::max(Px(width), w->sizeHint().width());
    w->setGeometry(Px(right) - px, Px(top), px, std::max(Px(height), w->sizeHint().height()));
}

}  // namespace

void FillModifyList(QTreeWidget* list, const clsArchiveList& archives, bool bModifiedOnly) {
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem*> rows;
    const QBrush blue(Qt::blue);
    // m_nLastArchive is an index, not a count, so the bound is inclusive; 0 means the opened file
    // alone.
    for (std::int32_t k = 0; k <= archives.m_nLastArchive; ++k) {
        const clsAfsFile& a = archives.Archive(k);
        for (std::int32_t i = 0; i < a.m_nCount; ++i) {
            const std::int64_t cur = a.GetFileSpace(i), now = a.GetNewFileSpace(i);
            if (bModifiedOnly && now == cur) continue;
            auto* row = new QTreeWidgetItem(
                QStringList{QString::fromStdString(a.GetFileName(i)), QString::number(cur), QString::number(now)});
            if (now != cur) row->setForeground(2, blue);
            rows.push_back(row);
        }
    }
    list->addTopLevelItems(rows);
    list->setUpdatesEnabled(true);
}

frmAFSModify::frmAFSModify(QWidget* owner) : QDialog(owner), oMain(qobject_cast<frmAFSVantrel*>(owner)) {
    setObjectName(QStringLiteral("frmAFSModify"));
    setWindowTitle(QStringLiteral("Modify Reserved Space"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(Px(5175), Px(4575));

    chkShowModOnly = new QCheckBox(QStringLiteral("&Show Modified Only"), this);
    chkShowModOnly->setObjectName(QStringLiteral("chkShowModOnly"));
    chkShowModOnly->setChecked(true);
    PlaceRightAnchored(chkShowModOnly, 3240 + 1815, 120, 1815, 300);

    chkWriteIntoImage = new QCheckBox(QStringLiteral("Write into the disc image"), this);
    chkWriteIntoImage->setObjectName(QStringLiteral("chkWriteIntoImage"));
    chkWriteIntoImage->setGeometry(Px(120), Px(120), std::max(Px(3000), chkWriteIntoImage->sizeHint().width()), Px(300));
    chkWriteIntoImage->setVisible(false);

    lvwModifyList = new QTreeWidget(this);
    lvwModifyList->setObjectName(QStringLiteral("lvwModifyList"));
    lvwModifyList->setRootIsDecorated(false);
    lvwModifyList->setUniformRowHeights(true);
    lvwModifyList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwModifyList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Original"), QStringLiteral("Modified")});
    // The numbers get room for ten digits, the last column the rest; the names column is sized
    // to the names listed (RefreshList).
    lvwModifyList->header()->resizeSection(
        1, lvwModifyList->fontMetrics().horizontalAdvance(QStringLiteral("2147483647")) + Px(180));
    PlaceTw(lvwModifyList, 120, 480, 4935, 3495);

    auto label = [this](const char* name, const QString& text, Qt::Alignment align) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    lblOriginal = label("lblOriginal", QStringLiteral("Original AFS Size: "), Qt::AlignRight);
    lblOriginalSize = label("lblOriginalSize", QString(), Qt::AlignLeft);
    lblModified = label("lblModified", QStringLiteral("Modified AFS Size: "), Qt::AlignRight);
    lblModifiedSize = label("lblModifiedSize", QString(), Qt::AlignLeft);
    // The captions end where the values begin (1800 twips, further right when the font needs).
    const int valuesLeft = std::max(Px(1800), Px(240) + std::max(lblOriginal->sizeHint().width(), lblModified->sizeHint().width()));
    for (auto [caption, value, top] : {std::tuple{lblOriginal, lblOriginalSize, 4080}, std::tuple{lblModified, lblModifiedSize, 4320}}) {
        caption->setGeometry(Px(240), Px(top), valuesLeft - Px(240), Px(255));
        // The right end is fixed at 3540 twips, 60 short of the button's nominal left edge at
        // 3600, so wider captions take their room from the value, not from the button.
        value->setGeometry(valuesLeft, Px(top), Px(3540) - valuesLeft, Px(255));
    }

    cmdRegenAFS = new QPushButton(QStringLiteral("Regenerate AFS"), this);
    cmdRegenAFS->setObjectName(QStringLiteral("cmdRegenAFS"));
    // As an auto-default button of a dialog it could be pressed by Enter and start a regeneration
    // unasked.
    cmdRegenAFS->setAutoDefault(false);
    PlaceRightAnchored(cmdRegenAFS, 3600 + 1455, 4080, 1455, 450);

    connect(chkShowModOnly, &QCheckBox::clicked, this, &frmAFSModify::RefreshList);
    connect(cmdRegenAFS, &QPushButton::clicked, this, &frmAFSModify::OnRegenerate);
}

void frmAFSModify::ShowModal() { exec(); }

bool frmAFSModify::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) OnActivated();
    return QDialog::event(e);
}

void frmAFSModify::showEvent(QShowEvent* e) {
    // Showing it activates it; offscreen and on some desktops the activation never comes.
    OnActivated();
    QDialog::showEvent(e);
}

const clsArchiveList& frmAFSModify::Archives() const {
    static const clsArchiveList none;
    return oMain != nullptr ? oMain->ArchiveList() : none;
}

void frmAFSModify::OnActivated() {
    // Showing the window can bring both showEvent and an activation; the first clears the flag, so
    // the second does not refill. OpenArchiveFile sets the flag when it discards the window, so
    // that a new one fills on its first showing.
    if (oMain == nullptr || oMain->bUpdateList) RefreshList();
    if (oMain) oMain->bUpdateList = false;
}

void frmAFSModify::RefreshList() {
    const clsArchiveList& archives = Archives();
    FillModifyList(lvwModifyList, archives, chkShowModOnly->isChecked());
    // Names are shown whole; the numbers keep their room for ten digits.
    lvwModifyList->resizeColumnToContents(0);
    // With no archive open (a failed open) there is nothing to regenerate.
    cmdRegenAFS->setEnabled(!archives.m_sAfsPath.empty());
    chkWriteIntoImage->setVisible(CanRegenerateIntoImage(archives));
    lblOriginalSize->setText(QString::number(archives.m_lOriginalSize));
    lblModifiedSize->setText(QString::number(archives.m_lModifiedSize));
}

void frmAFSModify::closeEvent(QCloseEvent* e) {
    if (bUnloadByMainForm) {
        QDialog::closeEvent(e);
        return;
    }
    // The window survives with its state, but hiding it ends the loop started by exec(), so
    // ShowModal still returns. The main window must call SetUnloadByMainForm before it closes the
    // window for real.
    e->ignore();
    hide();
}

void frmAFSModify::OnRegenerate() {
    // The tick alone does not decide: a hidden box keeps its state, so visibility is tested too
    // before the image is taken as the target.
    if (chkWriteIntoImage->isVisible() && chkWriteIntoImage->isChecked()) {
        if (AskQuestion(this, QStringLiteral("Write the regenerated archive into the disc image %1 in place of %2?")
                                  .arg(QString::fromStdString(Archives().m_sAfsPath), QString::fromStdString(Archives().m_sInnerPath))))
            RegenerateIntoImage();
        return;
    }
    // The opened file is refused before the dialog could ask about replacing it.
    const QString path = ShowSaveDialog(this, QString::fromStdString(DefaultRegeneratedPath(Archives())),
                                        QString::fromLatin1(kAfsFileFilter), QString(),
                                        [this](const QString& chosen) { return RefuseOpenedArchive(chosen); });
    if (path.isEmpty()) return;
    RegenerateTo(path);
}

bool frmAFSModify::RefuseOpenedArchive(const QString& sPath) {
    // The opened file is never written over, whatever the spelling or link that reaches it.
    if (!IsOpenedArchive(Archives(), sPath.toStdString())) return false;
    ShowMessage(this, QString::fromLatin1(kCantSaveOverOriginal), MsgIcon::Critical);
    return true;
}

// The return type is deduced from the work, a RegenOutcome or an ImageRegenOutcome, so this
// definition has to stand above both callers.
template <typename Work>
auto frmAFSModify::WithProgress(Work work) {
    QProgressDialog progress(QStringLiteral("Regenerating AFS..."), QStringLiteral("Cancel"), 0, 1000, this);
    progress.setObjectName(QStringLiteral("prgRegenerate"));
    progress.setWindowTitle(AppTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // With automatic reset, reaching 1000 would hide the dialog and clear its cancelled state
    // while the work may still be running.
    progress.setAutoReset(false);
    auto outcome = work([&](std::int64_t done, std::int64_t total) {
        // Multiplying comes first because done / total alone would give 0 until the end: 3 of 4
        // gives 750. A total of 0 counts as complete, which avoids dividing by zero.
        progress.setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.close();
    return outcome;
}

namespace {

// The messages of a regeneration that did not succeed, or of one cancelled (true then).
bool ShowRegenFailure(QWidget* owner, const RegenOutcome& outcome) {
    // Only a cancel returns true and ends the caller's reporting. For other failures the specific
    // reason is shown here and false returned, so that the caller can add its general message.
    if (outcome.result == RegenResult::Cancelled) {
        ShowMessage(owner, QStringLiteral("Regeneration cancelled; nothing was written."), MsgIcon::Information);
        return true;
    }
    if (outcome.result == RegenResult::CannotReadSource)
        ShowMessage(owner, QString::fromLatin1(kFailedToOpenAfs), MsgIcon::Critical);
    if (outcome.ReasonIsSentence()) ShowMessage(owner, QString::fromStdString(outcome.Reason()), MsgIcon::Critical);
    return false;
}

}  // namespace

void frmAFSModify::RegenerateTo(const QString& sPath) {
    // Checked again although the save dialog did so, because this method is public and can be
    // entered with a path that never went through the dialog.
    if (RefuseOpenedArchive(sPath)) return;
    const RegenOutcome outcome =
        WithProgress([&](const RegenProgress& progress) { return RegenerateArchive(Archives(), sPath.toStdString(), progress); });
    if (ShowRegenFailure(this, outcome)) return;
    if (outcome.Ok())
        ShowMessage(this, QString::fromLatin1(kAfsRegenerated), MsgIcon::Information);
    else
        ShowMessage(this, QString::fromLatin1(kFailedToRegenerate), MsgIcon::Critical);
    // Reached after success and failure alike; nothing here reloads the archive the main window
    // has open.
    ShowMessage(this, QStringLiteral("Please reopen AFS file!"), MsgIcon::Information);
}

void frmAFSModify::RegenerateIntoImage() {
    // The call is qualified because the bare name would find this member, which takes no
    // arguments, before the free function.
    const ImageRegenOutcome outcome = WithProgress(
        [&](const RegenProgress& progress) { return vantrel::RegenerateIntoImage(Archives(), {}, progress); });
    if (ShowRegenFailure(this, outcome.regen)) return;
    if (!outcome.replace) ShowMessage(this, QString::fromStdString(outcome.replace.Reason()), MsgIcon::Critical);
    if (!outcome.Ok()) {
        ShowMessage(this, QString::fromLatin1(kFailedToRegenerate), MsgIcon::Critical);
        return;
    }
    ShowMessage(this, QString::fromLatin1(kAfsRegenerated), MsgIcon::Information);
    // The archive the windows show has left its old place in the image: the image is opened
    // again once this window is gone, so nothing can write where the archive was.
    if (oMain) {
        const QString sImage = QString::fromStdString(Archives().m_sAfsPath);
        // OpenArchiveFile resets the archive list and schedules this window's deletion, so it is
        // kept out of this method: the zero timer puts it off until control is back in the event
        // loop, after close(). The lambda holds copies of the pointer and the path, so it needs
        // neither this window nor the old list.
        QTimer::singleShot(0, oMain, [main = oMain, sImage] { main->OpenArchiveFile(sImage); });
    }
    close();
}

}  // namespace vantrel
