// UiServices for tests: dialogs answered from queues, every message recorded.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "uikit/ui_services.h"

namespace vantrel::testkit {

struct RecordedMessage {
    QString text;
    MsgIcon icon;
    QString title;
};

class ScriptedUi final : public UiServices {
public:
    ScriptedUi() { SetUiServices(this); }
    ~ScriptedUi() override { SetUiServices(nullptr); }

    // Answers, taken in order; an empty queue answers "cancel" (or "no").
    std::deque<QString> openAnswers, saveAnswers, folderAnswers;
    std::deque<bool> questionAnswers;
    std::deque<Answer> yesNoCancelAnswers;  // an empty queue answers Cancel
    std::deque<std::optional<QString>> inputAnswers;

    // What the program asked and showed.
    std::vector<RecordedMessage> messages;
    QStringList openFilters, saveInitialNames, saveFilters, folderTitles, questions, inputPrompts;

    QString OpenFile(QWidget*, const QString& initialName, const QString& filter, const QString& defaultExt) override;
    // A refused answer ends the dialog as if cancelled.
    QString SaveFile(QWidget*, const QString& initialName, const QString& filter, const QString& defaultExt,
                     const SaveRefusal& refuse) override;
    QString BrowseFolder(QWidget*, const QString& title) override;
    void Message(QWidget*, const QString& text, MsgIcon icon, const QString& title) override;
    bool Question(QWidget*, const QString& text, const QString& title) override;
    Answer YesNoCancel(QWidget*, const QString& text, const QString& title) override;
    std::optional<QString> InputBox(QWidget*, const QString& prompt, const QString& title, const QString& initial) override;

    // The texts of the messages shown so far.
    QStringList MessageTexts() const;
};

}  // namespace vantrel::testkit
