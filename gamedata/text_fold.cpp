/*
 * Folds UTF-8 text for comparison: one shared loop decodes each character and hands it to an
 * append rule, which either only lowers its case or also replaces accented and joined letters.
 */
#include "gamedata/text_fold.h"

#include <cstdint>

#include "platform/ansi_text.h"

namespace vantrel {

namespace {

char32_t LowerCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    // U+00D7, the multiplication sign, sits among the capitals; adding 0x20 would turn it into the
    // division sign, U+00F7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    switch (c) {
        case 0x152: return 0x153;  // Œ
        case 0x160: return 0x161;  // Š
        case 0x17D: return 0x17E;  // Ž
        case 0x178: return 0xFF;   // Ÿ
        default: return c;
    }
}

// The plain letters of U+00C0 … U+00FF and U+0100 … U+017F, one per character; "1" stands
// for "ae", "2" for "oe", "3" for "ij", "4" for "th", "5" for "ss", "*" for a character kept.
constexpr std::string_view kLatin1Letters = "aaaaaa1ceeeeiiiidnooooo*ouuuuy45aaaaaa1ceeeeiiiidnooooo*ouuuuy4y";
// Indexed by code point less 0x100: Ł (U+0141) reads entry 65, an l.
constexpr std::string_view kLatinExtendedLetters =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii33jjkkkllllllllllnnnnnnnnnoooooo22rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";

void AppendPlain(std::string& out, char32_t c) {
    char letter = 0;
    if (c >= 0xC0 && c <= 0xFF) letter = kLatin1Letters[c - 0xC0];
    else if (c >= 0x100 && c <= 0x17F) letter = kLatinExtendedLetters[c - 0x100];
    switch (letter) {
        // Zero means neither table covers c, which is how ASCII capitals reach LowerCase.
        case 0:
        case '*': AppendUtf8(out, LowerCase(c)); break;
        case '1': out += "ae"; break;
        case '2': out += "oe"; break;
        case '3': out += "ij"; break;
        case '4': out += "th"; break;
        case '5': out += "ss"; break;
        default: out += letter; break;
    }
}

template <class Append>
std::string Fold(std::string_view text, Append append) {
    std::string out;
    // Enough for valid text, as no replacement outgrows its character: Æ takes two bytes, and so
    // does "ae".
    out.reserve(text.size());
    for (std::size_t at = 0, length = 1; at < text.size(); at += length) {
        const char32_t c = NextCodePoint(text, at, length);
        if (c == kNotUtf8) out += text[at];
        else append(out, c);
    }
    return out;
}

}  // namespace

std::string FoldNameCase(std::string_view sText) {
    // Accents stay: É gives é, and Ł, which LowerCase does not list, is unchanged.
    return Fold(sText, [](std::string& out, char32_t c) { AppendUtf8(out, LowerCase(c)); });
}

std::string FoldForSearch(std::string_view sText) { return Fold(sText, AppendPlain); }

}  // namespace vantrel
