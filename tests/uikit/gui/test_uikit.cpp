// Dialog filters, the save dialog's question about replacing a file, the list helpers, and where
// windows open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
#include <new>

#include "platform/out_of_memory.h"
#include "uikit/guarded_application.h"
#include "uikit/list_helpers.h"
#include "uikit/ui_services.h"
#include "uikit/window_place.h"

using namespace vantrel;

// An event handler that runs out of memory: the program shows why and ends with exit code 1
// instead of aborting.
TEST(UiKit, RunningOutOfMemoryInAnEventHandlerEndsTheProgramWithAMessage) {
    // Throws only for QEvent::User. Other events, such as those Qt sends on its own, take the
    // normal QObject path, so the test decides exactly when memory "runs out".
    struct Hungry : QObject {
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw std::bad_alloc();
            return QObject::event(e);
        }
    } hungry;
    // Stops before the throwing event is posted if the running application is not a
    // GuardedApplication; the exception would otherwise travel out through Qt's event loop and
    // take the whole test run down.
    ASSERT_NE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()), nullptr);
    QString shown;
    // The message box blocks in an event loop of its own, nested in exec(), but timers keep firing
    // there. A repeating timer is needed because the box does not exist yet when the timer starts;
    // ticks without a box do nothing.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->close();
        }
    });
    closer.start(10);
    // The event is queued, not delivered, so the throw happens inside exec() below and not here.
    // Qt owns the posted event and deletes it.
    QCoreApplication::postEvent(&hungry, new QEvent(QEvent::User));
    EXPECT_EQ(QApplication::exec(), 1);
    EXPECT_EQ(shown, QString::fromLatin1(kOutOfMemoryText));
}

TEST(UiKit, FiltersKeepTheirDescriptionsAndListFilesWithoutADot) {
    // The input is a list of pairs, description|patterns, each part ended by a bar. Each pair
    // becomes "description (patterns)", pairs are joined by ";;", and the semicolons between
    // patterns turn into spaces. "*.*" must become "*", because Qt would match the dot literally
    // and hide names without one. The last case has no closing bar and must still count as a full
    // pair; an empty input falls back to all files.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"AFS File (*.afs)|*.afs|", "AFS File (*.afs) (*.afs)"},
        {"Bitmap file (*.bmp)|*.bmp|All file (*.*)|*.*|", "Bitmap file (*.bmp) (*.bmp);;All file (*.*) (*)"},
        {"", "All file (*.*) (*)"},
        {"Sounds|*.wav;*.adx", "Sounds (*.wav *.adx)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToQtFilter(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

namespace {

// Runs `step` on each modal window that comes up while `run` is running, until `step` returns
// false.
void WhileModal(const std::function<void()>& run, const std::function<bool(QWidget*)>& step) {
    // Polling is the way in, because `run` does not return while its dialog is open, yet the
    // dialog's nested event loop still serves this timer.
    QTimer poll;
    poll.setInterval(20);
    bool busy = false;  // a step that waits runs the event loop: the timer must not re-enter it
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (busy || modal == nullptr) return;
        busy = true;
        // Returning false only ends the polling; it closes nothing. The step must already have
        // made the dialog finish, or `run` blocks for good.
        if (!step(modal)) poll.stop();
        busy = false;
    });
    // Must be started before `run`, which does not come back until the dialogs are gone.
    poll.start();
    run();
}

// Reads the names out of Qt's own file dialog by the object name of its list widget. The result is
// empty when there is no such widget and also while the folder is still being read, so callers
// treat empty as "try again".
QStringList ListedNames(QFileDialog* dialog) {
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (view == nullptr) return names;
    // The model covers the whole file system; the view's root index is the folder on show, so rows
    // are counted and read beneath it.
    for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
        names << view->model()->index(r, 0, view->rootIndex()).data().toString();
    // Sorted so that the comparison does not depend on the view's order. The sort is
    // case-sensitive, which puts "A.AFS" before "b.afs".
    names.sort();
    return names;
}

}  // namespace

TEST(UiKit, TheOpenDialogShowsTheDescriptionsAndMatchesWithoutCase) {
    QTemporaryDir dir;
    // Two extensions that differ only in case, one other extension and a name without a dot: each
    // filter has something to let through, and the first has something to hide.
    for (const char* name : {"A.AFS", "b.afs", "c.bin", "noext"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList labels, afsFiles, allFiles;
    WhileModal([&] { QtUiServices().OpenFile(nullptr, dir.filePath(QStringLiteral("x")), QStringLiteral("AFS File (*.afs)|*.afs|All file (*.*)|*.*|"), QString()); },
               [&](QWidget* modal) {
                   auto* dialog = qobject_cast<QFileDialog*>(modal);
                   if (dialog == nullptr) return true;
                   auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                   if (types == nullptr || ListedNames(dialog).isEmpty()) return true;  // still reading the folder
                   // This point is reached once, since the step then returns false; a second pass
                   // would append the labels again.
                   for (int i = 0; i < types->count(); ++i) labels << types->itemText(i);
                   afsFiles = ListedNames(dialog);
                   dialog->selectNameFilter(dialog->nameFilters().at(1));
                   // The view filters again through the event loop, so the list is read only after
                   // a short wait. The poll timer also fires during it, and `busy` keeps this step
                   // from being entered twice.
                   QTest::qWait(50);
                   allFiles = ListedNames(dialog);
                   // Ends the dialog, which lets OpenFile and with it WhileModal return.
                   dialog->reject();
                   return false;
               });
    // The converted filter is "AFS File (*.afs) (*.afs)". The combo box drops the last bracket, so
    // the doubled pattern is what keeps the description whole on screen.
    EXPECT_EQ(labels, (QStringList{"AFS File (*.afs)", "All file (*.*)"}));
    EXPECT_EQ(afsFiles, (QStringList{"A.AFS", "b.afs"}));
    EXPECT_EQ(allFiles, (QStringList{"A.AFS", "b.afs", "c.bin", "noext"}));
}

TEST(UiKit, TheSaveDialogAsksAboutReplacingOnlyAFileItWillWrite) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("there.afs"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // One run of the dialog: whether the caller refuses the path, which button answers the
    // question, and what SaveFile should then return. A refusal gives an empty string.
    struct Case {
        const char* what;
        bool refused;
        QMessageBox::StandardButton answer;  // to the question, when asked
        QString expected;
        int questions;
    };
    const Case cases[] = {
        {"refused: no question", true, QMessageBox::Yes, QString(), 0},
        {"accepted, replace", false, QMessageBox::Yes, existing, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int questions = 0, refusals = 0;
        QString chosen;
        WhileModal(
            [&] {
                // The callback is the caller's veto: true refuses the path. It is counted because
                // it must be asked exactly once in both cases, and before any question about
                // replacing the file.
                chosen = QtUiServices().SaveFile(nullptr, existing, QString(), QString(), [&](const QString& path) {
                    ++refusals;
                    EXPECT_EQ(path, existing);
                    return c.refused;
                });
            },
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    ++questions;
                    // The question comes last, so polling can stop once it is answered.
                    box->button(c.answer)->click();
                    return false;
                }
                if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                    // accept() is protected in QFileDialog but public in QDialog. The call is
                    // virtual, so the cast changes only the access and the file dialog's own
                    // version still runs.
                    static_cast<QDialog*>(dialog)->accept();
                    // The question can be answered only on a later tick, because `busy` blocks
                    // ticks until this step has returned. It therefore has to come up after
                    // accept() is done, not within it.
                    return !c.refused;  // a question may follow
                }
                return true;
            });
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(chosen, c.expected);
    }
}

TEST(UiKit, TheSaveDialogsDefaultExtensionFollowsTheChosenType) {
    // An extension is returned only when the type has a single one: "*.bmp *.BMP" counts as one
    // because case is ignored, while two different ones, a bare "*" or a wildcard inside the
    // extension give an empty string.
    const struct {
        const char* type;
        const char* ext;
    } cases[] = {
        {"Bitmap file (*.bmp *.BMP)", "bmp"},
        {"PNG file (*.png *.PNG)", "png"},
        {"All file (*)", ""},
        {"Sounds (*.wav *.WAV *.adx *.ADX)", ""},
        {"Odd (*.a*)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterExtension(QString::fromLatin1(c.type)), QString::fromLatin1(c.ext)) << c.type;

    // The viewer's picture export: the second type chosen, a name typed without extension.
    QTemporaryDir dir;
    QString chosen;
    WhileModal(
        [&] {
            chosen = QtUiServices().SaveFile(nullptr, dir.filePath(QStringLiteral("pic")),
                                             QStringLiteral("Bitmap file (*.bmp)|*.bmp|PNG file (*.png)|*.png|"),
                                             QStringLiteral("bmp"), {});
        },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* types = dialog == nullptr ? nullptr : dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            if (types == nullptr) return true;
            // Setting the index in code does not emit the signals that a choice by the user does,
            // so both are emitted by hand; the dialog would otherwise not learn of the new type.
            types->setCurrentIndex(1);
            emit types->activated(1);
            emit types->textActivated(types->currentText());
            dialog->selectFile(dir.filePath(QStringLiteral("pic")));
            static_cast<QDialog*>(dialog)->accept();
            return false;
        });
    // "bmp" was passed as the default extension, yet the chosen PNG type decides what is appended
    // to "pic".
    EXPECT_EQ(chosen, dir.filePath(QStringLiteral("pic.png")));
}

TEST(UiKit, HitTestAndAutoSize) {
    QTreeWidget list;
    list.setRootIsDecorated(false);
    list.setHeaderLabels({"Name", "A much longer header"});
    for (int i = 0; i < 3; ++i)
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{QString("row %1 with a long name").arg(i), "x"}));
    list.resize(400, 300);
    list.show();
    AutoSizeColumns(&list);
    const QFontMetrics fm(list.font());
    EXPECT_GE(list.columnWidth(0), fm.horizontalAdvance("row 0 with a long name"));
    EXPECT_GE(list.columnWidth(1), fm.horizontalAdvance("A much longer header"));

    // Start at -1, so that the 1 and 1 expected below can only have come from the call.
    int row = -1, column = -1;
    // visualRect gives viewport coordinates, and the centre of the cell in row 1, column 1 is
    // passed on unchanged.
    const QRect second = list.visualRect(list.model()->index(1, 1));
    ASSERT_TRUE(HitTestSubItem(&list, second.center().x(), second.center().y(), row, column));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(HitTestSubItem(&list, 5, 290, row, column));  // below the last row
}

TEST(UiKit, WindowsOpenOverTheirOwnerAndOnTheScreen) {
    const QRect screen(0, 0, 1000, 700);
    // Centred: x = 100 + (600 - 200) / 2 = 300, y = 100 + (400 - 100) / 2 = 250. Top right: x =
    // 100 + 600 - 200 = 500. Beside starts at the owner's right edge: 100 + 700 = 800 still fits,
    // as 800 + 200 is exactly 1000, but 850 + 200 is too wide, so it falls back to the top right,
    // 850 - 200 = 650. Results off the screen are pushed back: y 650 becomes 700 - 100 = 600. A
    // window larger than the screen starts at 0, 0 and keeps its size.
    const struct {
        const char* what;
        QRect owner;
        QSize size;
        Corner corner;
        QPoint at;
    } cases[] = {
        {"centred", {100, 100, 600, 400}, {200, 100}, Corner::Centre, {300, 250}},
        {"top right", {100, 100, 600, 400}, {200, 100}, Corner::TopRight, {500, 100}},
        {"owner off the bottom", {100, 650, 600, 400}, {200, 100}, Corner::TopRight, {500, 600}},
        {"owner off the left", {-500, 100, 300, 300}, {200, 100}, Corner::Centre, {0, 200}},
        {"owner off the right", {900, 100, 600, 400}, {200, 100}, Corner::TopRight, {800, 100}},
        {"beside, room on the right", {100, 100, 600, 400}, {200, 100}, Corner::Beside, {700, 100}},
        {"beside, filling the screen to its edge", {100, 100, 700, 400}, {200, 100}, Corner::Beside, {800, 100}},
        {"beside, no room: over the top right", {100, 100, 750, 400}, {200, 100}, Corner::Beside, {650, 100}},
        {"beside, owner off the bottom", {100, 650, 600, 400}, {200, 100}, Corner::Beside, {700, 600}},
        {"larger than the screen", {100, 100, 600, 400}, {1200, 900}, Corner::Centre, {0, 0}},
    };
    for (const auto& c : cases) {
        const QRect placed = PlacedOver(c.owner, c.size, screen, c.corner);
        EXPECT_EQ(placed, QRect(c.at, c.size)) << c.what;
    }
    // A frame on the screen stays where it is; an empty screen moves nothing.
    EXPECT_EQ(MovedOnto({10, 20, 30, 40}, screen), QRect(10, 20, 30, 40));
    EXPECT_EQ(MovedOnto({-10, 900, 30, 40}, QRect()), QRect(-10, 900, 30, 40));
}

TEST(UiKit, AMessageBoxIsWideEnoughForItsTitle) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("AFSVantrel - a caption much longer than the text"),
                    QStringLiteral("Saved!"), QMessageBox::Ok);
    // Taken before FitTitle, while the short text alone sets the width; the last check needs it to
    // prove that the box really grew.
    const int before = box.sizeHint().width();
    FitTitle(box);
    box.show();
    EXPECT_GE(box.width(), TitleBarWidth(&box, box.windowTitle()));
    EXPECT_GT(box.width(), before);
}

TEST(UiKit, ALargeWindowIsFittedToTheScreenAndKeptOnIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setMinimumSize(100, 80);
    // Twice the screen in both directions, so both width and height have to shrink.
    window.resize(screen.size() * 2);
    FitToScreen(&window);
    EXPECT_LT(window.width(), screen.width());
    EXPECT_LT(window.height(), screen.height());
    EXPECT_GE(window.width(), 100);
    // A minimum the screen cannot hold wins over the screen.
    window.setMinimumSize(screen.width() + 10, 80);
    FitToScreen(&window);
    EXPECT_EQ(window.width(), screen.width() + 10);

    QWidget grown;
    // Only about 50 pixels remain to the right and below, so a 300 by 200 window hangs over both
    // edges.
    grown.setGeometry(screen.right() - 50, screen.bottom() - 50, 300, 200);
    grown.show();
    // Called after show(), because the size of the window's frame is not known earlier, and the
    // check is on the frame rather than on the content alone.
    KeepOnScreen(&grown);
    EXPECT_TRUE(screen.contains(grown.frameGeometry())) << grown.frameGeometry().x() << "," << grown.frameGeometry().y();
}

// Work that may show a dialog (opening a file named on the command line) waits until its window
// is on the screen, runs from the event loop once, and never for a window that went first.
TEST(UiKit, WorkForAWindowRunsOnceWhenTheWindowIsOnTheScreen) {
    QWidget window;
    int runs = 0;
    bool exposedWhenRun = false;
    RunOnceShown(&window, [&] {
        ++runs;
        // windowHandle() is null until the native window exists, so it is tested first. Exposed is
        // stricter than visible: it means the window system has really put the window up.
        exposedWhenRun = window.windowHandle() != nullptr && window.windowHandle()->isExposed();
    });
    // Turns the event loop with the window still hidden, to show that waiting work depends on the
    // showing and not merely on the next turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "before the window is shown";
    window.show();
    EXPECT_EQ(runs, 0) << "inside show(), before the window is on the screen";
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }));
    EXPECT_TRUE(exposedWhenRun);
    window.hide();
    window.show();
    QTest::qWait(50);
    EXPECT_EQ(runs, 1) << "a second showing runs nothing";

    // A window already on the screen: at the next turn of the event loop.
    int later = 0;
    // The window is exposed already and no new showing will come, so the work has to be queued; it
    // still must not run inside the call.
    RunOnceShown(&window, [&] { ++later; });
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return later == 1; }));

    // A window closed for good before it was shown.
    int gone = 0;
    auto* shortLived = new QWidget;
    RunOnceShown(shortLived, [&] { ++gone; });
    // Deleted with its work still waiting. The wait afterwards gives a leftover call the chance to
    // run and be counted.
    delete shortLived;
    QTest::qWait(50);
    EXPECT_EQ(gone, 0);
}
