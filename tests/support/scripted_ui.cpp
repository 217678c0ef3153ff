/*
 * Dialogs are answered from scripted queues, so code that asks the user something can run in a
 * test with nobody at the screen. A dialog call first records what it was asked, then takes the
 * next answer from the front of its own queue through Pop; Message only records.
 */
#include "tests/support/scripted_ui.h"

namespace vantrel::testkit {

namespace {
// The fallback doubles as the result: a queued answer overwrites it, and an empty queue hands it
// back untouched.
template <typename T>
T Pop(std::deque<T>& q, T fallback) {
    if (!q.empty()) {
        fallback = std::move(q.front());
        q.pop_front();
    }
    return fallback;
}
}  // namespace

QString ScriptedUi::OpenFile(QWidget*, const QString&, const QString& filter, const QString&) {
    openFilters << filter;
    return Pop(openAnswers, QString());
}

QString ScriptedUi::SaveFile(QWidget*, const QString& initialName, const QString& filter, const QString&,
                             const SaveRefusal& refuse) {
    saveInitialNames << initialName;
    saveFilters << filter;
    const QString answer = Pop(saveAnswers, QString());
    // A refused answer has already left the queue, so the next call gets the one after it. The
    // callback may be empty, hence the test before the call.
    return !answer.isEmpty() && refuse && refuse(answer) ? QString() : answer;
}

QString ScriptedUi::BrowseFolder(QWidget*, const QString& title) {
    folderTitles << title;
    return Pop(folderAnswers, QString());
}

void ScriptedUi::Message(QWidget*, const QString& text, MsgIcon icon, const QString& title) {
    messages.push_back({text, icon, title});
}

bool ScriptedUi::Question(QWidget*, const QString& text, const QString&) {
    questions << text;
    return Pop(questionAnswers, false);
}

Answer ScriptedUi::YesNoCancel(QWidget*, const QString& text, const QString&) {
    questions << text;
    return Pop(yesNoCancelAnswers, Answer::Cancel);
}

std::optional<QString> ScriptedUi::InputBox(QWidget*, const QString& prompt, const QString&, const QString&) {
    inputPrompts << prompt;
    return Pop(inputAnswers, std::optional<QString>());
}

QStringList ScriptedUi::MessageTexts() const {
    QStringList out;
    for (const auto& m : messages) out << m.text;
    return out;
}

}  // namespace vantrel::testkit
