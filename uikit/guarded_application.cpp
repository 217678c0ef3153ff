#include "uikit/guarded_application.h"

#include <QMessageBox>
#include <cstdio>
#include <new>

#include "platform/out_of_memory.h"

namespace vantrel {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return false;
    }
}

void GuardedApplication::ReportOutOfMemory() {
    // Standard error first: it needs no memory worth speaking of, and a box may not be shown.
    std::fprintf(stderr, "%s\n", kOutOfMemoryText);
    if (QCoreApplication::instance() != nullptr) {
        try {
            QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromLatin1(kOutOfMemoryText));
        } catch (const std::bad_alloc&) {
        }
        QCoreApplication::exit(1);
    }
}

}  // namespace vantrel
