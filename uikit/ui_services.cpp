/*
 * Sends the dialogs and message boxes its callers ask for through one replaceable services object,
 * and supplies the Qt implementation used when none is installed. The free functions look that
 * object up on every call, so a newly installed one takes effect with the next dialog. File
 * dialogs translate the "description|patterns" filter into Qt's form first; a save dialog also
 * reads the chosen type back from that form to keep its default extension in step.
 */
#include "uikit/ui_services.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

#include "uikit/window_place.h"
#include "version.h"

namespace vantrel {

namespace {

// Borrowed, so the installer must keep the object alive until it installs another or null.
UiServices* g_services = nullptr;

// Built on the first call, so a program that installs its own services beforehand never constructs
// this one.
QtUiServices& RealServices() {
    static QtUiServices real;
    return real;
}

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::Critical: return QMessageBox::Critical;
        case MsgIcon::Warning: return QMessageBox::Warning;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::Plain: return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// Only a name without a suffix is extended: "track" with "adx" becomes "track.adx", while
// "track.v2" stays as it is because "v2" already counts as a suffix.
QString WithDefaultExt(QString path, const QString& defaultExt) {
    if (!path.isEmpty() && !defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + defaultExt;
    return path;
}

}  // namespace

UiServices& Ui() {
    if (g_services != nullptr) return *g_services;
    return RealServices();
}
void SetUiServices(UiServices* services) { g_services = services; }

QString AppTitle() { return QString::fromLatin1(version::kProductName); }

QString VersionCaption() {
    // Each arg() fills the lowest-numbered marker still left, so the calls must keep the order of
    // the markers.
    return QStringLiteral("%1 v%2.%3.%4 by %5")
        .arg(QString::fromLatin1(version::kProductName))
        .arg(version::kMajor)
        .arg(version::kMinor)
        .arg(version::kRevision)
        .arg(QString::fromLatin1(version::kCompanyName));
}

// "Sound|*.adx;*.ADX|All|*.*|" splits into five parts, loses the empty last one and becomes "Sound
// (*.adx *.ADX);;All (*)".
QString ToQtFilter(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    // An empty filter has no parts left by now, and a lone description has one; both get the
    // catch-all pair.
    if (parts.size() < 2) parts = {QStringLiteral("All file (*.*)"), QStringLiteral("*.*")};
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = p.trimmed();
            patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        // Needed after the rewriting above, since "*.*;*" yields "*" twice. The comparison is
        // case-sensitive, so "*.bmp" and "*.BMP" both stay.
        patterns.removeDuplicates();
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString FilterExtension(const QString& qtFilter) {
    // "Bitmap file (*.bmp *.BMP)": the first pattern's extension, when every pattern is "*.ext"
    // of that one extension in some letter case.
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)$"));
    // The match is anchored to the end, so in "Bitmap (*.bmp) (*.bmp *.BMP)" the description's own
    // parentheses are passed over and the last group is read.
    const QRegularExpressionMatch m = patterns.match(qtFilter);
    if (!m.hasMatch()) return {};
    QString ext;
    for (const QString& p : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Dropping "*." leaves "bmp"; a bare "*" leaves nothing and so gives the type no
        // extension.
        const QString e = p.mid(2).toLower();
        if (!p.startsWith(QStringLiteral("*.")) || e.isEmpty() || e.contains(QLatin1Char('*')) || e.contains(QLatin1Char('?')))
            return {};
        if (!ext.isEmpty() && e != ext) return {};
        ext = e;
    }
    return ext;
}

QString ShowOpenDialog(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt) {
    return Ui().OpenFile(owner, initialName, filter, defaultExt);
}
QString ShowSaveDialog(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt,
                       const SaveRefusal& refuse) {
    return Ui().SaveFile(owner, initialName, filter, defaultExt, refuse);
}
QString BrowseForFolder(QWidget* owner, const QString& title) { return Ui().BrowseFolder(owner, title); }
void ShowMessage(QWidget* owner, const QString& text, MsgIcon icon) { Ui().Message(owner, text, icon, AppTitle()); }
bool AskQuestion(QWidget* owner, const QString& text) { return Ui().Question(owner, text, AppTitle()); }
Answer AskYesNoCancel(QWidget* owner, const QString& text) { return Ui().YesNoCancel(owner, text, AppTitle()); }

QString QtUiServices::OpenFile(QWidget* owner, const QString& initialName, const QString& filter, const QString&) {
    QFileDialog dialog(owner, QString(), QString(), ToQtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    if (!initialName.isEmpty()) dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

// The dialog's result is completed with the extension, offered to `refuse`, and only then checked
// against existing files, so both checks see the name that will be returned.
QString QtUiServices::SaveFile(QWidget* owner, const QString& initialName, const QString& filter, const QString& defaultExt,
                               const SaveRefusal& refuse) {
    QFileDialog dialog(owner, QString(), QString(), ToQtFilter(filter));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The question about replacing a file comes after the program has accepted the path.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                      QFileDialog::DontConfirmOverwrite);
    // The default extension follows the file type chosen, when that type has one extension.
    QString suffix = defaultExt;
    if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    // `suffix` is captured by reference because the loop below completes names with the same
    // variable.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString&) {
        // The signal carries the type's label only; the dialog knows its whole filter.
        const QString ext = FilterExtension(dialog.selectedNameFilter());
        // A caller that gave no default extension never gets one from the type, and choosing a
        // type such as "All (*)" keeps the previous extension.
        if (suffix.isEmpty() || ext.isEmpty()) return;
        suffix = ext;
        dialog.setDefaultSuffix(suffix);
    });
    if (!initialName.isEmpty()) dialog.selectFile(initialName);
    // One dialog object serves every round, so the chosen file type and its suffix survive a
    // declined replacement.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        const QString path = WithDefaultExt(dialog.selectedFiles().first(), suffix);
        if (refuse && refuse(path)) return {};
        if (!QFileInfo::exists(path)) return path;
        const QString question = QFileInfo(path).fileName() + QStringLiteral(" already exists.\nDo you want to replace it?");
        // No is the default button, so pressing Enter does not agree to the replacement.
        if (QMessageBox::warning(&dialog, AppTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
            QMessageBox::Yes)
            return path;
        // No: the user chooses again, as in the dialog's own question.
        dialog.selectFile(path);
    }
}

QString QtUiServices::BrowseFolder(QWidget* owner, const QString& title) {
    QString folder = QFileDialog::getExistingDirectory(owner, title, QString(),
                                                       QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty()) return {};
    // The slash lets callers append a file name directly; a root folder already ends in one and is
    // not doubled.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void QtUiServices::Message(QWidget* owner, const QString& text, MsgIcon icon, const QString& title) {
    QMessageBox box(ToQtIcon(icon), title, text, QMessageBox::Ok, owner);
    // A short text ("Saved!") would leave the box too narrow to show its title.
    FitTitle(box);
    box.exec();
}

bool QtUiServices::Question(QWidget* owner, const QString& text, const QString& title) {
    return QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Cancel is the default button, and any result other than Yes or No also maps to it.
Answer QtUiServices::YesNoCancel(QWidget* owner, const QString& text, const QString& title) {
    switch (QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Cancel)) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
    }
}

std::optional<QString> QtUiServices::InputBox(QWidget* owner, const QString& prompt, const QString& title,
                                              const QString& initial) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, initial, &ok);
    // Cancelling gives nullopt, while accepting an empty line gives an empty string, so callers
    // can tell the two apart.
    if (!ok) return std::nullopt;
    return text;
}

}  // namespace vantrel
