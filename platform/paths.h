// Paths as text (written with "/" between the parts; Windows reads "\" as one too) and the
// program's own folder.
#pragma once

#include <string>

namespace vantrel {

// The folder of the running program, ending in "/".
std::string GetAppFolder();

// True for a character between a path's parts: "/", and on Windows "\\" too (no name there can
// hold one, and paths typed or shown to the user have them).
bool IsPathSeparator(char c);

// True when the path is not read against the working folder: one from "/" on POSIX systems; on
// Windows one from a drive and its root (C: and a slash or backslash), or from a slash or
// backslash (the current drive's root, a network share).
bool IsAbsolutePath(const std::string& path);

// Appends "/" when the folder does not end in a separator.
std::string WithSlash(std::string folder);

// The folder part of a path, ending in its separator (empty for a bare name), and the name
// after it.
std::string FolderPart(const std::string& path);
std::string NamePart(const std::string& path);

}  // namespace vantrel
