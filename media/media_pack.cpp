#include "media/media_pack.h"

#include <cstring>

#include "workbench/platform/bytes.h"

namespace vantrel {

namespace {

// Reads `count` bytes at `position`; bytes past the end of the file stay zero. False when the
// position is negative or nothing at all could be read.
bool ReadPadded(BinaryFile& file, std::int64_t position, std::uint8_t* data, std::int64_t count) {
    std::memset(data, 0, static_cast<std::size_t>(count));
    if (position < 0 || !file.Seek(position)) return false;
    return file.Read(data, count) > 0;
}

}  // namespace

MediaFormat DetectMediaKind(BinaryFile& file, std::int64_t position) {
    if (!file.IsOpen()) return MediaFormat::None;
    std::uint8_t head[6];
    if (!ReadPadded(file, position, head, sizeof head)) return MediaFormat::None;
    switch (ReadUInt32LE(head, 0)) {
        case 0x200: return MediaFormat::Pic200;
        case 0x600: return MediaFormat::Pic600;
        case 0x10300: return MediaFormat::Pic10300;
        case 0x10500: return MediaFormat::Pic10500;
        case 0x10600: return MediaFormat::Pic10600;
        case 0x10700: return MediaFormat::Snd10700;
        case 0x10C00: return MediaFormat::Snd10C00;
        case 0x400: {
            // A text container repeats one 32-bit value at offsets 4 and 8.
            std::uint8_t pair[8];
            if (!file.ReadAt(position + 4, pair, sizeof pair)) return MediaFormat::None;
            return ReadUInt32LE(pair, 0) == ReadUInt32LE(pair, 4) ? MediaFormat::Txt400 : MediaFormat::None;
        }
        default: break;
    }
    if (head[0] == 0x80 && head[1] == 0x00) {
        // ADX: the big-endian word at 2 points just past the "(c)CRI" copyright text.
        const std::int64_t signature = position + ReadInt16BE(head, 2) - 2;
        char text[6];
        if (signature >= 0 && file.ReadAt(signature, text, sizeof text) && std::memcmp(text, "(c)CRI", 6) == 0)
            return MediaFormat::SndAdx;
    }
    return MediaFormat::None;
}

MediaFormat DetectMediaKind(const std::string& path, std::int64_t position) {
    BinaryFile file(path, BinaryFile::Mode::Read);
    return DetectMediaKind(file, position);
}

}  // namespace vantrel
