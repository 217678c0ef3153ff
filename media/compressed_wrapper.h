// The compressed wrapper: a 32-byte little-endian header (tag, compressed length, decompressed
// length, 20 zero bytes) followed by a zlib stream. Sound and picture containers, the SPF and
// CES tools and the ZLib tool read and write it through these functions, which keep no state.
//
// Results: a positive length on success; zlib's own codes pass through on failure
// (kZDataError -3, kZMemError -4, kZBufError -5).
#pragma once

#include <cstdint>
#include <string>

#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

namespace wrapper {
inline constexpr std::int64_t kHeaderSize = 32;
inline constexpr std::int64_t kTag = 0;
inline constexpr std::int64_t kCompressedLength = 4;
inline constexpr std::int64_t kDecompressedLength = 8;

// Tags of the game's wrappers (the readers do not look at the tag).
inline constexpr std::uint32_t kTagAdxSound = 0x10700;
inline constexpr std::uint32_t kTagCesSound = 0x10C00;
inline constexpr std::uint32_t kTagPictures = 0x10600;

// zlib's result codes, as the wrapper functions pass them on.
inline constexpr std::int32_t kZDataError = -3;
inline constexpr std::int32_t kZMemError = -4;
inline constexpr std::int32_t kZBufError = -5;

// No zlib stream inflates to more than about 1032 times its length; a header that claims more
// than this bound is damaged, and honouring it would allocate out of all proportion to the file.
constexpr std::int64_t MaxInflatedLength(std::int64_t compressedLength) {
    return compressedLength * 1032 + 1024;
}
}  // namespace wrapper

// Inflates the wrapper that starts at `wrapper`'s first byte into `output` (replaced). Returns
// the decompressed length from the header (> 0); kZDataError when a length field is 0 or less
// or the stream the header describes is not all inside the buffer; kZMemError when the claimed
// length cannot be honoured; otherwise zlib's code. `output` is left as it was on failure.
std::int32_t InflateWrapperBuffer(ByteView wrapper, Bytes& output);

// As InflateWrapperBuffer for a file that is a wrapper from its first byte; also kZDataError
// when the file cannot be opened or read.
std::int32_t InflateWrapperFile(const std::string& sFile, Bytes& output);

// Whether two bytes begin a zlib stream (RFC 1950): deflate, a window of at most 32 KiB, no
// preset dictionary, and the header's check bits right.
bool IsZlibStreamHeader(std::uint8_t cmf, std::uint8_t flg);

// Reads the wrapper at `position` of a file and inflates it into `content`. False when the file
// cannot be read, a length field is 0 or less, no zlib stream begins at 32, the wrapper's
// stream does not lie inside the file, or it does not inflate. What is no wrapper at all is
// told from its first 34 bytes, whatever length they seem to claim. The file counts as ending
// at `lFileEnd` (the end of its extent for a file inside a disc image).
bool InflateWrapperAt(const std::string& sFile, std::int64_t position, Bytes& content,
                      std::int64_t lFileEnd = BinaryFile::kNoLimit);

// Inflates the wrapper file `sInput` into the file `sOutput`. The content is inflated in memory
// first and then written beside the output and renamed over it, so a failed call leaves an
// existing output exactly as it was and, when there was none, creates no file. Returns the
// decompressed length when the output was written whole; 0 when a file cannot be opened,
// created or written or a length field is 0 or less; zlib's code when inflating fails.
std::int32_t InflateWrapperToFile(const std::string& sInput, const std::string& sOutput);

// Compresses `content` into a whole wrapper (header and stream) in `wrapperOut` (replaced).
// Returns the compressed length, or zlib's code (nothing changed) when compression fails.
std::int32_t DeflateBufferToWrapper(ByteView content, std::uint32_t lTag, Bytes& wrapperOut);

// Compresses the file `sInput` into a new wrapper file `sOutput` with the given tag. The wrapper
// is written beside the output and renamed over it only once it is complete, so an existing
// output (the user's own file) stays as it was whenever the call fails. Returns the compressed
// length (> 0); 0 when a file cannot be opened, created or written; zlib's code when
// compression fails.
std::int32_t DeflateToWrapper(const std::string& sInput, const std::string& sOutput, std::uint32_t lTag);
// The same for an input already open (read whole from its first byte): a working copy is read
// back through the descriptor that made it, never through its name again.
std::int32_t DeflateToWrapper(BinaryFile& input, const std::string& sOutput, std::uint32_t lTag);

}  // namespace vantrel
