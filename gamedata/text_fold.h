// Texts compared the way a person reads them. The game's names are in the code page, shown as
// UTF-8: folding works on UTF-8 text, character by character, and leaves every character it
// does not know (and bytes that are not UTF-8) as they are.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// The text in lower case: ASCII, Latin-1 and the further letters of Windows-1252 (Š, Œ, Ž, Ÿ).
// Two texts that differ only in case fold to the same text.
std::string FoldNameCase(std::string_view sText);

// The text in lower case and without accents, as a search matches it: "Émile" and "EMILE"
// both give "emile"; letters that are two in English become two ("Æ" "ae", "ß" "ss", "Œ"
// "oe"). Latin-1 and Latin Extended-A are folded, so that a name typed with "Ł" finds "L".
std::string FoldForSearch(std::string_view sText);

}  // namespace vantrel
