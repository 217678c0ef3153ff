// The editor window on synthetic game folders: each suite writes the folders it needs once, and
// every test gets a fresh window, shown and active (so that leaving a control validates it),
// with scripted dialogs.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "gamedata/game_data.h"
#include "gamedata/gui/frm_we7_editor.h"
#include "platform/ansi_text.h"
#include "testkit/game_folder.h"
#include "tests/gamedata/gui/editor_controls.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/outcome_assert.h"

namespace vantrel::testkit {

// The folders of the three editions, written on first use and kept for the whole run.
class GameFolders {
public:
    static GameFolders& Get() {
        static GameFolders folders;
        return folders;
    }
    // The folder of edition v (ending in "/"), and the files it was written from.
    std::string Folder(int v) {
        Make(v);
        return m_root.path().toStdString() + "/" + kDemoGameFolders[static_cast<std::size_t>(v)] + "/";
    }
    const GameFiles& Files(int v) {
        Make(v);
        return m_files.at(v);
    }
    // A fresh copy of edition v's folder that a test may change (saved into, say).
    std::string FreshCopy(int v, const std::string& name) {
        Make(v);
        const std::string folder = m_root.path().toStdString() + "/" + name + "/";
        EXPECT_TRUE(WriteGameFolder(folder, m_files.at(v)));
        return folder;
    }

private:
    void Make(int v) {
        if (m_files.count(v) != 0) return;
        m_files.emplace(v, BuildGameFiles(v));
        const std::string folder = m_root.path().toStdString() + "/" + kDemoGameFolders[static_cast<std::size_t>(v)] + "/";
        ASSERT_TRUE(WriteGameFolder(folder, m_files.at(v)));
    }
    QTemporaryDir m_root;
    std::map<int, GameFiles> m_files;
};

class EditorTest : public ::testing::Test {
protected:
    ScriptedUi ui;
    std::unique_ptr<frmWE7Editor> w;

    void SetUp() override {
        // A temporary folder of this suite's own: the suites run side by side, and each
        // editor sweeps the cache files of the folder it uses.
        static QTemporaryDir temp;
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        w = std::make_unique<frmWE7Editor>();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void TearDown() override {
        // Nothing pending is asked about when the test window goes.
        ui.yesNoCancelAnswers.push_back(Answer::No);
        w->close();
        w.reset();
    }

    // "&Load Data..." with the folder chosen in the dialog.
    bool Load(const std::string& folder) {
        ui.folderAnswers.push_back(QString::fromStdString(folder));
        Action(*w, "MnuFileLoad")->trigger();
        return w->DataLoaded();
    }
    bool Load(int v) { return Load(GameFolders::Get().Folder(v)); }

    // The data set as the game's files now hold it.
    static std::unique_ptr<clsWE7GameData> OnDisk(const std::string& folder) {
        auto data = std::make_unique<clsWE7GameData>();
        EXPECT_TRUE(Succeeded(data->LoadGameData(folder)));
        return data;
    }

    QTreeWidgetItem* Team(int t) { return Tree(*w, "tvwDBType")->topLevelItem(t); }
    // Expands team t and clicks the player node of slot s.
    QTreeWidgetItem* ClickPlayer(int t, int s) {
        Team(t)->setExpanded(true);
        QTreeWidgetItem* node = Team(t)->child(s);
        w->NodeClick(node);
        return node;
    }
    void ClickTeam(int t) { w->NodeClick(Team(t)); }
    void ChooseTab(int index) {
        TabStrip(*w)->setCurrentIndex(index);
        QApplication::processEvents();
    }

    // Types into a box that has the focus, then leaves it (the focus goes to the tree).
    void TypeAndLeave(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        Leave();
    }
    void Leave() { Tree(*w, "tvwDBType")->setFocus(); }
    void Choose(QComboBox* list, int index) {
        list->setFocus();
        list->setCurrentIndex(index);
        Leave();
    }
    // Text of the game's files as the window shows it.
    static QString Text(const std::string& ansi) {
        return QString::fromStdString(AnsiToText(ByteView(reinterpret_cast<const std::uint8_t*>(ansi.data()), ansi.size())));
    }
};

}  // namespace vantrel::testkit
