// The ZLib Tool window: files dropped from a file manager are queued in drop order and worked
// through between events; failures end up on the right; closing stops the queue.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <cstdlib>

#include "media/compressed_wrapper.h"
#include "testkit/afs_builder.h"
#include "tests/support/scripted_ui.h"
#include "tools/gui/frm_zlib_tool.h"
#include "platform/binary_file.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

QStringList Texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Drags the URLs over the list and drops them, as a file manager does, offering `actions`.
// True when the list accepted the drag; `taken` receives the action the drop was done with.
bool DropUrls(QListWidget* list, const QList<QUrl>& urls, Qt::DropActions actions = Qt::CopyAction,
              Qt::DropAction* taken = nullptr) {
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = list->viewport()->rect().center();
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    if (taken != nullptr) *taken = drop.dropAction();
    return drop.isAccepted();
}

QList<QUrl> Urls(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    return urls;
}

class ZLibToolTest : public ::testing::Test {
protected:
    ScriptedUi ui;
    TempDir dir;
    frmZLibTool window;

    void SetUp() override { window.show(); }

    QString Wrapper(const char* name, const Bytes& content) {
        Bytes w;
        EXPECT_GT(DeflateBufferToWrapper(content, 0x10600, w), 0);
        EXPECT_TRUE(WriteFile(dir.File(name), w));
        return QString::fromStdString(dir.File(name));
    }
    QString Corrupt(const char* name) {
        Bytes w;
        DeflateBufferToWrapper(Pattern(500), 0x10700, w);
        w[40] ^= 0xFF;
        WriteFile(dir.File(name), w);
        return QString::fromStdString(dir.File(name));
    }
};

TEST_F(ZLibToolTest, ShowsItsCaptionsAndTakesDroppedFiles) {
    EXPECT_EQ(window.windowTitle(), "ZLib Tool");
    EXPECT_EQ(window.findChild<QLabel*>("lblZLibFile")->text(), "Files to be extracted:");
    EXPECT_EQ(window.findChild<QLabel*>("lblErrorFile")->text(), "Files can't be extracted:");
    auto* queue = window.findChild<QListWidget*>("lstZLibFile");
    auto* errors = window.findChild<QListWidget*>("lstErrorFile");
    ASSERT_NE(queue, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_LT(queue->geometry().right(), errors->geometry().left());

    const Bytes a = Pattern(3000, 1), c = Pattern(10, 9);
    const QStringList dropped{Wrapper("a.bin", a), Corrupt("b.bin"), Wrapper("c.bin", c)};
    ASSERT_TRUE(DropUrls(queue, Urls(dropped)));
    // The drop only queues; the files are worked through once events run.
    EXPECT_EQ(Texts(queue), dropped);
    QTRY_COMPARE(queue->count(), 0);

    EXPECT_EQ(ReadFile(dir.File("a.bin_000")), a);
    EXPECT_EQ(ReadFile(dir.File("c.bin_000")), c);
    EXPECT_EQ(Texts(errors), QStringList{dropped[1]});
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ZLibToolTest, FailuresLeaveEarlierOutputsAlone) {
    // A corrupt file dropped again must not cost the content extracted from it before (or a
    // file the user keeps under that name); a dropped folder is listed and writes nothing.
    auto* queue = window.findChild<QListWidget*>("lstZLibFile");
    auto* errors = window.findChild<QListWidget*>("lstErrorFile");
    const Bytes earlier = Pattern(2000, 4);
    const QString corrupt = Corrupt("b.bin");
    ASSERT_TRUE(WriteFile(dir.File("b.bin_000"), earlier));
    ASSERT_TRUE(CreateFolder(dir.File("sub")));
    const QString folder = QString::fromStdString(dir.File("sub"));
    ASSERT_TRUE(DropUrls(queue, Urls({corrupt, folder, Corrupt("c.bin")})));
    QTRY_COMPARE(queue->count(), 0);
    EXPECT_EQ(Texts(errors), (QStringList{corrupt, folder, QString::fromStdString(dir.File("c.bin"))}));
    EXPECT_EQ(ReadFile(dir.File("b.bin_000")), earlier);
    EXPECT_FALSE(FileExists(dir.File("sub_000")));
    EXPECT_FALSE(FileExists(dir.File("c.bin_000")));
    if (const char* out = std::getenv("VANTREL_GRAB_DIR")) window.grab().save(QString::fromLocal8Bit(out) + "/zlib_tool.png");
}

TEST_F(ZLibToolTest, RefusesDragsWithoutLocalFiles) {
    auto* queue = window.findChild<QListWidget*>("lstZLibFile");
    // A file manager that offers to move the files must never be told they were moved: it
    // would delete the user's originals. The drop is taken as a copy, or as a link when that
    // is all that is offered, and refused otherwise.
    const QString kept = Wrapper("kept.bin", Pattern(50));
    struct Offer {
        Qt::DropActions actions;
        bool accepted;
        Qt::DropAction taken;
    } offers[] = {
        {Qt::CopyAction | Qt::MoveAction, true, Qt::CopyAction},
        {Qt::MoveAction | Qt::LinkAction, true, Qt::LinkAction},
        {Qt::MoveAction, false, Qt::IgnoreAction},
    };
    for (const Offer& o : offers) {
        SCOPED_TRACE(static_cast<int>(o.actions));
        Qt::DropAction taken = Qt::IgnoreAction;
        EXPECT_EQ(DropUrls(queue, Urls({kept}), o.actions, &taken), o.accepted);
        if (o.accepted) {
            EXPECT_EQ(taken, o.taken);
        }
    }
    QTRY_COMPARE(queue->count(), 0);
    EXPECT_TRUE(FileExists(kept.toStdString()));
    EXPECT_FALSE(DropUrls(queue, {QUrl("https://example.org/x.bin")}));
    EXPECT_FALSE(DropUrls(queue, {}));
    EXPECT_EQ(queue->count(), 0);
}

TEST_F(ZLibToolTest, DropsWhileWorkingJoinTheQueue) {
    auto* queue = window.findChild<QListWidget*>("lstZLibFile");
    auto* errors = window.findChild<QListWidget*>("lstErrorFile");
    const QString missing = QString::fromStdString(dir.File("missing.bin"));
    ASSERT_TRUE(DropUrls(queue, Urls({Wrapper("1.bin", Pattern(100)), Wrapper("2.bin", Pattern(100))})));
    QApplication::processEvents();  // the first file is done, the second waits
    EXPECT_EQ(queue->count(), 1);
    ASSERT_TRUE(DropUrls(queue, Urls({missing, Wrapper("3.bin", Pattern(100))})));
    EXPECT_EQ(queue->count(), 3);
    QTRY_COMPARE(queue->count(), 0);
    EXPECT_EQ(Texts(errors), QStringList{missing});
    for (const char* out : {"1.bin_000", "2.bin_000", "3.bin_000"}) EXPECT_TRUE(FileExists(dir.File(out))) << out;
}

TEST_F(ZLibToolTest, ClosingStopsTheQueueAndReopeningStartsEmpty) {
    auto* queue = window.findChild<QListWidget*>("lstZLibFile");
    auto* errors = window.findChild<QListWidget*>("lstErrorFile");
    ASSERT_TRUE(DropUrls(queue, Urls({Corrupt("x.bin"), Wrapper("y.bin", Pattern(100))})));
    window.close();
    EXPECT_TRUE(window.bStopQueue);
    QTest::qWait(50);
    EXPECT_FALSE(FileExists(dir.File("y.bin_000")));

    window.show();
    EXPECT_FALSE(window.bStopQueue);
    EXPECT_EQ(queue->count(), 0);
    EXPECT_EQ(errors->count(), 0);
    ASSERT_TRUE(DropUrls(queue, Urls({QString::fromStdString(dir.File("y.bin"))})));
    QTRY_VERIFY(FileExists(dir.File("y.bin_000")));
}

}  // namespace
