/*
 * Turns a sub-file's name into a single path component: bytes are replaced first, then pairs of
 * dots, and a result that is empty or one dot gives way to a numbered name.
 */
#include "platform/safe_names.h"

#include <cstdio>

namespace vantrel {

std::string SafeFileName(const std::string& name, std::int32_t nIndex) {
    std::string safe;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The control characters U+0080 .. U+009F are two bytes in UTF-8 (0xC2 0x80 .. 0x9F):
        // one "_" for the pair.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0 &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80) {
            safe += '_';
            ++i;
        } else {
            safe += c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F ? '_' : name[i];
        }
    }
    // Runs after the byte pass, so "../a" goes through ".._a" to "___a"; in "..." the third dot
    // stays, giving "__.".
    for (std::size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..", at)) safe.replace(at, 2, "__");
    if (safe.empty() || safe == ".") {
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "SUBFILE_%04d", static_cast<int>(nIndex));
        safe = fallback;
    }
    return safe;
}

}  // namespace vantrel
