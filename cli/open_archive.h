// Opening the archive a command works on, with the messages every command prints the same way.
#pragma once

#include <cstdint>
#include <string>

#include "cli/command.h"

namespace vantrel::cli {

// Opens `file` and its nested archives; prints "Failed to open AFS file." when it cannot.
bool OpenArchiveFile(const std::string& file);

// For "COMMAND ARCHIVE PATH ...": opens args[0] and finds the sub-file args[1] names, printing
// why when either fails.
bool OpenSubFile(const Args& args, std::int32_t& k, std::int32_t& i);

// For "COMMAND ARCHIVE [PATH] DIR": opens args[0] and returns the index of the nested archive at
// PATH (the opened file itself when args holds only ARCHIVE and DIR); -1, after saying why, when
// either fails.
std::int32_t OpenArchiveAt(const Args& args);

}  // namespace vantrel::cli
