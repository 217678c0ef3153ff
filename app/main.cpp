// AFSVantrel: starts by creating and showing its main window; ends when it closes.
#include <QApplication>

#include "app/window_factories.h"
#include "uikit/guarded_application.h"
#include "version.h"
#include "workbench/gui/frm_afsvantrel.h"

int main(int argc, char** argv) {
    vantrel::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(vantrel::version::kProductName));
    QApplication::setOrganizationName(QString::fromLatin1(vantrel::version::kCompanyName));
    return vantrel::RunGuarded([] {
        vantrel::frmAFSVantrel window(vantrel::ProgramWindows());
        window.show();
        // An archive named on the command line is opened at once.
        const QStringList args = QApplication::arguments();
        if (args.size() > 1) window.OpenArchiveFile(args[1]);
        return QApplication::exec();
    });
}
