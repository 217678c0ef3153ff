/*
 * Writes zeros or copies bytes at the files' current positions in bounded pieces, giving up at the
 * first short transfer.
 */
#include "platform/file_copy.h"

#include <algorithm>
#include <vector>

namespace vantrel {

bool WriteZeros(BinaryFile& file, std::int64_t count, const std::function<bool(std::int64_t)>& onWritten) {
    constexpr std::int64_t kZeroPiece = 1 << 20;
    static const std::vector<char> zeros(static_cast<std::size_t>(kZeroPiece), 0);
    while (count > 0) {
        const std::int64_t piece = std::min(count, kZeroPiece);
        if (file.Write(zeros.data(), piece) != piece) return false;
        // The piece is already in the file when `onWritten` stops the writing.
        if (onWritten && !onWritten(piece)) return false;
        count -= piece;
    }
    return true;
}

std::int64_t CopyBytes(BinaryFile& from, BinaryFile& to, std::int64_t count) {
    if (count <= 0) return 0;
    std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kCopyBufferSize)));
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t want = std::min<std::int64_t>(count - done, static_cast<std::int64_t>(buffer.size()));
        const std::int64_t got = from.Read(buffer.data(), want);
        if (got <= 0) break;
        const std::int64_t put = to.Write(buffer.data(), got);
        done += put;
        // A short read still gets written before the copy ends: with 40000 asked and 35000 left,
        // 32768 and then 2232 bytes move, and 35000 is returned.
        if (put != got || got != want) break;
    }
    return done;
}

}  // namespace vantrel
