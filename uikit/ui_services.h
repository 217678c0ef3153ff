// Every dialog and message box of the toolkit goes through one UiServices object, so that
// tests can answer dialogs from a script and read the messages shown (text, icon, title).
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

// `Plain` is a message box with only its text and the OK button.
enum class MsgIcon { Information, Critical, Warning, Question, Plain };

// The answer to a question that can also be called off.
enum class Answer { Yes, No, Cancel };

// Looks at the path chosen in a save dialog before anything is asked about replacing it: true
// when the program will not write there (it has said why itself); the dialog then ends as if
// cancelled, so the user is never asked about replacing a file that will not be written.
using SaveRefusal = std::function<bool(const QString& path)>;

class UiServices {
public:
    virtual ~UiServices() = default;
    // Paths chosen, or empty text when the user cancels.
    virtual QString OpenFile(QWidget* owner, const QString& initialName, const QString& filter,
                             const QString& defaultExt) = 0;
    // The user is asked before an existing file is replaced, after `refuse` (when given) has
    // accepted the path.
    virtual QString SaveFile(QWidget* owner, const QString& initialName, const QString& filter,
                             const QString& defaultExt, const SaveRefusal& refuse) = 0;
    virtual QString BrowseFolder(QWidget* owner, const QString& title) = 0;
    virtual void Message(QWidget* owner, const QString& text, MsgIcon icon, const QString& title) = 0;
    // A yes/no question; true for yes.
    virtual bool Question(QWidget* owner, const QString& text, const QString& title) = 0;
    // A question with Yes, No and Cancel; closing the box is Cancel.
    virtual Answer YesNoCancel(QWidget* owner, const QString& text, const QString& title) = 0;
    // A one-line input box; nothing when cancelled.
    virtual std::optional<QString> InputBox(QWidget* owner, const QString& prompt, const QString& title,
                                            const QString& initial) = 0;
};

// The services in force: the real dialogs unless a test installed others.
UiServices& Ui();
// Installs `services` (not owned; nullptr restores the real dialogs).
void SetUiServices(UiServices* services);

// The application title every message box carries.
QString AppTitle();
// The program's name, version and maker as window captions show them: "AFSVantrel v1.3.0 by …".
QString VersionCaption();

// A filter "Desc (*.x)|*.x|Other|*.y|" as the Qt file dialogs read it: each description followed
// by its patterns in parentheses, "Desc (*.x) (*.x);;Other (*.y)", for a dialog that hides those
// added patterns and so shows each description exactly as given. "*.*" becomes "*", so that
// files without a dot are listed too; an empty filter is "All file (*.*)" with "*.*". The
// dialogs match the patterns without regard to case.
QString ToQtFilter(const QString& filter);
// The one extension (lower case) of a file type as ToQtFilter writes it, "bmp" for "Bitmap
// file (*.bmp *.BMP)"; empty for a type of several extensions or none. A save dialog's default
// extension follows the type the user chooses.
QString FilterExtension(const QString& qtFilter);

// The named helpers the windows call.
QString ShowOpenDialog(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt);
QString ShowSaveDialog(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt,
                       const SaveRefusal& refuse = {});
// The chosen folder ending in "/", or empty text when cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title);
void ShowMessage(QWidget* owner, const QString& text, MsgIcon icon = MsgIcon::Information);
bool AskQuestion(QWidget* owner, const QString& text);
Answer AskYesNoCancel(QWidget* owner, const QString& text);

// The real dialogs (Qt's own widgets, so they look the same everywhere).
class QtUiServices final : public UiServices {
public:
    QString OpenFile(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt) override;
    QString SaveFile(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt,
                     const SaveRefusal& refuse) override;
    QString BrowseFolder(QWidget* owner, const QString& title) override;
    void Message(QWidget* owner, const QString& text, MsgIcon icon, const QString& title) override;
    bool Question(QWidget* owner, const QString& text, const QString& title) override;
    Answer YesNoCancel(QWidget* owner, const QString& text, const QString& title) override;
    std::optional<QString> InputBox(QWidget* owner, const QString& prompt, const QString& title, const QString& initial) override;
};

}  // namespace vantrel
