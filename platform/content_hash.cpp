/*
 * Reads a range of a file through one reused buffer and hands each piece to a callback, which the
 * hashing uses to feed a running hash.
 */
#include "platform/content_hash.h"

#include <algorithm>

namespace vantrel {

bool ForEachPieceOf(BinaryFile& file, std::int64_t offset, std::int64_t length,
                    const std::function<void(std::int64_t at, ByteView piece)>& each) {
    Bytes piece;
    for (std::int64_t done = 0; done < length;) {
        const std::int64_t n = std::min<std::int64_t>(1 << 20, length - done);
        piece.resize(static_cast<std::size_t>(n));
        if (!file.ReadAt(offset + done, piece.data(), n)) return false;
        // The view points into `piece`, which the next read overwrites, so `each` must not keep
        // it.
        each(offset + done, piece);
        done += n;
    }
    return true;
}

bool HashOfFileBytes(BinaryFile& file, std::int64_t offset, std::int64_t length, std::uint64_t& hash) {
    ContentHash h;
    if (!ForEachPieceOf(file, offset, length, [&](std::int64_t, ByteView piece) { h.Add(piece); })) return false;
    hash = h.Value();
    return true;
}

}  // namespace vantrel
