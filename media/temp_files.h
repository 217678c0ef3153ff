// The temporary files the media handlers inflate their containers into, in the private
// temporary folder and named after the container's tag and position.
#pragma once

#include <cstdint>
#include <string>

#include "workbench/platform/bytes.h"

namespace vantrel {

// The private temporary folder, the prefix ("AFS10300", "AFS10700", …), the decimal position
// and "_TMP". Empty when there is no usable temporary folder.
std::string MediaTempPath(const char* prefix, std::int64_t position);

// Creates or overwrites the file with exactly these bytes. False when it cannot be created or
// written whole; a file that was created but came out short is removed again.
bool WriteWholeFile(const std::string& sFile, ByteView content);

}  // namespace vantrel
