#include "media/png_file.h"

#include <cstring>
#include <png.h>

#include "platform/replacing_file.h"
#include "platform/text_case.h"
#include "platform/whole_file.h"

namespace vantrel {

bool IsPngPath(const std::string& path) { return EndsWithNoCase(path, ".png"); }

Bytes PngFileBytes(const Bitmap& bitmap) {
    const std::int32_t w = bitmap.info.biWidth, h = bitmap.info.biHeight;
    const int bits = bitmap.info.biBitCount;
    const auto colours = static_cast<std::int64_t>(bitmap.palette.size() / 4);
    if (w <= 0 || h <= 0 || (bits != 4 && bits != 8) || colours <= 0 || colours > 256) return {};
    // One index per byte, rows from the top (the bitmap's run from the bottom).
    Bytes indices = BitmapTopDownIndices(bitmap);
    if (indices.empty()) return {};
    // Bitmap palettes are blue, green, red, alpha; the PNG's is red, green, blue.
    Bytes colourMap(static_cast<std::size_t>(3 * colours));
    for (std::int64_t i = 0; i < colours; ++i) {
        colourMap[3 * i] = bitmap.palette[4 * i + 2];
        colourMap[3 * i + 1] = bitmap.palette[4 * i + 1];
        colourMap[3 * i + 2] = bitmap.palette[4 * i];
    }
    // An index past a short palette would make libpng refuse the picture; it shows the last colour.
    for (std::uint8_t& index : indices)
        if (index >= colours) index = static_cast<std::uint8_t>(colours - 1);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB_COLORMAP;  // libpng picks 4 bits for up to 16 entries
    image.colormap_entries = static_cast<png_uint_32>(colours);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), w, colourMap.data())) return {};
    Bytes file(static_cast<std::size_t>(size));
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, indices.data(), w, colourMap.data())) return {};
    file.resize(static_cast<std::size_t>(size));
    return file;
}

bool SavePicturePng(clsMediaHandler& handler, std::int32_t nIndex, const std::string& sOutFile) {
    Bitmap bitmap;
    if (!BuildHandlerBitmap(handler, nIndex, bitmap)) return false;
    const Bytes png = PngFileBytes(bitmap);
    if (png.empty()) return false;
    return ReplaceWholeFile(sOutFile, png, ReplacingFile::Sync::NoFlush);
}

}  // namespace vantrel
