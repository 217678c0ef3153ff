// Where windows and their dialogs open: over their owner and wholly on the screen, and wide
// enough for their title. The window manager would otherwise put a window wherever it likes
// (far from the window it belongs to, or partly off the screen when the display is scaled).
#pragma once

#include <QRect>
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace vantrel {

// `frame` moved (never resized) so that it lies inside `screen`: a frame larger than the screen
// keeps its top-left corner on it.
QRect MovedOnto(QRect frame, const QRect& screen);

// Where a frame of `size` opens over an owner's frame: with its top-right corner on the owner's
// (`Corner::TopRight`, for a tool window that should leave the owner's left part in view),
// beside the owner's right edge, top edges level, when the screen has room for it there, else as
// `TopRight` (`Corner::Beside`, for a tool window that shows what is picked in the owner), or
// centred on it; then moved onto the screen.
enum class Corner { Centre, TopRight, Beside };
QRect PlacedOver(const QRect& owner, QSize size, const QRect& screen, Corner corner = Corner::Centre);

// Moves a top-level window over its owner (see PlacedOver), on the owner's screen. Call before
// the window is shown: a frameless window moved while it is being shown leaves the system
// unsure where it is, and its drop-down lists and dialogs then open in the wrong place.
void PlaceOverOwner(QWidget* window, const QWidget* owner, Corner corner = Corner::Centre);
// Shrinks a resizable window, before it is first shown, to what its screen can show with a
// window frame around it (a large design size on a small or scaled display).
void FitToScreen(QWidget* window);
// Moves a window that grew back wholly onto its screen.
void KeepOnScreen(QWidget* window);
// Runs `work` once, from the event loop, as soon as `window` (shown or about to be) is on the
// screen. A dialog shown while the window is still being mapped opens where the window is
// believed to be before the window manager placed it (the top left of the screen); work that
// may show one, such as opening a file named on the command line, waits for this.
void RunOnceShown(QWidget* window, std::function<void()> work);

// The width a window needs for the window manager to show `title` whole in its title bar (the
// text in a bold face plus room for the icon and the buttons), no wider than the screen.
int TitleBarWidth(const QWidget* window, const QString& title);
// Makes a message box at least as wide as its title needs.
void FitTitle(QMessageBox& box);

}  // namespace vantrel
