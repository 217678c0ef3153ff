/*
 * Converts between UTF-8 text and the bytes of one code page, named by an environment variable or
 * else Windows-1252, and reads, checks and writes fixed-width fields of such bytes. Windows-1252
 * goes through a table here, other code pages through a CodePageConverter that each thread makes
 * for itself. Encoding walks the text with NextCodePoint, which also drives the escaping for
 * messages, so both split malformed text alike. The field functions build on these conversions and
 * measure in code page bytes, not in UTF-8 bytes.
 */
#include "platform/ansi_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/code_page_converter.h"

namespace vantrel {

namespace {

// Windows-1252, bytes 0x80 .. 0x9F; every other byte stands for the code point of its own
// number. The five bytes the code page leaves unassigned keep their own number as well (the
// control characters U+0081, U+008D, U+008F, U+0090, U+009D), so every byte has a character
// and every one of these characters its byte.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t Windows1252ToCodePoint(std::uint8_t b) { return b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b; }

// The byte of a code point, or -1 when Windows-1252 has none.
int CodePointToWindows1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    const auto it = std::find(kWindows1252High.begin(), kWindows1252High.end(), c);
    return it == kWindows1252High.end() ? -1 : static_cast<int>(0x80 + (it - kWindows1252High.begin()));
}

}  // namespace

// U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29. The code point is not
// checked, so surrogates and values above U+10FFFF are the caller's to keep out.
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

// `pos` must lie inside the text. For malformed input `length` stays 1, so a caller that steps by
// it moves on one byte and tries again there.
char32_t NextCodePoint(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t n = 0;
    // `least` is the smallest code point that needs a sequence of this length. It refuses overlong
    // forms: C0 80 decodes to 0, which is below 0x80.
    char32_t c = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) n = 2, c = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) n = 3, c = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) n = 4, c = lead & 0x07, least = 0x10000;
    else return kNotUtf8;
    if (text.size() - pos < n) return kNotUtf8;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + k]);
        if ((b & 0xC0) != 0x80) return kNotUtf8;
        c = (c << 6) | (b & 0x3F);
    }
    // Surrogates and values past U+10FFFF are no characters, even when their bytes are well
    // formed.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kNotUtf8;
    length = n;
    return c;
}

namespace {

// Case, "-" and "_" do not count, so "windows-1252" and "cp_1252" both choose the table. The name
// is taken by value because it is edited in place.
bool NamesWindows1252(std::string name) {
    std::erase_if(name, [](char c) { return c == '-' || c == '_'; });
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "WINDOWS1252" || name == "CP1252";
}

// Whether this thread converts through the Windows-1252 table; like the converters,
// decided on the thread's first conversion.
bool UsesTable() {
    thread_local const bool table = NamesWindows1252(AnsiCodePage());
    return table;
}

CodePageConverter& Decoder() {
    thread_local CodePageConverter c("UTF-8", AnsiCodePage().c_str());
    return c;
}

CodePageConverter& Encoder() {
    thread_local CodePageConverter c(AnsiCodePage().c_str(), "UTF-8");
    return c;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, unsigned char b) {
    out += "\\x";
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

}  // namespace

std::string AnsiCodePage() {
    // A variable that is set but empty counts as not set.
    const char* env = std::getenv("AFSVANTREL_CODEPAGE");
    if (env != nullptr && *env != '\0') return env;
    return "WINDOWS-1252";
}

std::string AnsiToText(ByteView bytes) {
    if (bytes.empty()) return {};
    // Pure ASCII is copied without a conversion, on the footing that the code page agrees with
    // ASCII below 0x80.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
    if (ascii) return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    if (UsesTable()) {
        for (const std::uint8_t b : bytes) AppendUtf8(out, Windows1252ToCodePoint(b));
    } else if (!Decoder().Valid()) {
        // With no working converter the bytes pass through unchanged, so the result need not be
        // valid UTF-8.
        out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else {
        // The three bytes are U+FFFD, the replacement character, in UTF-8.
        Decoder().Run(reinterpret_cast<const char*>(bytes.data()), bytes.size(), 1, "\xEF\xBF\xBD", out);
    }
    return out;
}

namespace {

// The text in the code page; each character it lacks is listed in `missing` (when given, once
// each) and written as '?' when `bMarkMissing` is set, else left out. False when one was missing.
bool Encode(std::string_view text, Bytes& out, std::vector<std::string>* missing, bool bMarkMissing) {
    out.clear();
    // Without a converter the UTF-8 bytes themselves are the result and nothing is reported
    // missing, the counterpart of AnsiToText's fallback.
    if (IsAscii(text) || (!UsesTable() && !Encoder().Valid())) {
        out.assign(text.begin(), text.end());
        return true;
    }
    bool whole = true;
    std::string converted;
    // Characters go one at a time, so that one the code page lacks is known whole (all the
    // bytes of its UTF-8 sequence) and the rest still converts.
    for (std::size_t pos = 0, len = 0; pos < text.size(); pos += len) {
        const char32_t c = NextCodePoint(text, pos, len);
        // A malformed byte counts as a missing character of length 1, so it is listed or marked on
        // its own.
        bool fits = c != kNotUtf8;
        if (fits && UsesTable()) {
            const int b = CodePointToWindows1252(c);
            fits = b >= 0;
            if (fits) out.push_back(static_cast<std::uint8_t>(b));
        } else if (fits) {
            converted.clear();
            fits = Encoder().Run(text.data() + pos, len, len, "", converted);
            if (fits) out.insert(out.end(), converted.begin(), converted.end());
        }
        if (fits) continue;
        whole = false;
        if (bMarkMissing) out.push_back('?');
        if (missing == nullptr) continue;
        const std::string ch(text.substr(pos, len));
        if (std::find(missing->begin(), missing->end(), ch) == missing->end()) missing->push_back(ch);
    }
    return whole;
}

}  // namespace

// Even when this returns false, `out` holds the characters that did fit, with the others dropped.
bool TextToAnsiExact(std::string_view text, Bytes& out, std::vector<std::string>* missing) {
    return Encode(text, out, missing, false);
}

Bytes TextToAnsi(std::string_view text) {
    Bytes out;
    Encode(text, out, nullptr, true);
    return out;
}

// An empty result means that the text fits. The order matters: the length is judged once every
// character is known to convert, so no '?' is counted in place of a missing one.
std::string FixedTextProblem(std::string_view sField, std::string_view text, std::int64_t nFieldBytes, bool bNoControls) {
    const std::string holds = std::string(sField) + " holds " + std::to_string(nFieldBytes) + " bytes";
    if (text.find('\0') != std::string_view::npos) return holds + " and ends at a NUL: " + QuotedForMessage(text);
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    if (bNoControls && std::any_of(text.begin(), text.end(), control))
        return std::string(sField) + " cannot hold control characters: " + QuotedForMessage(text);
    Bytes bytes;
    std::vector<std::string> missing;
    if (!TextToAnsiExact(text, bytes, &missing)) {
        std::string list;
        for (const std::string& ch : missing) list += (list.empty() ? "" : " ") + QuotedForMessage(ch);
        return holds + " of the code page " + AnsiCodePage() + ", which has no " + list + ": " + QuotedForMessage(text);
    }
    // A text that fills the field exactly passes; no byte is kept for a closing NUL.
    if (static_cast<std::int64_t>(bytes.size()) <= nFieldBytes) return {};
    // The characters past the field: from the first whose bytes do not all lie within it.
    std::size_t pos = 0;
    // For a field of 4 bytes and "José!" in Windows-1252, `used` reaches 4 after the "é" and 5 at
    // the "!", so `pos` stays at byte 5 of the UTF-8 text and "!" is reported.
    for (std::int64_t used = 0; pos < text.size();) {
        std::size_t n = 0;
        NextCodePoint(text, pos, n);
        used += AnsiByteLength(text.substr(pos, n));
        if (used > nFieldBytes) break;
        pos += n;
    }
    return holds + ": " + QuotedForMessage(text) + " takes " + std::to_string(bytes.size()) + ", " + QuotedForMessage(text.substr(pos)) +
           " does not fit";
}

std::string QuotedForMessage(std::string_view text) { return "\"" + EscapedForMessage(text) + "\""; }

std::string EscapedForMessage(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0, len = 0; pos < text.size(); pos += len) {
        const char32_t c = NextCodePoint(text, pos, len);
        // U+0080 to U+009F are control characters too. U+0085 is C2 85 in UTF-8 and is shown as
        // \xC2\x85, while a malformed byte gives a single \x group.
        if (c == kNotUtf8 || c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            for (std::size_t k = 0; k < len; ++k) AppendHexByte(out, static_cast<unsigned char>(text[pos + k]));
        } else {
            out.append(text.substr(pos, len));
        }
    }
    return out;
}

std::string TrimAtNull(std::string_view text) {
    const auto p = text.find('\0');
    return std::string(p == std::string_view::npos ? text : text.substr(0, p));
}

// A character that the code page lacks counts as one byte, the '?' that TextToAnsi writes for it.
std::int64_t AnsiByteLength(std::string_view text) { return static_cast<std::int64_t>(TextToAnsi(text).size()); }

std::string ReadFixedString(ByteView buffer, std::int64_t offset, std::int64_t width) {
    // The sign is tested before the cast, as a negative offset would turn into a huge unsigned
    // one.
    if (width <= 0 || offset < 0 || static_cast<std::uint64_t>(offset) >= buffer.size()) return {};
    const auto avail = buffer.size() - static_cast<std::size_t>(offset);
    // A field reaching past the end is cut: offset 8 and width 4 in a buffer of 10 leave 2 bytes.
    // Without a NUL all of what remains is the text.
    auto field = buffer.subspan(static_cast<std::size_t>(offset), std::min<std::size_t>(avail, static_cast<std::size_t>(width)));
    const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    return AnsiToText(field.first(static_cast<std::size_t>(nul - field.begin())));
}

// Copies at most `count` bytes and no more than the buffer holds, and returns how many. It adds no
// NUL and leaves the bytes after the text as they were, so a caller that wants them zero must
// clear them itself.
std::int64_t CopyStringToBytes(std::span<std::uint8_t> buffer, std::string_view text, std::int64_t count) {
    if (count <= 0) return 0;
    const Bytes ansi = TextToAnsi(text);
    const auto n = std::min({static_cast<std::size_t>(count), ansi.size(), buffer.size()});
    std::copy_n(ansi.begin(), n, buffer.begin());
    return static_cast<std::int64_t>(n);
}

}  // namespace vantrel
