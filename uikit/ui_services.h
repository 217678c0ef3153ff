// Every dialog and message box of the toolkit goes through one UiServices object, so that
// tests can answer dialogs from a script and read the messages shown (text, icon, title).
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vantrel {

// `Plain` is a message box with only its text and the OK button.
enum class MsgIcon { Information, Critical, Warning, Question, Plain };

class UiServices {
public:
    virtual ~UiServices() = default;
    // Paths chosen, or empty text when the user cancels.
    virtual QString OpenFile(QWidget* owner, const QString& initialName, const QString& filter,
                             const QString& defaultExt) = 0;
    virtual QString SaveFile(QWidget* owner, const QString& initialName, const QString& filter,
                             const QString& defaultExt) = 0;
    virtual QString BrowseFolder(QWidget* owner, const QString& title) = 0;
    virtual void Message(QWidget* owner, const QString& text, MsgIcon icon, const QString& title) = 0;
    // A yes/no question; true for yes.
    virtual bool Question(QWidget* owner, const QString& text, const QString& title) = 0;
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

// A filter "Desc (*.x)|*.x|Other|*.y|" as the Qt file dialogs read it: "Desc (*.x *.X);;Other (*.y *.Y)".
// A filter without a pattern offers every file ("All file (*)"). Patterns match without regard
// to case.
QString ToQtFilter(const QString& filter);
// The one extension (lower case) of a file type as ToQtFilter writes it, "bmp" for "Bitmap
// file (*.bmp *.BMP)"; empty for a type of several extensions or none. A save dialog's default
// extension follows the type the user chooses.
QString FilterExtension(const QString& qtFilter);

// The named helpers the windows call.
QString ShowOpenDialog(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt);
QString ShowSaveDialog(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt);
// The chosen folder ending in "/", or empty text when cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title);
void ShowMessage(QWidget* owner, const QString& text, MsgIcon icon = MsgIcon::Information);
bool AskQuestion(QWidget* owner, const QString& text);

// The real dialogs (Qt's own widgets, so they look the same everywhere).
class QtUiServices final : public UiServices {
public:
    QString OpenFile(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt) override;
    QString SaveFile(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt) override;
    QString BrowseFolder(QWidget* owner, const QString& title) override;
    void Message(QWidget* owner, const QString& text, MsgIcon icon, const QString& title) override;
    bool Question(QWidget* owner, const QString& text, const QString& title) override;
    std::optional<QString> InputBox(QWidget* owner, const QString& prompt, const QString& title, const QString& initial) override;
};

}  // namespace vantrel
