// Text in the game's files: 8-bit bytes in the system's ANSI code page.
//
// The program's own text is UTF-8. The code page is Windows-1252 unless the environment
// variable AFSVANTREL_CODEPAGE names another iconv encoding (for example CP932 for the
// Japanese edition). Bytes the code page cannot map read as U+FFFD; characters it cannot hold
// are written as '?'.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace vantrel {

// The iconv name of the code page in use.
std::string AnsiCodePage();

std::string AnsiToText(ByteView bytes);
Bytes TextToAnsi(std::string_view text);

// The text before its first NUL character; the whole text when it has none.
std::string TrimAtNull(std::string_view text);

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
