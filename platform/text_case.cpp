/*
 * Case-blind handling of names byte by byte, with EqualsNoCase as the base of both the suffix test
 * and the search.
 */
#include "platform/text_case.h"

#include <algorithm>
#include <cctype>

namespace vantrel {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, which bytes above 0x7F
               // give where char is signed, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string FoldCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::size_t FindLastNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return std::string_view::npos;
    // The index is tested before it is decremented, so the unsigned count ends cleanly after
    // position 0; an empty part is found at text.size().
    for (std::size_t i = text.size() - part.size() + 1; i-- > 0;)
        if (EqualsNoCase(text.substr(i, part.size()), part)) return i;
    return std::string_view::npos;
}

}  // namespace vantrel
