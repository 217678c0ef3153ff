// AFSVantrel: starts by creating and showing its main window; ends when it closes.
#include <QApplication>

#include "app/window_factories.h"
#include "uikit/guarded_application.h"
#include "uikit/window_place.h"
#include "version.h"
#include "workbench/gui/frm_afsvantrel.h"

int main(int argc, char** argv) {
    vantrel::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(vantrel::version::kProductName));
    QApplication::setOrganizationName(QString::fromLatin1(vantrel::version::kCompanyName));
    return vantrel::RunGuarded([] {
        vantrel::frmAFSVantrel window(vantrel::ProgramWindows());
        // An archive named on the command line is opened as soon as the window is on the
        // screen, so that what the opening says (an unfinished change undone, a file that is
        // no archive) opens over the window.
        const QStringList args = QApplication::arguments();
        if (args.size() > 1) vantrel::RunOnceShown(&window, [&window, path = args[1]] { window.OpenArchiveFile(path); });
        window.show();
        return QApplication::exec();
    });
}
