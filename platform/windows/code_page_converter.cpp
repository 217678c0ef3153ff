// Code page conversion through the Windows code page calls. Names are taken as iconv takes
// them: "CP932" or "WINDOWS-1251" by number, and the usual names of the code pages users pick.
#include "platform/code_page_converter.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/windows/win32.h"

namespace vantrel {

namespace {

unsigned CodePageNumber(std::string name) {
    std::string key;
    for (const char c : name)
        if (c != '-' && c != '_') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const std::pair<const char*, unsigned> kNames[] = {
        {"UTF8", CP_UTF8}, {"SHIFTJIS", 932}, {"SJIS", 932},     {"EUCJP", 20932},  {"GBK", 936},
        {"GB2312", 936},   {"BIG5", 950},     {"EUCKR", 949},    {"UHC", 949},      {"LATIN1", 28591},
        {"ISO88591", 28591}, {"ISO885915", 28605}, {"KOI8R", 20866}, {"ASCII", 20127}, {"USASCII", 20127},
    };
    for (const auto& [n, cp] : kNames)
        if (key == n) return cp;
    for (const char* prefix : {"WINDOWS", "CP", "IBM"}) {
        const std::string p = prefix;
        if (key.size() > p.size() && key.compare(0, p.size(), p) == 0 &&
            key.find_first_not_of("0123456789", p.size()) == std::string::npos)
            return static_cast<unsigned>(std::strtoul(key.c_str() + p.size(), nullptr, 10));
    }
    return 0;
}

bool NamesUtf8(const char* name) { return CodePageNumber(name) == CP_UTF8; }

}  // namespace

CodePageConverter::CodePageConverter(const char* to, const char* from) : m_state(nullptr) {
    m_toUtf8 = NamesUtf8(to);
    m_codePage = CodePageNumber(m_toUtf8 ? from : to);
    if (m_codePage != 0 && !::IsValidCodePage(m_codePage)) m_codePage = 0;
}

CodePageConverter::~CodePageConverter() = default;

bool CodePageConverter::Valid() const { return m_codePage != 0; }

bool CodePageConverter::Run(const char* in, std::size_t inLen, std::size_t skip, std::string_view replacement, std::string& out) {
    if (inLen == 0) return true;
    if (m_toUtf8) {
        // The whole at once; when a byte does not convert, character by character (a lead byte
        // and its trail together), replacing what does not.
        const auto decode = [&](const char* p, int n, std::wstring& wide) {
            const int w = ::MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, p, n, nullptr, 0);
            if (w <= 0) return false;
            wide.resize(static_cast<std::size_t>(w));
            ::MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, p, n, wide.data(), w);
            return true;
        };
        std::wstring wide;
        if (decode(in, static_cast<int>(inLen), wide)) {
            out += win32::Utf8(wide);
            return true;
        }
        bool whole = true;
        for (std::size_t i = 0; i < inLen;) {
            const std::size_t n = i + 1 < inLen && ::IsDBCSLeadByteEx(m_codePage, static_cast<BYTE>(in[i])) ? 2 : 1;
            if (decode(in + i, static_cast<int>(n), wide)) {
                out += win32::Utf8(wide);
                i += n;
            } else {
                whole = false;
                out.append(replacement);
                i += std::max<std::size_t>(skip, 1);
            }
        }
        return whole;
    }
    // UTF-8 into the code page: refused (and replaced) when the code page lacks a character,
    // never turned into a look-alike.
    const std::wstring wide = win32::Wide(std::string_view(in, inLen));
    BOOL usedDefault = FALSE;
    const bool askDefault = m_codePage != CP_UTF8 && m_codePage != 65000;
    const DWORD flags = askDefault ? WC_NO_BEST_FIT_CHARS : 0;
    const int n = ::WideCharToMultiByte(m_codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                        askDefault ? &usedDefault : nullptr);
    if (n <= 0 || usedDefault) {
        out.append(replacement);
        return false;
    }
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(m_codePage, flags, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, nullptr, nullptr);
    out += bytes;
    return true;
}

}  // namespace vantrel
