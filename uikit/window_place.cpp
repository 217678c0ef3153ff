#include "uikit/window_place.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QPointer>
#include <QSpacerItem>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vantrel {

namespace {

QRect ScreenArea(const QWidget* window) {
    const QScreen* screen = window != nullptr && window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Waits for the first sign that a window is on the screen, then hands the work to the event
// loop (a dialog opened inside the event handler would keep the window from finishing its
// showing) and goes.
class ShownWatcher final : public QObject {
public:
    ShownWatcher(QWidget* window, std::function<void()> work) : QObject(window), oWindow(window), fWork(std::move(work)) {
        window->installEventFilter(this);
        if (window->isVisible()) Watch();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == oWindow && event->type() == QEvent::Show) Watch();
        if (event->type() == QEvent::Expose && oWindow->windowHandle() != nullptr && oWindow->windowHandle()->isExposed())
            Run();
        return false;
    }

private:
    void Watch() {
        QWindow* handle = oWindow->windowHandle();
        if (handle == nullptr) return;
        handle->installEventFilter(this);
        if (handle->isExposed()) Run();
    }
    void Run() {
        if (bDone) return;
        bDone = true;
        QTimer::singleShot(0, oWindow, std::move(fWork));
        deleteLater();
    }

    QPointer<QWidget> oWindow;
    std::function<void()> fWork;
    bool bDone = false;
};

// The frame's extra size around the window's own area, as last known (zero before the window
// manager framed it).
QSize FrameExtra(const QWidget* window) { return window->frameGeometry().size() - window->geometry().size(); }

}  // namespace

QRect MovedOnto(QRect frame, const QRect& screen) {
    if (screen.isEmpty()) return frame;
    if (frame.right() > screen.right()) frame.moveRight(screen.right());
    if (frame.bottom() > screen.bottom()) frame.moveBottom(screen.bottom());
    if (frame.left() < screen.left()) frame.moveLeft(screen.left());
    if (frame.top() < screen.top()) frame.moveTop(screen.top());
    return frame;
}

QRect PlacedOver(const QRect& owner, QSize size, const QRect& screen, Corner corner) {
    QRect frame(QPoint(0, 0), size);
    if (corner == Corner::Beside) {
        frame.moveTopLeft(QPoint(owner.right() + 1, owner.top()));
        if (screen.isEmpty() || frame.right() <= screen.right()) return MovedOnto(frame, screen);
        corner = Corner::TopRight;
    }
    if (corner == Corner::TopRight)
        frame.moveTopRight(owner.topRight());
    else
        frame.moveCenter(owner.center());
    return MovedOnto(frame, screen);
}

void PlaceOverOwner(QWidget* window, const QWidget* owner, Corner corner) {
    if (window == nullptr) return;
    const QRect screen = ScreenArea(owner != nullptr ? owner : window);
    // A window not yet framed by the window manager will be framed as its owner is.
    const bool framed = window->frameGeometry() != window->geometry();
    const QSize extra = framed || owner == nullptr ? FrameExtra(window) : FrameExtra(owner);
    const QPoint inset = framed || owner == nullptr ? QPoint() : owner->geometry().topLeft() - owner->frameGeometry().topLeft();
    const QSize frameSize = window->size() + extra;
    const QRect frame = owner != nullptr ? PlacedOver(owner->frameGeometry(), frameSize, screen, corner)
                                         : PlacedOver(screen, frameSize, screen, Corner::Centre);
    // Before it is framed, a window's position is that of its own area inside the frame to come.
    window->move(frame.topLeft() + inset);
}

void KeepOnScreen(QWidget* window) {
    if (window == nullptr) return;
    const QRect frame = window->frameGeometry();
    const QRect moved = MovedOnto(frame, ScreenArea(window));
    if (moved.topLeft() != frame.topLeft()) window->move(window->pos() + (moved.topLeft() - frame.topLeft()));
}

void RunOnceShown(QWidget* window, std::function<void()> work) {
    if (window == nullptr || !work) return;
    new ShownWatcher(window, std::move(work));
}

void FitToScreen(QWidget* window) {
    if (window == nullptr) return;
    const QRect screen = ScreenArea(window);
    if (screen.isEmpty()) return;
    // Before it is framed, allow for a title bar and borders of about two lines' height.
    const int line = QFontMetrics(QApplication::font()).height();
    const QSize room = screen.size() - QSize(line, 2 * line);
    window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
}

int TitleBarWidth(const QWidget* window, const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The icon on the left, three buttons on the right and the margins between them take
    // about eight lines' height.
    const int wanted = metrics.horizontalAdvance(title) + 8 * metrics.height();
    const QRect screen = ScreenArea(window);
    return screen.isEmpty() ? wanted : std::min(wanted, screen.width());
}

void FitTitle(QMessageBox& box) {
    // The box sizes itself to its text; a spacer across its grid keeps it wide enough for the
    // title as well.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    grid->addItem(new QSpacerItem(TitleBarWidth(&box, box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace vantrel
