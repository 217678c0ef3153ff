#include "testkit/host_system.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/child_process.h"
#include "platform/windows/win32.h"
#include "testkit/temp_folder.h"

namespace vantrel::testkit {

namespace {

// wine's own calls between its drive letters and the Linux file system; absent on Windows.
using UnixNameOf = char*(CDECL*)(LPCWSTR);
using DosNameOf = WCHAR*(CDECL*)(LPCSTR);

template <typename Call>
Call WineCall(const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::wstring Backslashed(const std::string& path) {
    std::wstring wide = win32::Wide(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

}  // namespace

std::string HostProgram(const std::string& name) {
    const auto dosName = WineCall<DosNameOf>("wine_get_dos_file_name");
    if (!dosName) return {};
    for (const char* folder : {"/usr/local/bin/", "/usr/bin/", "/bin/"}) {
        WCHAR* dos = dosName((folder + name).c_str());
        if (!dos) continue;
        const DWORD attributes = GetFileAttributesW(dos);
        std::string path = win32::Utf8(dos);
        HeapFree(GetProcessHeap(), 0, dos);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            std::replace(path.begin(), path.end(), '\\', '/');
            return path;
        }
    }
    return {};
}

std::string HostPath(const std::string& path) {
    const auto unixName = WineCall<UnixNameOf>("wine_get_unix_file_name");
    if (!unixName) return {};
    char* name = unixName(Backslashed(path).c_str());
    if (!name) return {};
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// wine starts a Linux program detached, with its standard output and error where wine's own go
// and without its exit status. So it is started through the shell, which sends its outputs and
// then its exit status to files, the status last under its final name; that name is waited for.
bool RunHostProgram(std::vector<std::string> args, std::string* output) {
    const std::string shell = HostProgram("sh"), program = HostProgram(args.at(0));
    if (shell.empty() || program.empty()) return false;
    const TempDir dir;
    args[0] = HostPath(program);
    const std::vector<std::string> lead = {
        "-c", "out=$1 err=$2 status=$3; shift 3; \"$@\" >\"$out\" 2>\"$err\"; echo $? >\"$status.part\"; mv \"$status.part\" \"$status\"",
        "sh", HostPath(dir.File("out")), HostPath(dir.File("err")), HostPath(dir.File("status"))};
    args.insert(args.begin(), lead.begin(), lead.end());
    ChildProcess child;
    if (!child.Start(shell, args)) return false;
    child.Wait();
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (GetFileAttributesW(Backslashed(dir.File("status")).c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ReadText(dir.File("status")) != "0\n") {
        std::fprintf(stderr, "%s failed: %s\n", program.c_str(), ReadText(dir.File("err")).c_str());
        return false;
    }
    if (output) *output = ReadText(dir.File("out"));
    return true;
}

bool MakeSymlink(const std::string& target, const std::string& link) {
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    const DWORD kind = GetFileAttributesW(Backslashed(target).c_str());
    const DWORD folder = kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    return CreateSymbolicLinkW(Backslashed(link).c_str(), Backslashed(target).c_str(), kUnprivileged | folder) && IsSymlink(link);
}

bool MakeFifo(const std::string&) { return false; }

bool IsSymlink(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Backslashed(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

int OpenToAppend(const std::string& path) {
    return _wopen(win32::SystemPath(path).c_str(), _O_WRONLY | _O_APPEND | _O_BINARY | _O_NOINHERIT);
}

void CloseDescriptor(int fd) { _close(fd); }

}  // namespace vantrel::testkit
