#include "converter/gui/converter_services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "uikit/window_place.h"

namespace mirelant {

namespace {
ConverterServices* g_services = nullptr;

}  // namespace

ConverterServices& Services() {
    static QtConverterServices real;
    if (g_services != nullptr) return *g_services;
    return real;
}

void SetServices(ConverterServices* services) { g_services = services; }

QString LocateProgram(const QString& name) { return QString::fromStdString(vantrel::CompanionPath(name.toStdString())); }

QStringList ToQtNameFilters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns << p.trimmed();
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

bool QtConverterServices::Execute(QWidget* owner, FileDialog& d) {
    QFileDialog dialog(owner, d.title);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    const bool save = d.kind == FileDialog::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = ToQtNameFilters(d.filter);
    dialog.setNameFilters(filters);
    if (d.filterIndex >= 1 && d.filterIndex <= filters.size()) dialog.selectNameFilter(filters[d.filterIndex - 1]);
    if (!d.defaultExt.isEmpty()) dialog.setDefaultSuffix(d.defaultExt);
    if (!d.fileName.isEmpty()) dialog.selectFile(d.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    d.fileName = QDir::toNativeSeparators(dialog.selectedFiles().first());
    if (const auto chosen = filters.indexOf(dialog.selectedNameFilter()); chosen >= 0) d.filterIndex = static_cast<int>(chosen) + 1;
    return true;
}

void QtConverterServices::Message(QWidget* owner, const QString& text, const QString& title, MessageIcon icon) {
    const QMessageBox::Icon shown = icon == MessageIcon::Information ? QMessageBox::Information
                                    : icon == MessageIcon::Critical  ? QMessageBox::Critical
                                                                     : QMessageBox::NoIcon;
    QMessageBox box(shown, title, text, QMessageBox::Ok, owner);
    // A short text would leave the box too narrow to show its title.
    vantrel::FitTitle(box);
    box.exec();
}

QString CompanionFailure(const QString& program, bool started, bool crashed, int exitCode, const QByteArray& errorOutput) {
    if (!started) return QStringLiteral("Não foi possível iniciar %1.").arg(program);
    if (!crashed && exitCode == 0) return {};
    const QString reason = QString::fromLocal8Bit(errorOutput).trimmed();
    if (!reason.isEmpty()) return reason;
    return crashed ? QStringLiteral("%1 foi interrompido.").arg(program)
                   : QStringLiteral("%1 terminou com o código de erro %2.").arg(program).arg(exitCode);
}

namespace {

// Enough of a companion's error output for its reason; a chatty program cannot fill memory.
constexpr std::size_t kReasonLimit = 8192;

// Shown while the window is open; after it has closed nobody is there to read it.
void Report(const QPointer<QWidget>& window, const QString& text) {
    if (!text.isEmpty() && window) Services().Message(window, text, QString::fromLatin1(kAppTitle), MessageIcon::Critical);
}

// A companion at work: polled from the event loop, so the window stays free, and its end told
// over the window that started it while that is open.
class Companion final : public QObject {
public:
    Companion(QWidget* owner, QString program) : m_window(owner), m_program(std::move(program)) {
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_process.Running()) return;
            End();
            deleteLater();
        });
    }
    bool Start(const QString& path, const QStringList& arguments) {
        std::vector<std::string> args;
        for (const QString& a : arguments) args.push_back(a.toStdString());
        if (!m_process.Start(path.toStdString(), args, vantrel::ChildProcess::kDiscard, {true, kReasonLimit})) return false;
        m_poll.start(20);
        return true;
    }
    // Waits for it to end and tells how it ended.
    void Finish() {
        m_process.Wait();
        End();
    }

private:
    void End() {
        m_poll.stop();
        if (m_told) return;
        m_told = true;
        Report(m_window, CompanionFailure(m_program, true, m_process.Crashed(), m_process.ExitCode(),
                                          QByteArray::fromStdString(m_process.ErrorText())));
    }

    QPointer<QWidget> m_window;
    QString m_program;
    vantrel::ChildProcess m_process;
    QTimer m_poll;
    bool m_told = false;
};

// The companions still running, waited for at the converter's exit.
QList<QPointer<Companion>>& RunningCompanions() {
    static QList<QPointer<Companion>> running;
    return running;
}

}  // namespace

void QtConverterServices::Start(QWidget* owner, const ExternalCommand& command) {
    // Started directly (no shell) and not waited for: the window stays free. Only its error
    // output is kept, to tell the user why it failed. It is started only by the path it was
    // found at, so that nothing else can be looked up under its name.
    const QPointer<QWidget> window(owner);
    const QString path = LocateProgram(command.program);
    auto companion = std::make_unique<Companion>(owner, command.program);
    if (path.isEmpty() || !companion->Start(path, command.arguments)) {
        Report(window, CompanionFailure(command.program, false, false, 0, {}));
        return;
    }
    RunningCompanions().removeAll(nullptr);
    RunningCompanions().push_back(companion.release());
}

void WaitForCompanions() {
    for (const QPointer<Companion>& companion : RunningCompanions()) {
        if (!companion) continue;
        companion->Finish();
        delete companion.data();  // its pending deletion goes with it
    }
    RunningCompanions().clear();
}

void QtConverterServices::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace mirelant
