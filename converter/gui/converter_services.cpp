#include "converter/gui/converter_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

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
        QString description = parts[i];
        // The description's own "(*.x)" is replaced by the patterns in every case.
        const int paren = description.lastIndexOf(QLatin1Char('('));
        if (paren > 0 && description.endsWith(QLatin1Char(')'))) description = description.left(paren).trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << p.trimmed().toLower() << p.trimmed().toUpper();
        patterns.removeDuplicates();
        out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

bool QtConverterServices::Execute(QWidget* owner, FileDialog& d) {
    QFileDialog dialog(owner, d.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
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
    QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon, title, text,
                    QMessageBox::Ok, owner);
    box.exec();
}

void QtConverterServices::Start(const ExternalCommand& command) {
    // A program that is missing or fails to start goes unnoticed, as any started program's own
    // result does: the converter does not wait for it. It is started only by the path it was
    // found at, so that nothing else can be looked up under its name.
    const QString path = LocateProgram(command.program);
    if (!path.isEmpty()) QProcess::startDetached(path, command.arguments);
}

void QtConverterServices::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace mirelant
