// Text in the game's files: 8-bit bytes in the system's ANSI code page.
//
// The program's own text is UTF-8. The code page is Windows-1252 unless the environment
// variable AFSVANTREL_CODEPAGE names another iconv encoding (for example CP932 for the
// Japanese edition). Windows-1252 goes through a table of our own that maps all 256 bytes both
// ways: the five bytes it leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control
// characters of the same number, as the system's code page has them, so a name read and written
// back never changes a byte. Through another code page, bytes it cannot map read as U+FFFD.
// Characters the code page cannot hold are written as '?' by TextToAnsi; TextToAnsiExact says
// which they are instead.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

namespace vantrel {

// The name of the code page in use ("WINDOWS-1252", or AFSVANTREL_CODEPAGE as given).
std::string AnsiCodePage();

std::string AnsiToText(ByteView bytes);
Bytes TextToAnsi(std::string_view text);

// The text in the code page, character for character. False when the code page lacks some of
// them: `missing` (when given) then lists each such character once, in the order they first
// appear; a byte that does not begin or continue a UTF-8 character counts as one of them.
// `out` holds the bytes of the characters that could be converted.
bool TextToAnsiExact(std::string_view text, Bytes& out, std::vector<std::string>* missing = nullptr);

// Why the text cannot be stored as given in the field called sField, which holds nFieldBytes
// bytes of text: one sentence without a full stop, beginning with the field's name and saying
// how many bytes it holds; empty when the text can be stored. Refused: characters the code page
// lacks, a NUL (the text would end there), control characters when bNoControls is set, and
// text longer than the field (the message names what does not fit).
std::string FixedTextProblem(std::string_view sField, std::string_view text, std::int64_t nFieldBytes, bool bNoControls = false);

// The text for a message, in double quotes: control characters, a NUL and bytes that are not
// UTF-8 shown as \xHH, so that nothing in it reaches the terminal raw.
std::string QuotedForMessage(std::string_view text);
// The same without the quotes.
std::string EscapedForMessage(std::string_view text);

// The text before its first NUL character; the whole text when it has none.
std::string TrimAtNull(std::string_view text);

// UTF-8, one character at a time: the character at `pos` and the number of bytes it takes; a
// byte that does not start a well-formed UTF-8 sequence (a stray continuation byte, a cut or
// overlong sequence, a surrogate, beyond U+10FFFF) comes back as kNotUtf8, one byte long.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;
char32_t NextCodePoint(std::string_view text, std::size_t pos, std::size_t& length);
void AppendUtf8(std::string& out, char32_t c);

// Number of bytes the text takes in the code page (2 per double-byte character).
std::int64_t AnsiByteLength(std::string_view text);

// The `width` bytes at `offset` (clipped to the buffer), converted and cut before the first
// NUL; empty when width is 0 or less.
std::string ReadFixedString(ByteView buffer, std::int64_t offset, std::int64_t width);

// Writes the text's ANSI bytes to the start of `buffer`: at most `count` bytes, never more than
// the text has and never past the buffer; bytes after them are left as they were. Returns the
// number of bytes written.
std::int64_t CopyStringToBytes(std::span<std::uint8_t> buffer, std::string_view text, std::int64_t count);

}  // namespace vantrel
