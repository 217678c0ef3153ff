#include "converter/gui/converter_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <memory>

#include "uikit/window_place.h"

namespace mirelant {

namespace {
ConverterServices* g_services = nullptr;

QString ExecutableIn(const QString& folder, const QString& name) {
    const QFileInfo info(QDir(folder).filePath(name));
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}
}  // namespace

ConverterServices& Services() {
    static QtConverterServices real;
    if (g_services != nullptr) return *g_services;
    return real;
}

void SetServices(ConverterServices* services) { g_services = services; }

QString LocateProgram(const QString& name) {
    if (QString own = ExecutableIn(QCoreApplication::applicationDirPath(), name); !own.isEmpty()) return own;
    // Only absolute folders of the search path: an empty or relative entry would mean wherever
    // the user happens to stand, where anyone may have left a program of that name.
    for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(folder)) continue;
        if (QString found = ExecutableIn(folder, name); !found.isEmpty()) return found;
    }
    return {};
}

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

// The companions still running, waited for at the converter's exit.
QList<QPointer<QProcess>>& RunningCompanions() {
    static QList<QPointer<QProcess>> running;
    return running;
}

// Enough of a companion's error output for its reason; a chatty program cannot fill memory.
constexpr qsizetype kReasonLimit = 8192;

}  // namespace

void QtConverterServices::Start(QWidget* owner, const ExternalCommand& command) {
    // Started directly (no shell) and not waited for: the window stays free. Only its error
    // output is kept, to tell the user why it failed. It is started only by the path it was
    // found at, so that nothing else can be looked up under its name.
    const QPointer<QWidget> window(owner);
    const QString program = command.program;
    // Shown while the window is open; after it has closed nobody is there to read it.
    auto report = [window, program](const QString& text) {
        if (!text.isEmpty() && window) Services().Message(window, text, QString::fromLatin1(kAppTitle), MessageIcon::Critical);
    };
    const QString path = LocateProgram(command.program);
    if (path.isEmpty()) {
        report(CompanionFailure(program, false, false, 0, {}));
        return;
    }
    auto* process = new QProcess;
    process->setProgram(path);
    process->setArguments(command.arguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    auto reason = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, reason] {
        reason->append(process->readAllStandardError());
        if (reason->size() > kReasonLimit) reason->remove(0, reason->size() - kReasonLimit);
    });
    QObject::connect(process, &QProcess::finished, process, [process, reason, report, program](int code, QProcess::ExitStatus status) {
        reason->append(process->readAllStandardError());
        process->deleteLater();
        report(CompanionFailure(program, true, status == QProcess::CrashExit, code, *reason));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report, program](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        process->deleteLater();
        report(CompanionFailure(program, false, false, 0, {}));
    });
    RunningCompanions().removeAll(nullptr);
    RunningCompanions().push_back(process);
    process->start();
}

void WaitForCompanions() {
    for (const QPointer<QProcess>& process : RunningCompanions()) {
        if (!process) continue;
        if (process->state() != QProcess::NotRunning) process->waitForFinished(-1);
        delete process.data();  // its pending deletion goes with it
    }
    RunningCompanions().clear();
}

void QtConverterServices::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace mirelant
