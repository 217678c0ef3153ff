#include "platform/content_hash.h"

#include <algorithm>

namespace vantrel {

bool HashOfFileBytes(BinaryFile& file, std::int64_t offset, std::int64_t length, std::uint64_t& hash) {
    ContentHash h;
    Bytes piece;
    for (std::int64_t done = 0; done < length;) {
        const std::int64_t n = std::min<std::int64_t>(1 << 20, length - done);
        piece.resize(static_cast<std::size_t>(n));
        if (!file.ReadAt(offset + done, piece.data(), n)) return false;
        h.Add(piece);
        done += n;
    }
    hash = h.Value();
    return true;
}

}  // namespace vantrel
