// What the converter's windows ask of the desktop: file dialogs that remember their settings and
// last file name, message boxes, starting a program without waiting, opening a link. Tests
// install their own services to answer dialogs from a script and record what was started.
#pragma once

#include <QString>
#include <QUrl>

#include "converter/gui/command_lines.h"

class QWidget;

namespace mirelant {

// The application title plain message boxes carry.
inline constexpr const char* kAppTitle = "Orlenta 0.3a";

// One of the window's file dialogs: its settings and the file name it holds. Running it again
// shows the settings; OK replaces the file name, cancel keeps the earlier one.
struct FileDialog {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString filter;       // "Description|*.x|Other|*.y"
    QString defaultExt;   // added to a typed name without an extension
    int filterIndex = 1;  // 1-based, the filter offered first
    QString fileName;
};

enum class MessageIcon { None, Information, Critical };

class ConverterServices {
public:
    virtual ~ConverterServices() = default;
    // Shows `dialog`; on OK stores the chosen path in dialog.fileName and returns true.
    virtual bool Execute(QWidget* owner, FileDialog& dialog) = 0;
    virtual void Message(QWidget* owner, const QString& text, const QString& title, MessageIcon icon) = 0;
    // Starts `command` as a new process and returns at once. The process is watched: when it
    // cannot start or ends in failure while `owner` is open, its reason is shown over it.
    virtual void Start(QWidget* owner, const ExternalCommand& command) = 0;
    virtual void OpenUrl(const QUrl& url) = 0;
};

// The services in force: the real ones unless a test installed others.
ConverterServices& Services();
// Installs `services` (not owned; nullptr restores the real ones).
void SetServices(ConverterServices* services);

// The path a program name is started from: the converter's own folder alone, never the search
// path or the current folder (CompanionPath). Empty when it is not there.
QString LocateProgram(const QString& name);

// A "Desc (*.x)|*.x|" filter in the form the Qt file dialog reads: each description followed by
// its patterns in parentheses, for a dialog that hides those added patterns and so shows each
// description as given. The dialog matches the patterns without regard to case.
QStringList ToQtNameFilters(const QString& filter);

// The message shown when a started companion program fails: the reason it printed on its error
// output, else what is known of its end. Empty for a success.
QString CompanionFailure(const QString& program, bool started, bool crashed, int exitCode, const QByteArray& errorOutput);

// Waits until every companion program started by the real services has ended (at the
// converter's exit, so that no output is cut off).
void WaitForCompanions();

class QtConverterServices final : public ConverterServices {
public:
    bool Execute(QWidget* owner, FileDialog& dialog) override;
    void Message(QWidget* owner, const QString& text, const QString& title, MessageIcon icon) override;
    void Start(QWidget* owner, const ExternalCommand& command) override;
    void OpenUrl(const QUrl& url) override;
};

}  // namespace mirelant
