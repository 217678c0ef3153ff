// Converting text between UTF-8 and a code page named as the user names it ("CP932",
// "SHIFT_JIS"), through the system's own converter: iconv on POSIX systems, the code page calls
// on Windows. Windows-1252, the game's own, never comes here: a table of ours maps it the same
// on both systems (platform/ansi_text.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

// One direction of conversion, opened once per thread.
class CodePageConverter {
public:
    CodePageConverter(const char* to, const char* from);
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;
    // False when the system knows no such code page.
    bool Valid() const;

    // Converts `in`; an input sequence that cannot be converted is skipped (`skip` bytes) and
    // `replacement` is emitted instead. False when something was replaced.
    bool Run(const char* in, std::size_t inLen, std::size_t skip, std::string_view replacement, std::string& out);

private:
    void* m_state;  // the system's converter
    unsigned m_codePage = 0;
    bool m_toUtf8 = false;
};

}  // namespace vantrel
