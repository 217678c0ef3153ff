// Mirelant: shows the converter's window and runs until it closes.
#include <QApplication>

#include "converter/gui/conversion.h"
#include "converter/gui/converter_services.h"
#include "converter/gui/frm_conversor.h"
#include "uikit/guarded_application.h"

int main(int argc, char** argv) {
    vantrel::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirelant"));
    const int result = vantrel::RunGuarded([] {
        mirelant::Tfrm_conversor frm_conversor;
        frm_conversor.show();
        return QApplication::exec();
    });
    // A WAV being written when the window closed is finished rather than cut off.
    mirelant::Conversion::WaitForAll();
    // So do the companion programs still at work.
    mirelant::WaitForCompanions();
    return result;
}
