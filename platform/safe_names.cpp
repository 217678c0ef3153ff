/*
 * Replaces risky characters first, then double dots, and uses the index only when no usable name
 * is left.
 */
#include "platform/safe_names.h"

#include <cstdio>

namespace vantrel {

std::string SafeFileName(const std::string& name, std::int32_t nIndex) {
    std::string safe = name;
    for (char& c : safe)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // Pairs are taken from the left, so "..." becomes "__." and single dots stay.
    for (std::size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..", at)) safe.replace(at, 2, "__");
    if (safe.empty() || safe == ".") {
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "SUBFILE_%04d", static_cast<int>(nIndex));
        safe = fallback;
    }
    return safe;
}

}  // namespace vantrel
