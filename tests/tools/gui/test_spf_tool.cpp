// The SPF Tool window: the folder box, the folder picker, and the import's count message with
// the SPF's new sound decoded back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

#include "media/adx_decoder.h"
#include "media/compressed_wrapper.h"
#include "media/wav_image.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "tests/support/scripted_ui.h"
#include "tools/gui/frm_spf_vantrel.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// An SPF holding a short mono stream at 0x20 of its content.
Bytes MakeSpf() {
    // The content is a 32-byte header followed by the ADX stream. The header holds the stream's
    // size at 12 and its offset at 16, and that offset, 32, is the header's own length, so the two
    // must change together.
    AdxStreamOptions o;
    o.sampleRate = 24000;
    Bytes content(32, 0);
    const Bytes stream = EncodeAdx(TestTone(1, 100, 24000), o);
    WriteInt32LE(content, 12, static_cast<std::int32_t>(stream.size()));
    WriteInt32LE(content, 16, 32);
    content.insert(content.end(), stream.begin(), stream.end());
    Bytes w;
    DeflateBufferToWrapper(content, 0x10700, w);
    return w;
}

TEST(SpfTool, ShowsItsControls) {
    ScriptedUi ui;
    frmSPFVantrel window;
    EXPECT_EQ(window.windowTitle(), "SPF Tool");
    EXPECT_EQ(window.size(), QSize(312, 135));
    EXPECT_EQ(window.findChild<QLabel*>("lblDesc")->text(),
              "SPF Tool is a tool for importing ADX files into SPF files.\n"
              "The ADX file must has the same sample format as the SPF file.\n"
              "Please Place ADX files and SPF files in the same folder.\n"
              "Filename Sample: 200A1000.spf, 200A1000.adx");
    EXPECT_EQ(window.findChild<QLabel*>("lblPath")->text(), "Path:");
    EXPECT_TRUE(window.findChild<QLabel*>("lblPath")->alignment() & Qt::AlignRight);
    EXPECT_EQ(window.findChild<QPushButton*>("cmdImport")->text(), "&Import");
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The path is filled in for the picture only. The checks after this block do not read the box,
    // so the test gives the same result with or without the variable.
    if (const char* out = std::getenv("VANTREL_GRAB_DIR")) {
        window.txtPath->setText("/home/modder/we7/sound/");
        window.grab().save(QString::fromLocal8Bit(out) + "/spf_tool.png");
    }
    EXPECT_TRUE(window.findChild<QPushButton*>("cmdImport")->isDefault());
    EXPECT_EQ(window.findChild<QPushButton*>("cmdBrowseForFolder")->text(), "..");
}

TEST(SpfTool, FolderBoxAndPicker) {
    ScriptedUi ui;
    frmSPFVantrel window;
    // One answer for two clicks: the second click finds the queue empty and gets an empty string,
    // which counts as a cancel.
    ui.folderAnswers = {"/some/where/"};
    window.findChild<QPushButton*>("cmdBrowseForFolder")->click();
    EXPECT_EQ(ui.folderTitles, QStringList{"Choose Path:"});
    EXPECT_EQ(window.txtPath->text(), "/some/where/");
    window.findChild<QPushButton*>("cmdBrowseForFolder")->click();  // cancelled: unchanged
    EXPECT_EQ(window.txtPath->text(), "/some/where/");
    window.txtPath->setText("/typed");
    EXPECT_EQ(window.txtPath->text(), "/typed/");
    window.txtPath->clear();
    window.findChild<QPushButton*>("cmdImport")->click();  // no folder: nothing happens
    EXPECT_TRUE(ui.messages.empty());
}

TEST(SpfTool, ImportCountsTheFilesItChanged) {
    ScriptedUi ui;
    TempDir dir;
    frmSPFVantrel window;
    const Bytes spf = MakeSpf();
    // The options are shared by both ADX files below, so the rate may change to 48000 only after
    // the matching file has been encoded.
    AdxStreamOptions o;
    o.sampleRate = 24000;
    // Filled by the encoder and compared with the decoded sound at the end. ADX is lossy, so the
    // samples of the tone itself would not do for an exact comparison.
    std::vector<std::int16_t> expected;
    // The names of this pair differ in case, "200a1000.spf" against "200A1000.ADX", so the import
    // must match them without regard to case. The new sound is also longer than the one it
    // replaces, 700 samples against 100.
    WriteFile(dir.File("200a1000.spf"), spf);
    WriteFile(dir.File("200A1000.ADX"), EncodeAdx(TestTone(1, 700, 24000), o, &expected));
    WriteFile(dir.File("200A1001.SPF"), spf);  // no ADX: left alone
    WriteFile(dir.File("200A1002.SPF"), spf);
    o.sampleRate = 48000;
    WriteFile(dir.File("200A1002.adx"), EncodeAdx(TestTone(1, 700, 48000), o));  // other rate: refused

    window.txtPath->setText(QString::fromStdString(dir.Path()));
    window.findChild<QPushButton*>("cmdImport")->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    // Of the three SPF files only the first has an ADX at its own rate, 24000, which leaves a
    // count of 1.
    EXPECT_EQ(ui.messages[0].text, "1 Files Imported!");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ReadFile(dir.File("200A1001.SPF")), spf);
    EXPECT_EQ(ReadFile(dir.File("200A1002.SPF")), spf);

    // The changed SPF decodes to the imported sound.
    Bytes content;
    ASSERT_GT(InflateWrapperFile(dir.File("200a1000.spf"), content), 0);
    // The decoder reads from a file at a given offset, so the inflated content is written out
    // first. The stream is looked for at 32, where MakeSpf put the old one.
    WriteFile(dir.File("content.bin"), content);
    Bytes image;
    // A WAV header of 44 bytes and two bytes for each mono sample: 700 samples would give 44 +
    // 1400 = 1444.
    ASSERT_EQ(DecodeAdxToWav(dir.File("content.bin"), 32, image), static_cast<std::int32_t>(44 + 2 * expected.size()));
    EXPECT_EQ(image, MakeWavImage(1, 24000, expected));
}

}  // namespace
