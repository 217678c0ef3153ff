// What the main window needs of the windows it opens. Each window library fills one of these
// in; the program's main() hands the set to the main window, so the shell depends on no
// window library and tests can plug in only what they look at.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

class QWidget;

namespace vantrel {

// The media viewer: shows, plays or lists a clicked sub-file.
class MediaViewerHook {
public:
    virtual ~MediaViewerHook() = default;
    // True when the sub-file at `offset` of `path` could be shown. `end` is where the archive
    // ends in `path` (the end of its extent inside a disc image): nothing past it is read.
    virtual bool OpenMedia(const QString& title, const QString& path, qint64 offset,
                           qint64 end = std::numeric_limits<qint64>::max()) = 0;
    // Deletes the viewer's temporary files (after opening an archive and after imports).
    virtual void DeleteTemporaryFile() = 0;
    virtual QWidget* Window() = 0;
    // From now on closing really closes instead of hiding.
    virtual void SetUnloadByMainForm() = 0;
    // Set by the main window: called when the user closes (hides) the viewer.
    std::function<void()> onHiddenByUser;
    // Set by the main window, which owns the archive: the present bytes of the sub-file that
    // starts at `offset` of the open archive (false, after saying why, when there is none), and
    // writing new bytes over it through the ordinary import (false, after saying why, when they
    // were not written: one that does not fit offers the Modify Reserved Space window). Without
    // them the viewer imports nothing.
    std::function<bool(qint64 offset, std::vector<std::uint8_t>& bytes)> onReadSubFile;
    std::function<bool(qint64 offset, const std::vector<std::uint8_t>& bytes)> onWriteSubFile;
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
    // The patch windows, shown modally over `owner`, offered the file the main window has open
    // (empty when none); applying returns the target it changed (empty when none), which the
    // main window opens again when it is the file it has open.
    std::function<void(QWidget* owner, const QString& sOpened)> makePatch;
    std::function<QString(QWidget* owner, const QString& sOpened)> applyPatch;
};

}  // namespace vantrel
