// What the main window needs of the windows it opens. Each window library fills one of these
// in; the program's main() hands the set to the main window, so the shell depends on no
// window library and tests can plug in only what they look at.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

namespace vantrel {

// The media viewer: shows, plays or lists a clicked sub-file.
class MediaViewerHook {
public:
    virtual ~MediaViewerHook() = default;
    // True when the sub-file at `offset` of `path` could be shown.
    virtual bool OpenMedia(const QString& title, const QString& path, qint64 offset) = 0;
    // Deletes the viewer's temporary files (after opening an archive and after imports).
    virtual void DeleteTemporaryFile() = 0;
    virtual QWidget* Window() = 0;
    // From now on closing really closes instead of hiding.
    virtual void SetUnloadByMainForm() = 0;
    // Set by the main window: called when the user closes (hides) the viewer.
    std::function<void()> onHiddenByUser;
};

// The Modify Reserved Space window.
class ModifyWindowHook {
public:
    virtual ~ModifyWindowHook() = default;
    virtual QWidget* Window() = 0;
    virtual void ShowModal() = 0;
    virtual void SetUnloadByMainForm() = 0;
};

struct WindowFactories {
    // Created once. The hook is the window itself (or lives inside it), and the window is a
    // child of `owner`, which deletes it.
    std::function<MediaViewerHook*(QWidget* owner)> viewer;
    std::function<ModifyWindowHook*(QWidget* owner)> modify;
    // Tool windows: modeless, without owner, created on first use and kept.
    std::function<QWidget*()> spfTool, cesTool, zlibTool;
    // The game data editor, shown modally over `owner`.
    std::function<void(QWidget* owner)> editor;
};

}  // namespace vantrel
