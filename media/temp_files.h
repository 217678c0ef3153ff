// The temporary files the media handlers inflate their containers into, in the private
// temporary folder and named after the container's tag and position (written with
// WriteWholeFile of whole_file.h).
#pragma once

#include <cstdint>
#include <string>


namespace vantrel {

// The private temporary folder, the prefix ("AFS10300", "AFS10700", …), the decimal position
// and "_TMP". Empty when there is no usable temporary folder.
std::string MediaTempPath(const char* prefix, std::int64_t position);

}  // namespace vantrel
