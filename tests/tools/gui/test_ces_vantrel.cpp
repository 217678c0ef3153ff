// The CES Tool window: its controls, the folder box, the folder picker and the import with its
// count message.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "media/compressed_wrapper.h"
#include "testkit/afs_builder.h"
#include "testkit/ces_builder.h"
#include "tests/support/scripted_ui.h"
#include "tools/gui/frm_ces_vantrel.h"
#include "platform/binary_file.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// The lookup needs both the object name and the widget class to match. EXPECT is used because an
// ASSERT macro returns without a value, which a function returning a pointer cannot do; the name
// in the message tells which control is missing.
template <typename T>
T* Find(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

Bytes WrappedCes() {
    CesSoundDesc content;
    content.left.assign(2, MakeCesBlock(0x0C, 2, {}));
    content.right = content.left;
    Bytes wrapped;
    DeflateBufferToWrapper(BuildCesSound(content), wrapper::kTagCesSound, wrapped);
    return wrapped;
}

TEST(CesToolWindow, ShowsItsControls) {
    frmCESVantrel form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("CES Tool"));
    // Equal minimum and maximum sizes are how Qt expresses a window that cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed size";
    EXPECT_EQ(form.size(), QSize(312, 158));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);

    auto* desc = Find<QLabel>(form, "lblDesc");
    // Splitting at the line breaks turns the blank line of the text into an empty entry, which the
    // QString() in the list stands for.
    EXPECT_EQ(desc->text().split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("CES Tool is a tool for importing WAV files into CES files."),
                           QStringLiteral("The WAV file must be 16bit PCM format."),
                           QStringLiteral("Please Place WAV files and CES files in the same folder."),
                           QStringLiteral("Filename Sample: SAAA0000.ces, SAAA0000.wav"), QString(),
                           QStringLiteral("Recommended sample format: 24000Hz, 16bit, Stereo")}));
    EXPECT_TRUE(desc->alignment() & Qt::AlignHCenter);
    auto* path = Find<QLabel>(form, "lblPath");
    EXPECT_EQ(path->text(), QStringLiteral("Path:"));
    EXPECT_TRUE(path->alignment() & Qt::AlignRight);
    EXPECT_EQ(Find<QPushButton>(form, "cmdBrowseForFolder")->text(), QStringLiteral(".."));
    auto* import = Find<QPushButton>(form, "cmdImport");
    EXPECT_EQ(import->text(), QStringLiteral("&Import"));
    EXPECT_TRUE(import->isDefault());
    EXPECT_NE(Find<QLineEdit>(form, "txtPath"), nullptr);
}

TEST(CesToolWindow, FolderBoxAlwaysEndsInASeparator) {
    frmCESVantrel form;
    form.show();
    QLineEdit* txt = form.txtPath;
    txt->setText(QStringLiteral("/games/we7"));
    EXPECT_EQ(txt->text(), QStringLiteral("/games/we7/"));
    // Typing goes on in front of the appended separator.
    txt->clear();
    EXPECT_EQ(txt->text(), QString()) << "an empty box stays empty";
    // The keys arrive one at a time, so the box is completed while typing is still going on. After
    // "/a" it holds "/a/", and the b must land before the last separator to give "/ab/"; a cursor
    // left at the end would give "/a/b/" instead.
    QTest::keyClicks(txt, QStringLiteral("/ab/c"));
    EXPECT_EQ(txt->text(), QStringLiteral("/ab/c/"));
    txt->setText(QStringLiteral("/x/"));
    EXPECT_EQ(txt->text(), QStringLiteral("/x/"));
}

TEST(CesToolWindow, FolderPickerFillsTheBox) {
    // Constructing the ScriptedUi registers it as the UI services, so it has to exist before the
    // first click. Declared ahead of the form, it also outlives it.
    ScriptedUi ui;
    frmCESVantrel form;
    form.txtPath->setText(QStringLiteral("/old/"));
    // The empty string plays a cancelled picker, the second entry a chosen folder.
    ui.folderAnswers = {QString(), QStringLiteral("/new/place/")};
    form.cmdBrowseForFolder->click();
    EXPECT_EQ(form.txtPath->text(), QStringLiteral("/old/")) << "cancelled";
    form.cmdBrowseForFolder->click();
    EXPECT_EQ(form.txtPath->text(), QStringLiteral("/new/place/"));
    EXPECT_EQ(ui.folderTitles, (QStringList{QStringLiteral("Choose Path:"), QStringLiteral("Choose Path:")}));
}

TEST(CesToolWindow, ImportReportsTheCountOfPairsDone) {
    ScriptedUi ui;
    TempDir dir;
    const Bytes ces = WrappedCes();
    // Three CES files but only two WAVs: SAAA0002 has no partner, so the count expected below is
    // 2.
    for (const char* name : {"SAAA0000.ces", "SAAA0001.ces", "SAAA0002.ces"}) ASSERT_TRUE(WriteFile(dir.File(name), ces));
    for (const char* name : {"SAAA0000.wav", "SAAA0001.wav"})
        ASSERT_TRUE(WriteFile(dir.File(name), BuildPcmWav(2, 24000, std::vector<std::int16_t>(400, 1200))));

    frmCESVantrel form;
    // In a Qt dialog, Return presses the default button only while that button is visible, so the
    // form is shown before the key click below.
    form.show();
    form.cmdImport->click();
    EXPECT_TRUE(ui.messages.empty()) << "nothing happens without a folder";

    form.txtPath->setText(QString::fromStdString(dir.Path()));
    QTest::keyClick(form.txtPath, Qt::Key_Return);  // the default button
    // ASSERT ends the test here if no message came, before messages[0] is read from an empty
    // vector.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("2 Files Imported!"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui.messages[0].title, AppTitle());
    EXPECT_TRUE(FileExists(dir.File("OK/SAAA0000.ces")));
    EXPECT_TRUE(FileExists(dir.File("OK/SAAA0001.ces")));
    EXPECT_FALSE(FileExists(dir.File("OK/SAAA0002.ces")));
    // The new file goes to the OK folder under the same name; the CES beside the WAV keeps its
    // bytes.
    EXPECT_EQ(ReadFile(dir.File("SAAA0000.ces")), ces);

    // A folder that does not exist still gets a message, with a count of 0, unlike the empty box,
    // which gives none.
    form.txtPath->setText(QString::fromStdString(dir.File("missing")));
    form.cmdImport->click();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("0 Files Imported!"));

    // The picture is taken only when the variable is set, and the result of save is not checked,
    // so a folder that cannot be written does not fail the test.
    if (const char* out = std::getenv("VANTREL_GRAB_DIR")) form.grab().save(QString::fromLocal8Bit(out) + "/ces_tool.png");
}

}  // namespace
