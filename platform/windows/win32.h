// What the Windows sides of the platform helpers share: paths turned from the UTF-8 used
// everywhere inside into the UTF-16 the system calls take (absolute and with the long-path
// prefix where a path would pass the old limit), the system's error codes told as the same
// errno values the POSIX side records (so a failure reads the same on both systems), and the
// handle behind a C runtime descriptor.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace vantrel::win32 {

// UTF-8 to UTF-16 and back; bytes that are not UTF-8 become U+FFFD.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The path as the file calls take it: "/" as "\", and once it is long (or holds parts the
// system would otherwise cut, such as trailing dots), made absolute with the "\\?\" prefix.
std::wstring SystemPath(const std::string& path);

// The path as the rename through a handle takes it: absolute, with the "\??\" prefix.
std::wstring HandleRenamePath(const std::string& path);
// Renames the file or folder open as `handle` to `to`, replacing what stands there when
// `replace`, the way POSIX systems rename: a target that is open elsewhere (with leave to delete)
// gives up its name, its open handles keep the old file. False with the system's error.
bool RenameByHandle(HANDLE handle, const std::string& to, bool replace);

// The errno value that stands for a Windows error code.
int ErrnoOf(DWORD error);
// Records the thread's last Windows error as the reason LastFileError tells; returns false.
bool Fail();
bool Fail(DWORD error);
// The same for a call on `path`; a folder of the path that is a file reads as ENOTDIR, as on
// POSIX systems (Windows tells only that the path was not found).
bool FailAt(const std::string& path);
bool FailAt(DWORD error, const std::string& path);

// The handle behind a descriptor of the C runtime; INVALID_HANDLE_VALUE when none.
HANDLE HandleOf(int fd);
// A descriptor of the C runtime that owns `handle` (closing it closes the handle); −1 when none
// can be made, the handle then closed.
int DescriptorOf(HANDLE handle);

}  // namespace vantrel::win32
