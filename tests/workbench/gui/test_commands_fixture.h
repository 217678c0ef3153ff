// The main window under test with scripted dialogs, a recording viewer and the real Modify
// Reserved Space window, plus helpers to click rows and nodes as a user does.
#pragma once

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <ostream>

#include "testkit/afs_builder.h"
#include "tests/support/list_rows.h"
#include "tests/support/scripted_ui.h"
#include "workbench/archive_list.h"
#include "workbench/gui/frm_afs_modify.h"
#include "workbench/gui/frm_afsvantrel.h"
#include "workbench/gui/space_editor.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace vantrel::testkit {

class RecordingViewer final : public QWidget, public MediaViewerHook {
public:
    explicit RecordingViewer(QWidget* owner) : QWidget(owner, Qt::Window) {}
    bool OpenMedia(const QString& title, const QString&, qint64 offset, qint64 end) override {
        opened.push_back({title, offset});
        ends.push_back(end);
        return false;
    }
    void DeleteTemporaryFile() override { ++sweeps; }
    QWidget* Window() override { return this; }
    void SetUnloadByMainForm() override {}

    std::vector<std::pair<QString, qint64>> opened;
    std::vector<qint64> ends;  // where the archive ends, per opening
    int sweeps = 0;
};

struct MainWindowFixture {
    ScriptedUi ui;
    RecordingViewer* viewer = nullptr;
    frmAFSModify* modify = nullptr;
    int modifyCreated = 0;
    std::unique_ptr<frmAFSVantrel> form;

    MainWindowFixture() {
        WindowFactories f;
        f.viewer = [this](QWidget* owner) { return viewer = new RecordingViewer(owner); };
        f.modify = [this](QWidget* owner) {
            ++modifyCreated;
            return modify = new frmAFSModify(owner);
        };
        form = std::make_unique<frmAFSVantrel>(f);
        form->resize(900, 600);
        form->show();
    }
    void Open(const std::string& path) {
        ui.openAnswers.push_back(QString::fromStdString(path));
        form->MnuFileOpen->trigger();
    }
    QTreeView* List() const { return form->lvwFile; }
    ListRow Row(int r) const { return RowOf(form->lvwFile, r); }
    QStringList Column(int column) const {
        QStringList out;
        for (int r = 0; r < RowCount(List()); ++r) out << Row(r)->text(column);
        return out;
    }
    // A left click on the cell (row, column), as the user makes it.
    void ClickCell(int row, int column = 0) {
        QRect r = Row(row).rect();
        r.setLeft(List()->header()->sectionViewportPosition(column));
        r.setWidth(List()->columnWidth(column));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void SelectRows(std::initializer_list<int> rows) {
        List()->clearSelection();
        for (int r : rows) Row(r)->setSelected(true);
        List()->selectionModel()->setCurrentIndex(Row(*rows.begin()).Cell(0), QItemSelectionModel::NoUpdate);
    }
    // Selects a folder node by clicking it (which also commits an open editor).
    void ClickNode(QTreeWidgetItem* node) {
        form->tvwFolder->scrollToItem(node);
        QTest::mouseClick(form->tvwFolder->viewport(), Qt::LeftButton, {}, form->tvwFolder->visualItemRect(node).center());
    }
    QTreeWidgetItem* Node(const QString& text) const {
        const auto found = form->tvwFolder->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    void Key(int key) { QTest::keyClick(form->txtEditBox, static_cast<Qt::Key>(key)); }
};

}  // namespace vantrel::testkit
