// Paths as text (always with "/" between the parts) and the program's own folder.
#pragma once

#include <string>

namespace vantrel {

// The folder of the running program, ending in "/".
std::string GetAppFolder();

// The path as a C library that takes UTF-8 paths (and turns them into UTF-16 for the system on
// Windows) opens it: on POSIX systems the path itself; on Windows with "\" between the parts
// and, once it is long, absolute with the long-path prefix, which the system's old limit of 260
// characters does not apply to.
std::string LibraryPath(const std::string& path);

// True when the path is not read against the working folder: one from "/" on POSIX systems; on
// Windows one from a drive and its root (C: and a slash or backslash), or from a slash or
// backslash (the current drive's root, a network share).
bool IsAbsolutePath(const std::string& path);

// Appends "/" when the folder does not end in one.
std::string WithSlash(std::string folder);

// The folder part of a path, ending in "/" (empty for a bare name), and the name after it.
std::string FolderPart(const std::string& path);
std::string NamePart(const std::string& path);

}  // namespace vantrel
