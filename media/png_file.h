// Pictures as PNG files, written by libpng: the same picture the media pack's SaveImage writes
// as a bitmap, as a palette PNG of 4 bits for 16 colours and 8 bits for 256, rows from the top. Like the bitmap drawing, the PNG ignores the stored alpha byte: the game's
// alpha runs to 128 for opaque, which as PNG transparency would show every picture faded.
#pragma once

#include <cstdint>
#include <string>

#include "media/bitmap.h"
#include "media/media_handler.h"

namespace vantrel {

// True when `path` ends in ".png", ignoring case: the one rule that makes a picture a PNG.
bool IsPngPath(const std::string& path);

// The PNG file of a bitmap BuildBitmap made; empty when it has no pixels (none stored, or a
// colour count other than 16 or 256) or libpng refuses it.
Bytes PngFileBytes(const Bitmap& bitmap);

// Writes picture nIndex of a loaded picture handler as a PNG file, beside the target and renamed
// into place. False, with no file written and an existing one kept, when the picture cannot be
// read, has no pixels or the file cannot be written.
bool SavePicturePng(clsMediaHandler& handler, std::int32_t nIndex, const std::string& sOutFile);

}  // namespace vantrel
