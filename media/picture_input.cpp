/*
 * Turns the bytes of a PNG or bitmap file into an InputPicture with rows from the top. The path
 * overload loads the whole file and hands it to the overload for bytes in memory, which picks
 * ReadPng or ReadBmp by the leading bytes. Both readers pass the stated size through CheckSize
 * before they allocate pixels, which bounds every later size calculation. PNG decoding keeps its
 * state in a PngRead owned by ReadPng, because libpng leaves DecodePng by a long jump when it
 * fails.
 */
#include "media/picture_input.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "media/bitmap.h"
#include "platform/binary_file.h"

namespace vantrel {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::string SizeText(std::int64_t w, std::int64_t h) { return std::to_string(w) + " \xC3\x97 " + std::to_string(h); }

// Refuses a size other than the one asked for, or one too large to hold.
bool CheckSize(const std::string& name, std::int64_t w, std::int64_t h, std::int32_t width, std::int32_t height,
               std::string& error) {
    // The size asked for is compared only when both sides are above 0, and it comes first, so a
    // wrong size is reported as a mismatch even when it is also too large.
    if (width > 0 && height > 0 && (w != width || h != height)) {
        error = name + " is " + SizeText(w, h) + " pixels; the picture is " + SizeText(width, height) + ".";
        return false;
    }
    // The product is 64-bit and the limit itself is allowed: 4096 × 4096 passes, 4097 × 4096 does
    // not.
    if (w <= 0 || h <= 0 || w * h > kMaxInputPixels) {
        error = name + " is " + SizeText(w, h) + " pixels, which no picture of the game can be.";
        return false;
    }
    return true;
}

// libpng reports failures by a long jump: everything it fills lives here, outside the frame
// that jumps, and the frame holding setjmp keeps no objects of its own.
struct PngRead {
    ByteView file;
    std::size_t at = 0;
    std::string name;
    std::int32_t width = 0, height = 0;
    InputPicture picture;
    std::vector<png_bytep> rows;
    std::string error;
    char message[200] = {};
};

void PngData(png_structp png, png_bytep data, png_size_t length) {
    auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
    // The read position never passes the end, so this subtraction cannot wrap, whereas adding
    // length to the position could. png_error does not return, so the copy below runs only when
    // the bytes are there.
    if (length > read->file.size() - read->at) png_error(png, "the file ends early");
    std::memcpy(data, read->file.data() + read->at, length);
    read->at += length;
}

// libpng requires that its error handler never return. The text goes into a fixed buffer, cut to
// 199 characters, so no object with a destructor is alive in the frame the jump skips.
void PngError(png_structp png, png_const_charp text) {
    auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(read->message, sizeof read->message, "%s", text);
    png_longjmp(png, 1);
}

// Passing an empty handler keeps libpng from printing warnings to stderr, as its default one does.
void PngWarning(png_structp, png_const_charp) {}

// Fills read->picture; false with read->error or read->message set.
bool DecodePng(PngRead* read) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, read, PngError, PngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // Every later libpng failure comes back to this condition with a nonzero setjmp. Both pointers
    // are set before it and not changed in between, so their values still hold after the jump and
    // can be freed here.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, read, PngData);
    // A side above 65536 fails inside png_read_info, so the product CheckSize forms is at most
    // 2^32.
    png_set_user_limits(png, 1u << 16, 1u << 16);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!CheckSize(read->name, w, h, read->width, read->height, read->error)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    InputPicture& out = read->picture;
    out.width = static_cast<std::int32_t>(w);
    out.height = static_cast<std::int32_t>(h);
    const int type = png_get_color_type(png, info);
    out.paletted = type == PNG_COLOR_TYPE_PALETTE;
    if (out.paletted) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        png_bytep alpha = nullptr;
        int alphas = 0;
        png_color_16p unusedGrey = nullptr;
        // The transparency table may be shorter than the palette. With 16 colours and 3 alpha
        // entries, colours 0 to 2 take theirs and 3 to 15 keep the 255 set below.
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphas, &unusedGrey);
        out.hasAlpha = alphas > 0;
        out.palette.assign(static_cast<std::size_t>(4 * count), 255);
        for (int i = 0; i < count; ++i) {
            out.palette[4 * i] = colours[i].red;
            out.palette[4 * i + 1] = colours[i].green;
            out.palette[4 * i + 2] = colours[i].blue;
            if (i < alphas) out.palette[4 * i + 3] = alpha[i];
        }
        png_set_packing(png);  // one index per byte
    } else {
        // Settled before the filler alpha is requested, so that the added 255s are not taken for
        // transparency of the file. The four requests together turn grey, 16-bit and colour-keyed
        // pixels into 8-bit red, green, blue, alpha.
        out.hasAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    // All transformations must be requested before png_read_update_info, which fixes the row size
    // from them.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const std::size_t perPixel = out.paletted ? 1 : 4;
    // The buffer is later indexed by this layout: a row 32 pixels wide must be 32 bytes of indices
    // or 128 bytes of colours.
    if (rowBytes != perPixel * w) {
        std::snprintf(read->message, sizeof read->message, "unexpected row layout");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    Bytes& pixels = out.paletted ? out.indices : out.rgba;
    pixels.assign(rowBytes * h, 0);
    read->rows.resize(h);
    // The row pointers lead into the pixel buffer, so it must not be resized until png_read_image
    // is done.
    for (png_uint_32 y = 0; y < h; ++y) read->rows[y] = pixels.data() + rowBytes * y;
    png_read_image(png, read->rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels is still refused.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool ReadPng(ByteView file, const std::string& name, std::int32_t width, std::int32_t height, InputPicture& out,
             std::string& error) {
    PngRead read;
    read.file = file;
    read.name = name;
    read.width = width;
    read.height = height;
    if (!DecodePng(&read)) {
        // A refused size has already written a whole sentence; any other failure leaves only
        // libpng's short text, which is wrapped here. The caller's picture is replaced on success
        // alone.
        error = !read.error.empty() ? read.error : name + " is a damaged PNG file (" + read.message + ").";
        return false;
    }
    out = std::move(read.picture);
    return true;
}

bool ReadBmp(ByteView file, const std::string& name, std::int32_t width, std::int32_t height, InputPicture& out,
             std::string& error) {
    const auto damaged = [&](const std::string& why) {
        error = name + " is a bitmap file this program cannot read (" + why + ").";
        return false;
    };
    // The header fields read below end at byte 50, so this one check covers them all.
    if (file.size() < static_cast<std::size_t>(kBitmapFileHeaderSize + kBitmapInfoHeaderSize)) return damaged("too short");
    const std::uint32_t pixelsAt = ReadUInt32LE(file, 10);
    const std::int32_t headerSize = ReadInt32LE(file, 14);
    const std::int32_t w = ReadInt32LE(file, 18), signedHeight = ReadInt32LE(file, 22);
    const std::uint16_t bits = ReadUInt16LE(file, 28);
    const std::uint32_t compression = ReadUInt32LE(file, 30);
    std::uint32_t used = ReadUInt32LE(file, 46);
    if (headerSize < kBitmapInfoHeaderSize) return damaged("an old header");
    // BI_RGB, or BI_BITFIELDS with the usual masks for 32 bits.
    if (compression != 0 && !(compression == 3 && bits == 32)) return damaged("compressed pixels");
    if (bits != 4 && bits != 8 && bits != 24 && bits != 32) return damaged(std::to_string(bits) + " bits per pixel");
    const bool bottomUp = signedHeight > 0;
    // A negative height means rows stored from the top: -32 gives 32 rows. The most negative value
    // becomes 0, which CheckSize refuses.
    const std::int64_t h = signedHeight == std::numeric_limits<std::int32_t>::min() ? 0 : (bottomUp ? signedHeight : -std::int64_t{signedHeight});
    if (!CheckSize(name, w, h, width, height, error)) return false;
    const std::int64_t stride = BitmapRowBytes(w, bits);
    if (!RangeFits(file.size(), pixelsAt, stride * h)) return damaged("its pixels lie past its end");

    // The caller's picture is overwritten from here on, so a palette refused below leaves it with
    // its size set but no pixels.
    out = InputPicture();
    out.width = w;
    out.height = static_cast<std::int32_t>(h);
    // A bitmap's palette has no transparency (the export keeps the game's alpha in its fourth
    // byte, which the import keeps from the game in any case).
    out.hasAlpha = false;
    // Maps a row counted from the top to its stored place: with 32 rows stored bottom-up, row 0 is
    // stored row 31.
    const auto row = [&](std::int64_t y) { return file.data() + pixelsAt + stride * (bottomUp ? h - 1 - y : y); };
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        // A count of 0 stands for the full palette, 16 or 256 entries. A shorter palette is
        // accepted, and pixels may then hold indices past its end, which Rgba copes with.
        if (used == 0) used = most;
        if (used > most) return damaged("a palette of " + std::to_string(used) + " entries");
        // The palette follows the header at its stated length, so a longer header moves it on.
        const std::int64_t paletteAt = kBitmapFileHeaderSize + headerSize;
        if (!RangeFits(file.size(), paletteAt, 4 * std::int64_t{used})) return damaged("its palette lies past its end");
        out.paletted = true;
        out.palette.resize(4 * std::size_t{used});
        for (std::uint32_t i = 0; i < used; ++i) {
            const std::uint8_t* entry = file.data() + paletteAt + 4 * i;
            // Entries are stored blue, green, red; the fourth byte is passed over.
            out.palette[4 * i] = entry[2];
            out.palette[4 * i + 1] = entry[1];
            out.palette[4 * i + 2] = entry[0];
            out.palette[4 * i + 3] = 255;
        }
        out.indices.resize(static_cast<std::size_t>(std::int64_t{w} * h));
        for (std::int64_t y = 0; y < h; ++y) {
            const std::uint8_t* in = row(y);
            // With 4 bits the left pixel is the high half: byte 0x3A gives index 3 for even x and
            // 10 for odd x.
            for (std::int32_t x = 0; x < w; ++x)
                out.indices[static_cast<std::size_t>(y * w + x)] =
                    bits == 8 ? in[x] : static_cast<std::uint8_t>(x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F);
        }
        return true;
    }
    out.rgba.resize(static_cast<std::size_t>(4 * std::int64_t{w} * h));
    // 3 or 4 bytes a pixel, stored blue first; the fourth byte of a 32-bit pixel is skipped and
    // alpha set to 255.
    const int step = bits / 8;
    for (std::int64_t y = 0; y < h; ++y) {
        const std::uint8_t* in = row(y);
        std::uint8_t* to = out.rgba.data() + 4 * y * w;
        for (std::int32_t x = 0; x < w; ++x) {
            to[4 * x] = in[step * x + 2];
            to[4 * x + 1] = in[step * x + 1];
            to[4 * x + 2] = in[step * x];
            to[4 * x + 3] = 255;
        }
    }
    return true;
}

}  // namespace

Bytes InputPicture::Rgba() const {
    if (!paletted) return rgba;
    // The zero fill supplies the black for indices past the palette, so only alpha is set for
    // them: index 20 with 16 entries gives 0, 0, 0, 255.
    Bytes out(indices.size() * 4, 0);
    const std::size_t entries = palette.size() / 4;
    for (std::size_t p = 0; p < indices.size(); ++p) {
        if (indices[p] < entries)
            std::memcpy(out.data() + 4 * p, palette.data() + 4 * indices[p], 4);
        else
            out[4 * p + 3] = 255;
    }
    return out;
}

bool ReadInputPicture(ByteView file, const std::string& name, std::int32_t width, std::int32_t height, InputPicture& out,
                      std::string& error) {
    // The length is tested first, so a file shorter than the signature is never compared past its
    // end.
    if (file.size() >= sizeof kPngSignature && std::memcmp(file.data(), kPngSignature, sizeof kPngSignature) == 0)
        return ReadPng(file, name, width, height, out, error);
    if (file.size() >= 2 && ReadUInt16LE(file, 0) == kBitmapType) return ReadBmp(file, name, width, height, out, error);
    error = name + " is neither a PNG nor a bitmap file.";
    return false;
}

bool ReadInputPicture(const std::string& path, std::int32_t width, std::int32_t height, InputPicture& out,
                      std::string& error) {
    BinaryFile in(path, BinaryFile::Mode::Read);
    const std::int64_t length = in.IsOpen() ? in.Length() : -1;
    Bytes bytes;
    // A file that did not open has length -1 and fails here before anything is allocated. An empty
    // file passes without a read and is then refused as neither kind.
    bool read = length >= 0 && length <= std::numeric_limits<std::int32_t>::max();
    if (read) {
        bytes.resize(static_cast<std::size_t>(length));
        read = length == 0 || in.ReadAt(0, bytes.data(), length);
    }
    if (!read) {
        error = "Cannot open " + path + ": " + LastFileError() + ".";
        return false;
    }
    return ReadInputPicture(bytes, path, width, height, out, error);
}

}  // namespace vantrel
