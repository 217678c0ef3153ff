#include "media/compressed_wrapper.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "platform/binary_file.h"
#include "platform/whole_file.h"

namespace vantrel {
namespace {

constexpr std::int64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

// Inflates `stream` into a zero-filled buffer of `decompressed` bytes. A stream that holds less
// than the header claims leaves the rest zero; one that holds more gives Z_BUF_ERROR.
std::int32_t InflateStream(ByteView stream, std::int32_t decompressed, Bytes& output) {
    if (decompressed > wrapper::MaxInflatedLength(static_cast<std::int64_t>(stream.size())))
        return wrapper::kZMemError;
    Bytes out;
    try {
        out.resize(static_cast<std::size_t>(decompressed));
    } catch (const std::bad_alloc&) {
        return wrapper::kZMemError;
    }
    uLongf outLength = static_cast<uLongf>(decompressed);
    const int rc = ::uncompress(out.data(), &outLength, stream.data(), static_cast<uLong>(stream.size()));
    if (rc != Z_OK) return rc;
    output = std::move(out);
    return decompressed;
}

struct WrapperHeader {
    std::int32_t compressed = 0;
    std::int32_t decompressed = 0;
    bool Usable() const { return compressed > 0 && decompressed > 0; }
};

WrapperHeader ReadHeader(ByteView header) {
    return {ReadInt32LE(header, wrapper::kCompressedLength), ReadInt32LE(header, wrapper::kDecompressedLength)};
}

// Reads the header and the whole stream it describes. Returns 0 when both were read, 1 when a
// length field is unusable, kZDataError when the file ends before the stream does.
std::int32_t ReadWrapperFromFile(BinaryFile& file, WrapperHeader& header, Bytes& stream) {
    std::uint8_t head[wrapper::kHeaderSize] = {};
    const std::int64_t got = file.Read(head, wrapper::kHeaderSize);
    header = ReadHeader(ByteView(head, static_cast<std::size_t>(std::max<std::int64_t>(got, 0))));
    if (!header.Usable()) return 1;
    const std::int64_t length = file.Length();
    if (got != wrapper::kHeaderSize || !RangeFits(static_cast<std::uint64_t>(length), wrapper::kHeaderSize, header.compressed))
        return wrapper::kZDataError;
    stream.resize(static_cast<std::size_t>(header.compressed));
    if (file.Read(stream.data(), header.compressed) != header.compressed) return wrapper::kZDataError;
    return 0;
}

}  // namespace

bool IsZlibStreamHeader(std::uint8_t cmf, std::uint8_t flg) {
    // Deflate with a window of at most 32 KiB, no preset dictionary, and the check bits.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (flg & 0x20) == 0 && (cmf * 256 + flg) % 31 == 0;
}

std::int32_t InflateWrapperBuffer(ByteView data, Bytes& output) {
    const WrapperHeader header = ReadHeader(data);
    if (!header.Usable() || !RangeFits(data.size(), wrapper::kHeaderSize, header.compressed))
        return wrapper::kZDataError;
    return InflateStream(data.subspan(wrapper::kHeaderSize, static_cast<std::size_t>(header.compressed)),
                         header.decompressed, output);
}

std::int32_t InflateWrapperFile(const std::string& sFile, Bytes& output) {
    BinaryFile file(sFile, BinaryFile::Mode::Read);
    if (!file.IsOpen()) return wrapper::kZDataError;
    WrapperHeader header;
    Bytes stream;
    const std::int32_t rc = ReadWrapperFromFile(file, header, stream);
    if (rc == 1) return wrapper::kZDataError;
    if (rc != 0) return rc;
    return InflateStream(stream, header.decompressed, output);
}

bool InflateWrapperAt(const std::string& sFile, std::int64_t position, Bytes& content, std::int64_t lFileEnd) {
    BinaryFile file(sFile, BinaryFile::Mode::Read);
    if (!file.IsOpen() || position < 0) return false;
    file.LimitTo(lFileEnd);
    // The header and the stream's first two bytes first: what is no wrapper is told from them
    // without reading the length its bytes 4 .. 7 happen to claim.
    std::uint8_t head[wrapper::kHeaderSize + 2];
    if (!file.ReadAt(position, head, sizeof head)) return false;
    const std::int32_t compressed = ReadInt32LE(head, wrapper::kCompressedLength);
    if (compressed <= 0 || ReadInt32LE(head, wrapper::kDecompressedLength) <= 0) return false;
    if (!IsZlibStreamHeader(head[wrapper::kHeaderSize], head[wrapper::kHeaderSize + 1])) return false;
    const std::int64_t total = wrapper::kHeaderSize + compressed;
    if (!RangeFits(static_cast<std::uint64_t>(file.Length()), position, total)) return false;
    Bytes wrapped(static_cast<std::size_t>(total));
    if (!file.ReadAt(position, wrapped.data(), total)) return false;
    file.Close();
    // On failure `content` is left as it was; on success it holds at least one byte.
    return InflateWrapperBuffer(wrapped, content) > 0;
}

std::int32_t InflateWrapperToFile(const std::string& sInput, const std::string& sOutput) {
    // Everything is read and inflated before the output is touched: the output may be the
    // user's own file from an earlier run, and a wrapper that fails must not cost it.
    Bytes content;
    std::int32_t length = 0;
    {
        BinaryFile in(sInput, BinaryFile::Mode::Read);
        if (!in.IsOpen()) return 0;
        WrapperHeader header;
        Bytes stream;
        const std::int32_t rc = ReadWrapperFromFile(in, header, stream);
        if (rc == 1) return 0;
        if (rc != 0) return rc;
        length = InflateStream(stream, header.decompressed, content);
    }
    if (length <= 0) return length;
    return ReplaceWholeFile(sOutput, content) ? length : 0;
}

std::int32_t DeflateBufferToWrapper(ByteView content, std::uint32_t lTag, Bytes& wrapperOut) {
    if (static_cast<std::int64_t>(content.size()) > kMaxLength) return wrapper::kZMemError;
    const std::int32_t n = static_cast<std::int32_t>(content.size());
    // The classic one-shot bound (1% plus 12 bytes), widened to zlib's own bound where that is
    // larger, so that incompressible data always fits.
    const uLong bound = std::max<uLong>(static_cast<uLong>(std::llround(n * 1.01 + 12)),
                                        ::compressBound(static_cast<uLong>(n)));
    Bytes result;
    try {
        result.resize(static_cast<std::size_t>(wrapper::kHeaderSize) + bound);
    } catch (const std::bad_alloc&) {
        return wrapper::kZMemError;
    }
    uLongf packed = bound;
    const int rc = ::compress(result.data() + wrapper::kHeaderSize, &packed, content.data(), static_cast<uLong>(n));
    if (rc != Z_OK) return rc;
    if (static_cast<std::int64_t>(packed) > kMaxLength) return wrapper::kZBufError;
    result.resize(static_cast<std::size_t>(wrapper::kHeaderSize + static_cast<std::int64_t>(packed)));
    WriteUInt32LE(result, wrapper::kTag, lTag);
    WriteInt32LE(result, wrapper::kCompressedLength, static_cast<std::int32_t>(packed));
    WriteInt32LE(result, wrapper::kDecompressedLength, n);
    // The game's wrappers mark their streams as compressed at the best level.
    result[wrapper::kHeaderSize] = 0x78;
    result[wrapper::kHeaderSize + 1] = 0xDA;
    wrapperOut = std::move(result);
    return static_cast<std::int32_t>(packed);
}

namespace {

// The whole of `in` for a wrapper: 1, or 0 when it cannot be read or is too long for one, or
// kZMemError without the memory for it.
std::int32_t ReadForWrapper(BinaryFile& in, Bytes& content) {
    const std::int64_t length = in.Length();
    if (!in.IsOpen() || length < 0 || length > kMaxLength) return 0;
    try {
        content.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return wrapper::kZMemError;
    }
    if (length > 0 && !in.ReadAt(0, content.data(), length)) return 0;
    return 1;
}

std::int32_t WriteWrapper(const Bytes& content, const std::string& sOutput, std::uint32_t lTag) {
    Bytes result;
    const std::int32_t packed = DeflateBufferToWrapper(content, lTag, result);
    if (packed <= 0) return packed;
    return ReplaceWholeFile(sOutput, result) ? packed : 0;
}

}  // namespace

std::int32_t DeflateToWrapper(const std::string& sInput, const std::string& sOutput, std::uint32_t lTag) {
    BinaryFile in(sInput, BinaryFile::Mode::Read);
    Bytes content;
    const std::int32_t read = ReadForWrapper(in, content);
    if (read <= 0) return read;
    // Closed before the output replaces it, should it be the input itself: Windows replaces no
    // file that is open.
    in.Close();
    return WriteWrapper(content, sOutput, lTag);
}

std::int32_t DeflateToWrapper(BinaryFile& in, const std::string& sOutput, std::uint32_t lTag) {
    Bytes content;
    const std::int32_t read = ReadForWrapper(in, content);
    if (read <= 0) return read;
    return WriteWrapper(content, sOutput, lTag);
}

}  // namespace vantrel
