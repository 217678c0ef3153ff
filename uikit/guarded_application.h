// The application object of both GUI programs: running out of memory in any event handler (a
// damaged file claiming gigabytes, say) shows the out-of-memory message and ends the program
// with exit code 1, instead of the abort an exception escaping the event loop would cause.
// Whatever was being written is left as every write leaves it when it fails: a file written
// beside its target is discarded as the handler unwinds.
#pragma once

#include <QApplication>
#include <new>

namespace vantrel {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the out-of-memory message (error icon, the application's name as title) and makes
    // every running event loop return, exec() with 1.
    static void ReportOutOfMemory();
};

// Runs a GUI program's `body` (which builds its windows and runs exec()): running out of
// memory there too ends with the message and exit code 1.
template <typename Body>
int RunGuarded(Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        GuardedApplication::ReportOutOfMemory();
        return 1;
    }
}

}  // namespace vantrel
