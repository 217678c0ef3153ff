/*
 * Converts text between UTF-8 and the game's 8-bit code page, and cuts or copies it for
 * fixed-width fields. Pure ASCII is passed through without conversion; other text goes through one
 * iconv descriptor per direction and thread. When iconv does not know the code page, the bytes are
 * likewise passed through unchanged. The field helpers build on these two conversions and count
 * their widths in code page bytes, not characters.
 */
#include "platform/ansi_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iconv.h>

namespace vantrel {

namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1 cast to its handle type, not as a null pointer.
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`; an input sequence that cannot be converted is skipped (`skip` bytes) and
    // `replacement` is emitted instead.
    std::string Run(const char* in, std::size_t inLen, std::size_t skip, std::string_view replacement) {
        std::string out;
        // The descriptor is reused between calls, so it is put back to its initial state before
        // new input.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buf[1024];
        while (inLen > 0) {
            char* outPtr = buf;
            std::size_t outLeft = sizeof buf;
            auto* inPtr = const_cast<char*>(in);
            const std::size_t r = iconv(m_cd, &inPtr, &inLen, &outPtr, &outLeft);
            out.append(buf, static_cast<std::size_t>(outPtr - buf));
            in = inPtr;
            if (r == static_cast<std::size_t>(-1)) {
                // The output buffer is full but the input is fine. iconv has already advanced the
                // input pointer and the remaining count, so the loop goes on with an empty buffer.
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL: replace the offending sequence and go on.
                out.append(replacement);
                // A sequence cut off at the end may be shorter than skip; the limit keeps inLen
                // from wrapping below zero.
                const std::size_t n = std::min(skip, inLen);
                in += n;
                inLen -= n;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// The lead byte alone tells the length: 0xE3 & 0xF0 is 0xE0, so 3 bytes. A stray continuation or
// invalid byte counts as 1, which keeps the caller's loop moving forward.
std::size_t Utf8SequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

Converter& Decoder() {
    // The code page is read once per thread, when the descriptor is first needed. A later change
    // of the environment variable does not reach a descriptor already open.
    thread_local Converter c("UTF-8", AnsiCodePage().c_str());
    return c;
}

Converter& Encoder() {
    thread_local Converter c(AnsiCodePage().c_str(), "UTF-8");
    return c;
}

}  // namespace

std::string AnsiCodePage() {
    const char* env = std::getenv("AFSVANTREL_CODEPAGE");
    if (env != nullptr && *env != '\0') return env;
    return "WINDOWS-1252";
}

std::string AnsiToText(ByteView bytes) {
    if (bytes.empty()) return {};
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
    if (ascii || !Decoder().Valid())
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Skipping a single byte at a time means that each byte which cannot be decoded gets its own
    // U+FFFD, here written as its three UTF-8 bytes.
    return Decoder().Run(reinterpret_cast<const char*>(bytes.data()), bytes.size(), 1, "\xEF\xBF\xBD");
}

Bytes TextToAnsi(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string out;
    if (ascii || !Encoder().Valid()) {
        out.assign(text);
    } else {
        // Characters go one at a time, so that one the code page lacks is replaced by '?'
        // whole (all the bytes of its UTF-8 sequence) and the rest still converts.
        for (std::size_t pos = 0; pos < text.size();) {
            // A sequence cut off by the end of the text is limited to the bytes left.
            const std::size_t len = std::min(text.size() - pos, Utf8SequenceLength(static_cast<unsigned char>(text[pos])));
            // With skip equal to the character's length, a 3-byte character the code page lacks
            // gives one '?', not three.
            out += Encoder().Run(text.data() + pos, len, len, "?");
            pos += len;
        }
    }
    return Bytes(out.begin(), out.end());
}

std::string TrimAtNull(std::string_view text) {
    const auto p = text.find('\0');
    return std::string(p == std::string_view::npos ? text : text.substr(0, p));
}

std::int64_t AnsiByteLength(std::string_view text) { return static_cast<std::int64_t>(TextToAnsi(text).size()); }

std::string ReadFixedString(ByteView buffer, std::int64_t offset, std::int64_t width) {
    if (width <= 0 || offset < 0 || static_cast<std::uint64_t>(offset) >= buffer.size()) return {};
    const auto avail = buffer.size() - static_cast<std::size_t>(offset);
    // The width is limited to what the buffer holds: offset 90 and width 32 in a 100-byte buffer
    // give 10 bytes.
    auto field = buffer.subspan(static_cast<std::size_t>(offset), std::min<std::size_t>(avail, static_cast<std::size_t>(width)));
    // The zero is looked for in the raw bytes, so leftovers behind it are not decoded.
    const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    return AnsiToText(field.first(static_cast<std::size_t>(nul - field.begin())));
}

std::int64_t CopyStringToBytes(std::span<std::uint8_t> buffer, std::string_view text, std::int64_t count) {
    if (count <= 0) return 0;
    const Bytes ansi = TextToAnsi(text);
    const auto n = std::min({static_cast<std::size_t>(count), ansi.size(), buffer.size()});
    std::copy_n(ansi.begin(), n, buffer.begin());
    return static_cast<std::int64_t>(n);
}

}  // namespace vantrel
