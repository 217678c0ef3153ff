// Comparing and searching names without regard to ASCII case, as the game's file systems and the
// user's file systems treat them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

// Compares two texts ignoring ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
// The text with ASCII capitals made small: a key under which names equal ignoring case meet.
std::string FoldCase(std::string text);
// Position of the last occurrence of `part` in `text` ignoring ASCII case; npos when none.
std::size_t FindLastNoCase(std::string_view text, std::string_view part);

}  // namespace vantrel
