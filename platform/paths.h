// Paths as text (always with "/" between the parts) and the program's own folder.
#pragma once

#include <string>

namespace vantrel {

// The folder of the running program, ending in "/".
std::string GetAppFolder();

// Appends "/" when the folder does not end in one.
std::string WithSlash(std::string folder);

// The folder part of a path, ending in "/" (empty for a bare name), and the name after it.
std::string FolderPart(const std::string& path);
std::string NamePart(const std::string& path);

}  // namespace vantrel
