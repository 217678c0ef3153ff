// Pictures read back from the files a user edits: PNG files (read by libpng) and the bitmap
// kinds the export writes (uncompressed bottom-up or top-down 4- and 8-bit palette bitmaps) and
// the true-colour bitmaps image editors save (24 and 32 bits, uncompressed).
//
// The kind is told by the file's first bytes, not its name. A palette input keeps its indices
// and palette as they are, so that a picture exported and imported unchanged gives the same
// indices back; everything else becomes red-green-blue-alpha pixels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bytes.h"

namespace vantrel {

// Larger inputs are refused before any pixel is read: no game picture comes near this, and a
// file that claims more would only cost memory out of all proportion to its bytes.
inline constexpr std::int64_t kMaxInputPixels = std::int64_t{4096} * 4096;

// A picture as a file holds it, rows from the top.
struct InputPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Palette inputs: one index per pixel and the palette, 4 bytes an entry (red, green, blue,
    // alpha). Other inputs: `rgba`, 4 bytes a pixel.
    bool paletted = false;
    Bytes indices;
    Bytes palette;
    Bytes rgba;
    // Whether the alpha bytes carry the file's transparency; false for files without any (their
    // alpha bytes are then 255), which leaves the game's stored alpha in place.
    bool hasAlpha = false;

    std::int32_t PaletteEntries() const { return static_cast<std::int32_t>(palette.size() / 4); }
    // The picture as red-green-blue-alpha pixels (a palette input's indices looked up; an index
    // past its palette reads as opaque black).
    Bytes Rgba() const;
};

// Reads a PNG or bitmap file. With `width` and `height` given (both above 0), a picture of
// another size is refused before its pixels are read. False, with `error` saying why ("X is
// 64 × 32 pixels; the picture is 32 × 16.", "X is neither a PNG nor a bitmap file.", …), when the
// file cannot be read, is of neither kind or of a kind not listed above, or is damaged.
bool ReadInputPicture(const std::string& path, std::int32_t width, std::int32_t height, InputPicture& out,
                      std::string& error);

// The same for a file's bytes held in memory; `name` is what messages call it.
bool ReadInputPicture(ByteView file, const std::string& name, std::int32_t width, std::int32_t height, InputPicture& out,
                      std::string& error);

}  // namespace vantrel
