// Starting a program on Windows: CreateProcessW with the program's full path as the program to
// run (the system searches nowhere) and the arguments joined into the command line its C
// runtime splits back (WindowsCommandLine). Its input is the NUL device and each output a pipe
// or NUL; only those three handles are passed on, so no other program started meanwhile keeps a
// pipe open. A console program started from a window program opens no console window.
#include "platform/child_process.h"

#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/windows/win32.h"

namespace vantrel {

std::string CompanionPath(const std::string& name) {
    const std::string folder = GetAppFolder();
    if (folder.empty() || folder == "./" || name.empty() || name.find_first_of("/\\:") != std::string::npos) return {};
    const std::string path = folder + name + ".exe";
    const DWORD attributes = ::GetFileAttributesW(win32::SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
    return path;
}

namespace {

// Handles closed when the start is over, whatever its end.
struct Handles {
    HANDLE list[8] = {};
    int count = 0;
    HANDLE Keep(HANDLE h) { return list[count++] = h; }
    ~Handles() {
        for (int k = 0; k < count; ++k)
            if (list[k] != nullptr && list[k] != INVALID_HANDLE_VALUE) ::CloseHandle(list[k]);
    }
};

HANDLE NullDevice(DWORD access) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

HANDLE Process(std::intptr_t process) { return reinterpret_cast<HANDLE>(process); }

std::string SystemErrorText(DWORD error) { return std::strerror(win32::ErrnoOf(error)); }

}  // namespace

bool ChildProcess::StartSystem(const std::string& path, const std::vector<std::string>& arguments, Output output,
                               Output errors) {
    std::string program = path;
    for (char& c : program)
        if (c == '/') c = '\\';
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::wstring line = win32::Wide(WindowsCommandLine(all));
    if (line.size() >= 32767) {
        m_failure = std::strerror(E2BIG);
        return false;
    }

    Handles passed;  // the child's ends, closed here once it has them
    DWORD error = ERROR_SUCCESS;
    const auto failed = [&] {
        if (error == ERROR_SUCCESS) error = ::GetLastError() != ERROR_SUCCESS ? ::GetLastError() : ERROR_INVALID_HANDLE;
    };
    const auto nul = [&](DWORD access) {
        const HANDLE h = passed.Keep(NullDevice(access));
        if (h == INVALID_HANDLE_VALUE) failed();
        return h;
    };
    HANDLE readEnds[2] = {nullptr, nullptr};
    HANDLE standard[3] = {nul(GENERIC_READ), nullptr, nullptr};
    const Output wanted[2] = {output, errors};
    for (int k = 0; k < 2 && error == ERROR_SUCCESS; ++k) {
        HANDLE read = nullptr, write = nullptr;
        if (!wanted[k].capture) {
            standard[k + 1] = nul(GENERIC_WRITE);
        } else if (!::CreatePipe(&read, &write, nullptr, 0) || !::SetHandleInformation(write, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
            failed();
            if (read != nullptr) ::CloseHandle(read);
            if (write != nullptr) ::CloseHandle(write);
        } else {
            readEnds[k] = read;
            standard[k + 1] = passed.Keep(write);
        }
    }

    // Only the three handles are inherited.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    bool listMade = false;
    if (error == ERROR_SUCCESS) {
        listMade = ::InitializeProcThreadAttributeList(list, 1, 0, &size) != 0;
        if (!listMade || !::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, standard, sizeof standard, nullptr, nullptr))
            error = ::GetLastError();
    }
    PROCESS_INFORMATION info{};
    if (error == ERROR_SUCCESS) {
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = standard[0];
        startup.StartupInfo.hStdOutput = standard[1];
        startup.StartupInfo.hStdError = standard[2];
        startup.lpAttributeList = list;
        if (!::CreateProcessW(win32::SystemPath(path).c_str(), line.data(), nullptr, nullptr, TRUE,
                              CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                              &info))
            error = ::GetLastError();
    }
    if (listMade) ::DeleteProcThreadAttributeList(list);
    if (error != ERROR_SUCCESS) {
        for (HANDLE h : readEnds)
            if (h != nullptr) ::CloseHandle(h);
        m_failure = SystemErrorText(error);
        return false;
    }
    ::CloseHandle(info.hThread);
    m_process = reinterpret_cast<std::intptr_t>(info.hProcess);

    Capture* captures[2] = {&m_output, &m_errors};
    for (int k = 0; k < 2; ++k) {
        if (readEnds[k] == nullptr) continue;
        Capture& capture = *captures[k];
        capture.open = true;
        capture.reader = std::thread([&capture, pipe = readEnds[k]] {
            char buffer[16384];
            DWORD got = 0;
            while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) capture.Append(buffer, got);
            ::CloseHandle(pipe);
            capture.open = false;
        });
    }
    return true;
}

bool ChildProcess::Reap(bool wait) {
    if (::WaitForSingleObject(Process(m_process), wait ? INFINITE : 0) != WAIT_OBJECT_0) return false;
    m_reaped = true;
    DWORD code = 0;
    if (!::GetExitCodeProcess(Process(m_process), &code)) {
        m_crashed = true;
        return true;
    }
    m_exitCode = static_cast<int>(code);
    // A process ended by an exception carries its status code, whose top bits mark an error.
    m_crashed = (code & 0xC0000000u) == 0xC0000000u;
    return true;
}

void ChildProcess::Kill() { ::TerminateProcess(Process(m_process), 1); }

void ChildProcess::ReleaseSystem() {
    if (m_process != 0) ::CloseHandle(Process(m_process));
    m_process = 0;
}

}  // namespace vantrel
