/*
 * Turns a list of manifest entries into tab-separated text and reads such text back, working in
 * memory only and keeping no state between calls. The two directions mirror each other: what one
 * writes as an empty field, the other reads as an unset value, or as six zeros for a date. Stored
 * names pass through an escape step in which tabs and line breaks become visible codes, so a name
 * can't split its line. Reading goes line by line and stops at the first bad one, leaving the
 * entries before it in the caller's list.
 */
#include "workbench/pack_manifest.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <sstream>

#include "archive/afs_file.h"
#include "platform/ansi_text.h"

namespace vantrel {

namespace {

constexpr auto kNameBytes = static_cast<std::size_t>(kAfsNameLength);
constexpr const char* kHexDigits = "0123456789ABCDEF";

// Empty fields are kept, since a field's meaning depends on its position: n tabs give n + 1
// fields, and a line ending in a tab ends with an empty one.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    return fields;
}

template <typename T>
bool ParseWhole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    // The end check refuses trailing characters such as "12x"; a number too large for T fails
    // through the error code.
    return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

std::string FormatDate(const std::int16_t (&d)[6]) {
    // All zeros stand for no date, which ParseDate turns back into six zeros.
    if (std::all_of(std::begin(d), std::end(d), [](std::int16_t v) { return v == 0; })) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d[0], d[1], d[2], d[3], d[4], d[5]);
    return text;
}

bool ParseDate(const std::string& text, std::int16_t (&d)[6]) {
    std::fill(std::begin(d), std::end(d), std::int16_t{0});
    if (text.empty()) return true;
    int v[6] = {};
    // %n stores how many characters were read but isn't counted in the result, so six conversions
    // with text left over still fail on the length comparison.
    int used = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%n", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &used) != 6 ||
        static_cast<std::size_t>(used) != text.size())
        return false;
    for (int k = 0; k < 6; ++k) {
        if (v[k] < std::numeric_limits<std::int16_t>::min() || v[k] > std::numeric_limits<std::int16_t>::max()) return false;
        d[k] = static_cast<std::int16_t>(v[k]);
    }
    return true;
}

// A file name of this folder only: no separators, not "." or "..", no control characters.
bool PlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // be refused as control characters.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
}

}  // namespace

std::string EscapeStoredName(ByteView name) {
    // Text when the code page carries the name there and back unchanged, else the bytes
    // above 0x7F escaped one by one.
    std::string text(reinterpret_cast<const char*>(name.data()), name.size());
    bool escapeHigh = false;
    if (std::any_of(name.begin(), name.end(), [](std::uint8_t b) { return b >= 0x80; })) {
        const std::string converted = AnsiToText(name);
        const Bytes back = TextToAnsi(converted);
        // A control character U+0080 .. U+009F (0xC2 0x80 .. 0x9F) would not be seen in the
        // text: such a name keeps its bytes escaped.
        bool control = false;
        for (std::size_t i = 0; i + 1 < converted.size(); ++i)
            control = control || (converted[i] == '\xC2' && static_cast<unsigned char>(converted[i + 1]) < 0xA0);
        if (back == Bytes(name.begin(), name.end()) && !control)
            text = converted;
        else
            escapeHigh = true;
    }
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F || (escapeHigh && c >= 0x80)) {
            out += "\\x";
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

bool UnescapeStoredName(const std::string& text, Bytes& name) {
    name.clear();
    std::string run;  // text between escapes, converted into the code page as one piece
    // Converts the collected text and empties it. It must run before an escaped byte is appended,
    // or the bytes would change order: for "A\x00B" it adds 41, then 00 follows, and the last
    // flush adds 42. Converting whole runs keeps multi-byte characters together.
    const auto flush = [&] {
        if (run.empty()) return true;
        const Bytes bytes = TextToAnsi(run);
        // A character the code page does not have would turn into '?'.
        if (AnsiToText(bytes) != run) return false;
        name.insert(name.end(), bytes.begin(), bytes.end());
        run.clear();
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            run += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            run += '\\';
            ++i;
            continue;
        }
        std::uint8_t byte = 0;
        // An escape needs "x" and two hex digits after the backslash; comparing the end pointer
        // refuses one like "\x4g", where only one digit is read.
        if (i + 3 >= text.size() || text[i + 1] != 'x' ||
            std::from_chars(text.data() + i + 2, text.data() + i + 4, byte, 16).ptr != text.data() + i + 4)
            return false;
        if (!flush()) return false;
        name.push_back(byte);
        i += 3;
    }
    return flush();
}

std::string FormatManifest(const std::vector<ManifestEntry>& entries) {
    std::ostringstream out;
    out << kPackManifestFormat << "\n# index\tfile\tspace\tsize\tdate\tcopy\tname\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ManifestEntry& e = entries[i];
        out << i << '\t' << e.file << (e.folder ? "/" : "") << '\t';
        // Tests whether a value is present, not whether it is zero: a copy word of 0 is written as
        // "0", an unset one as nothing.
        if (e.space) out << *e.space;
        out << '\t';
        if (e.size) out << *e.size;
        out << '\t' << FormatDate(e.date) << '\t';
        if (e.copy) out << *e.copy;
        out << '\t' << EscapeStoredName(e.name) << '\n';
    }
    return out.str();
}

Outcome ParseManifest(const std::string& text, std::vector<ManifestEntry>& entries) {
    entries.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& why) {
        return Outcome::Failure(why).AddPrefix("line " + std::to_string(number) + ": ");
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            if (line != kPackManifestFormat) return fail("not \"" + std::string(kPackManifestFormat) + "\"");
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() != 7) return fail("seven fields separated by tabs expected");
        ManifestEntry e;
        std::size_t index = 0;
        // Compared with the entries read so far, so a gap, repeat or swap fails here; comment and
        // blank lines don't count.
        if (!ParseWhole(f[0], index) || index != entries.size())
            return fail("index " + f[0] + " where " + std::to_string(entries.size()) + " comes next");
        e.file = f[1];
        // Only one slash is taken off before the name check: "sub/" is the folder "sub", while
        // "sub//", "/" and "../" are refused.
        if (!e.file.empty() && e.file.back() == '/') {
            e.folder = true;
            e.file.pop_back();
        }
        if (!PlainFileName(e.file)) return fail("\"" + f[1] + "\" is not a file of this folder");
        std::int64_t number64 = 0;
        if (!f[2].empty()) {
            if (!ParseWhole(f[2], number64) || number64 < 0) return fail("bad space " + f[2]);
            e.space = number64;
        }
        if (!f[3].empty()) {
            if (!ParseWhole(f[3], number64) || number64 < 0) return fail("bad size " + f[3]);
            e.size = number64;
        }
        if (!ParseDate(f[4], e.date)) return fail("bad date " + f[4]);
        if (!f[5].empty()) {
            std::uint32_t copy = 0;
            if (!ParseWhole(f[5], copy)) return fail("bad copy word " + f[5]);
            e.copy = copy;
        }
        if (!UnescapeStoredName(f[6], e.name)) return fail("the name " + f[6] + " cannot be stored in the code page");
        // Measured after unescaping, so "\x00" counts as one byte, not four.
        if (e.name.size() > kNameBytes) return fail("the name " + f[6] + " is longer than 32 bytes");
        entries.push_back(std::move(e));
    }
    // Text without a single line never reaches the format check above; a format line alone is
    // valid and gives no entries.
    if (number == 0) return fail("empty manifest");
    return Outcome::Success();
}

}  // namespace vantrel
