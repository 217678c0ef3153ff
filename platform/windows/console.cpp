#include "platform/console.h"

#include "platform/windows/win32.h"

namespace vantrel {

bool StandardErrorIsTerminal() {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (err == INVALID_HANDLE_VALUE || !::GetConsoleMode(err, &mode)) return false;
    // Consoles that do not take the erase sequence still return to the line's start on "\r";
    // the line is then only cleared by the next, as long or longer.
    ::SetConsoleMode(err, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return true;
}

}  // namespace vantrel
