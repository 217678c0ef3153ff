// What a test needs of the system it runs on beyond the platform helpers: the machine's own
// programs (the disc image writers and readers of Debian), symbolic links, and whether it is
// Windows, for the few tests whose subject that system has no form of. Under wine the machine's
// programs are Linux ones, which wine starts as it starts its own.
#pragma once

#include <string>
#include <vector>

namespace vantrel::testkit {

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

// The path to start the machine's program `name` by (a Linux program found on the search path;
// under wine, in the Linux system's program folders). Empty when there is none.
std::string HostProgram(const std::string& name);
// `path` as such a program names it (the same path, or under wine the Linux one). Empty when
// it has none.
std::string HostPath(const std::string& path);
// Runs the machine's program `args[0]` (paths among the arguments given as HostPath has them),
// its standard output into `output` when given; its error output is shown when it fails. True
// when it ran and exited with 0.
bool RunHostProgram(std::vector<std::string> args, std::string* output = nullptr);

// Makes a symbolic link at `link` to `target` (a file or a folder). False when this system lets us make
// none: wine takes the call and makes nothing, Windows without the developer mode refuses it.
bool MakeSymlink(const std::string& target, const std::string& link);
// Whether `path` is itself a link (a reparse point on Windows), not what it points to.
bool IsSymlink(const std::string& path);
// Makes a FIFO (a named pipe in the file system) at `path`; false where the system has none
// there (Windows keeps its named pipes apart from the files).
bool MakeFifo(const std::string& path);

// Why a test of links skips where MakeSymlink made none.
inline constexpr const char* kNoSymlinks =
    "no symbolic link can be made here (wine makes none; Windows only in its developer mode)";

// A descriptor (BinaryFile::Adopt takes it) of `path` opened for writing at its end only; -1
// when it cannot be opened.
int OpenToAppend(const std::string& path);
// Closes a descriptor the platform helpers handed out (a side file's, a side folder's).
void CloseDescriptor(int fd);

}  // namespace vantrel::testkit
