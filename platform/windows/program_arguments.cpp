#include "platform/program_arguments.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "platform/windows/win32.h"

#include <shellapi.h>

namespace vantrel {

ProgramArguments::ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide != nullptr && count == argc) {
        for (int k = 0; k < count; ++k) m_texts.push_back(win32::Utf8(wide[k]));
        for (auto& text : m_texts) m_pointers.push_back(text.data());
    } else {
        m_pointers.assign(argv, argv + argc);
    }
    if (wide != nullptr) ::LocalFree(wide);
    m_pointers.push_back(nullptr);
    // What the programs print is the same bytes on both systems: UTF-8 text, lines ending in
    // "\n" alone (scripts compare it), shown as UTF-8 by a console.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace vantrel
