// Code page conversion through iconv.
#include "platform/code_page_converter.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace vantrel {

namespace {

iconv_t Descriptor(void* state) { return static_cast<iconv_t>(state); }

}  // namespace

CodePageConverter::CodePageConverter(const char* to, const char* from) : m_state(iconv_open(to, from)) {}

CodePageConverter::~CodePageConverter() {
    if (Valid()) iconv_close(Descriptor(m_state));
}

// iconv_open reports failure as −1 cast to its type, not as null.
bool CodePageConverter::Valid() const { return Descriptor(m_state) != reinterpret_cast<iconv_t>(-1); }

// Converts in pieces of up to 1024 output bytes. False means something was replaced. `skip` must
// be at least 1, or a bad sequence would never be passed.
bool CodePageConverter::Run(const char* in, std::size_t inLen, std::size_t skip, std::string_view replacement, std::string& out) {
    const iconv_t cd = Descriptor(m_state);
    bool whole = true;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[1024];
    while (inLen > 0) {
        char* outPtr = buf;
        std::size_t outLeft = sizeof buf;
        auto* inPtr = const_cast<char*>(in);
        const std::size_t r = iconv(cd, &inPtr, &inLen, &outPtr, &outLeft);
        out.append(buf, static_cast<std::size_t>(outPtr - buf));
        in = inPtr;
        if (r == static_cast<std::size_t>(-1)) {
            // The piece is full, not faulty: its bytes are already in `out`, so the loop goes on
            // where the input stopped.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace the offending sequence and go on.
            whole = false;
            out.append(replacement);
            // Limited to what is left: with `skip` 2 and one byte remaining, only 1 is passed
            // over.
            const std::size_t n = std::min(skip, inLen);
            in += n;
            inLen -= n;
            // Drops any shift state the bad sequence left behind.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return whole;
}

}  // namespace vantrel
