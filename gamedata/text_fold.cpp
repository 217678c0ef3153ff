#include "gamedata/text_fold.h"

#include <cstdint>

namespace vantrel {

namespace {

// Decodes the UTF-8 character at `at` (advancing it); a byte that does not begin a whole
// character comes back as itself with `valid` false.
char32_t NextCharacter(std::string_view text, std::size_t& at, bool& valid) {
    const auto b = static_cast<unsigned char>(text[at]);
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    valid = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
        valid = (next & 0xC0) == 0x80;
        c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
        ++at;
        return b;
    }
    at += static_cast<std::size_t>(length);
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t LowerCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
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
constexpr std::string_view kLatinExtendedLetters =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii33jjkkkllllllllllnnnnnnnnnoooooo22rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";

void AppendPlain(std::string& out, char32_t c) {
    char letter = 0;
    if (c >= 0xC0 && c <= 0xFF) letter = kLatin1Letters[c - 0xC0];
    else if (c >= 0x100 && c <= 0x17F) letter = kLatinExtendedLetters[c - 0x100];
    switch (letter) {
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
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        bool valid = true;
        const std::size_t start = at;
        const char32_t c = NextCharacter(text, at, valid);
        if (valid) append(out, c);
        else out += text[start];
    }
    return out;
}

}  // namespace

std::string FoldCase(std::string_view sText) {
    return Fold(sText, [](std::string& out, char32_t c) { AppendUtf8(out, LowerCase(c)); });
}

std::string FoldForSearch(std::string_view sText) { return Fold(sText, AppendPlain); }

}  // namespace vantrel
