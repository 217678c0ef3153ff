/*
 * Turns images of one palette index per byte into the game's stored picture layouts, and draws
 * test images to put in them. A PictureDesc goes through RawPicture, which reorders a 256-colour
 * palette, swizzles and packs the pixels as asked and writes the head. Picture10300 wraps the
 * result, and the list writers collect such pictures. They reserve zeroed offset tables first and
 * take each offset from the buffer's length just before the entry is appended, so padding must
 * come before that. BitmapImage goes the other way, from a bitmap file to indices.
 */
#include "testkit/picture_builder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "testkit/container_builder.h"

namespace vantrel::testkit {

namespace {

// Keeps only the low 16 bits, and overwrites bytes already there without growing the buffer.
void Put16(Bytes& b, std::size_t at, std::int32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}
std::int32_t Get32(const Bytes& b, std::size_t at) {
    // The top byte is made unsigned before its shift, since a set high bit would not fit a signed
    // int.
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void Align(Bytes& b, std::size_t to) { b.resize((b.size() + to - 1) / to * to, 0); }

// The texture-memory order, written out as where each stored byte goes: for the two passes
// over alternate row pairs, blocks of 16 columns take stored bytes b and b + 2 to columns d and
// d + 8, d running from the block's column base. Rows are counted from the bottom here, as in
// the bitmap the reader produces.
struct Tables {
    // Indexed by j modulo 8, j being the row step in SwizzleImage: a is the first column for the
    // first 16 stored bytes of a step, b for the next 16. The image row, from the top, is j - 1 -
    // r.
    std::array<int, 8> a, b, r;
};
// By that formula pass 0 stores image rows 2, 3, 6 and 7 of every eight, and pass 1 rows 0, 1, 4
// and 5.
constexpr Tables k16 = {{4, 0, 4, 0, 0, 4, 0, 4}, {0, 4, 0, 4, 4, 0, 4, 0}, {-3, 0, -2, 1, -3, 0, -2, 1}};
// Here pass 0 stores rows 0, 1, 4 and 5, and pass 1 rows 2, 3, 6 and 7.
constexpr Tables k256 = {{0, 4, 0, 4, 4, 0, 4, 0}, {4, 0, 4, 0, 0, 4, 0, 4}, {-1, -2, 0, -1, -1, -2, 0, -1}};

}  // namespace

Bytes TestImage(int w, int h, int colours, std::uint8_t seed) {
    Bytes image(static_cast<std::size_t>(std::max(0, w * h)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u ^ seed * 97u;
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            v ^= v >> 15;
            // The remainder keeps the index below `colours`, which must not be 0.
            image[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(v % static_cast<std::uint32_t>(colours));
        }
    return image;
}

Bytes TestPalette(int colours, std::uint8_t seed) {
    Bytes palette(static_cast<std::size_t>(4 * colours));
    for (int i = 0; i < colours; ++i) {
        // Red and green alone tell up to 256 entries apart; the seed moves only blue, which wraps
        // at 256.
        palette[4 * i] = static_cast<std::uint8_t>(i);
        palette[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
        palette[4 * i + 2] = static_cast<std::uint8_t>(i * 37 + seed);
        palette[4 * i + 3] = static_cast<std::uint8_t>(0x80 ^ i);
    }
    return palette;
}

Bytes ToBlockOrder(const Bytes& linear) {
    Bytes stored = linear;
    // Works on whole runs of 32 entries (128 bytes), so a 64-byte palette comes back unchanged.
    // The exchange is its own inverse: a second call restores linear order.
    for (std::size_t block = 0; block + 1 <= stored.size() / 128; ++block)
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t k = 0; k < 4; ++k)
                std::swap(stored[(block * 32 + 8 + i) * 4 + k], stored[(block * 32 + 16 + i) * 4 + k]);
    return stored;
}

// Walks the stored bytes and looks up the pixel each one takes; pass 0 fills the even bytes, pass
// 1 the odd ones. With 256 colours and w = 16, row 0 goes out in pass 0: bytes 0, 2, 4 and 6 take
// columns 0, 8, 1 and 9, and bytes 16 and 18 take columns 4 and 12.
Bytes SwizzleImage(const Bytes& image, int w, int h, int colours) {
    const Tables& t = colours == 16 ? k16 : k256;
    Bytes stored(static_cast<std::size_t>(w * h), 0);
    for (int pass = 0; pass < 2; ++pass) {
        int col = pass;
        std::size_t b = static_cast<std::size_t>(pass);
        for (int j = pass; j < h; j += 2) {
            const int fromBottom = h + t.r[col] - j;
            const int y = h - 1 - fromBottom;  // the image's rows run from the top
            // Sizes that are not whole 16 × 4 blocks store zeros for places outside the image.
            const auto at = [&](int column) -> std::uint8_t {
                return y >= 0 && y < h && column < w ? image[static_cast<std::size_t>(y * w + column)] : 0;
            };
            for (int x = 0; x < w; x += 16)
                for (const auto* base : {&t.a, &t.b}) {
                    int d = (*base)[col];
                    for (int i = 0; i < 4; ++i, b += 4, ++d) {
                        // A width that is not a multiple of 16 still uses up whole 32-byte steps,
                        // so b can run past the end.
                        if (b < stored.size()) stored[b] = at(x + d);
                        if (b + 2 < stored.size()) stored[b + 2] = at(x + d + 8);
                    }
                }
            col = col + 2 < 8 ? col + 2 : col - 6;
        }
    }
    return stored;
}

Bytes RawPicture(const PictureDesc& p) {
    constexpr std::size_t kHead = 48;
    Bytes palette = p.palette.empty() ? TestPalette(p.colours) : p.palette;
    if (p.colours == 256) palette = ToBlockOrder(palette);
    Bytes pixels = p.swizzled ? SwizzleImage(p.image, p.width, p.height, p.colours) : p.image;
    if (p.colours == 16) {
        Bytes packed((pixels.size() + 1) / 2, 0);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const bool high = (i % 2 == 0) == p.swizzled;  // first of a pair: low nibble unless swizzled
            // Pixels 1 and 2 become 0x21 unswizzled and 0x12 swizzled; an odd last pixel leaves
            // its other nibble 0.
            packed[i / 2] |= static_cast<std::uint8_t>((pixels[i] & 0x0F) << (high ? 4 : 0));
        }
        pixels = std::move(packed);
    }
    const std::size_t paletteAt = kHead;
    const std::size_t pixelAt = p.hasPalette ? paletteAt + palette.size() : kHead;
    Bytes out(kHead, 0);
    // The limit is normally the end of the pixels. With noPixels it equals their start, although
    // the pixel bytes are still appended below.
    Put32(out, 8, static_cast<std::int32_t>(p.noPixels ? pixelAt : pixelAt + pixels.size()));
    Put16(out, 16, static_cast<std::int32_t>(pixelAt));
    Put16(out, 18, static_cast<std::int32_t>(p.hasPalette ? paletteAt : pixelAt));
    Put16(out, 20, p.width);
    Put16(out, 22, p.height);
    // 256 colours are written as 16 × 16, 16 colours as 16 × 1.
    const int pw = p.colours % 16 == 0 ? 16 : p.colours;
    out[30] = static_cast<std::uint8_t>(pw);
    out[31] = static_cast<std::uint8_t>(p.colours / pw);
    Put16(out, 40, p.swizzled ? p.width / 2 : p.width);
    Put16(out, 42, p.swizzled ? p.height / 2 : p.height);
    if (p.hasPalette) out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes Picture10300(const PictureDesc& picture) { return Wrap(0x10300, RawPicture(picture)); }

Bytes List10600(const std::vector<Bytes>& entries, int zeroTail) {
    const int count = static_cast<int>(entries.size()) + zeroTail;
    Bytes content(8 + 4 * static_cast<std::size_t>(count), 0);
    Put32(content, 0, count);
    Put32(content, 4, 8);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Align(content, 16);
        // With a single entry and no zero tail, the table ends at 12, the padding brings it to 16,
        // and 16 is the offset stored.
        Put32(content, 8 + 4 * i, static_cast<std::int32_t>(content.size()));
        content.insert(content.end(), entries[i].begin(), entries[i].end());
    }
    return Wrap(0x10600, content);
}

Bytes Set10500(int w, int h, const Bytes& palette, const std::vector<Bytes>& images, const std::vector<std::int32_t>& tableOrder) {
    const auto count = static_cast<std::int32_t>(images.size());
    std::vector<std::int32_t> order = tableOrder;
    // A short order is completed from its own length on: {1, 0} with three images becomes {1, 0,
    // 2}.
    for (std::int32_t i = static_cast<std::int32_t>(order.size()); i < count; ++i) order.push_back(i);
    Bytes content(16 + 8 * static_cast<std::size_t>(count), 0);
    Put16(content, 0, count);
    // Width and height have one byte each, so they must stay below 256.
    content[2] = static_cast<std::uint8_t>(w);
    content[3] = static_cast<std::uint8_t>(h);
    Put32(content, 8, 16);
    Put32(content, 12, static_cast<std::int32_t>(content.size()));
    const Bytes stored = ToBlockOrder(palette);
    content.insert(content.end(), stored.begin(), stored.end());
    // Kept by picture number, because the table below may list the pictures in another order or
    // name one twice.
    std::vector<std::int32_t> offsets(images.size(), 0);
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (images[i].empty()) continue;
        offsets[i] = static_cast<std::int32_t>(content.size());
        content.insert(content.end(), images[i].begin(), images[i].end());
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t number = order[static_cast<std::size_t>(i)];
        Put32(content, 16 + 8 * static_cast<std::size_t>(i), number);
        const bool known = number >= 0 && number < count;
        // A number that has no picture gets 16, the start of the index table, rather than the 0 of
        // an empty picture.
        Put32(content, 20 + 8 * static_cast<std::size_t>(i), known ? offsets[static_cast<std::size_t>(number)] : 16);
    }
    return Wrap(0x10500, content);
}

Bytes NamedList200(const std::vector<NamedPicture>& pictures) {
    const auto count = static_cast<std::int32_t>(pictures.size());
    Bytes out(32 + 12 + 8 * static_cast<std::size_t>(count), 0);
    Put32(out, 0, 0x200);
    Put32(out, 32, count);
    Put32(out, 36, 12);
    // Offsets count from byte 32. With two pictures the data table is at 20, the first name at 28
    // and the first container at 60.
    Put32(out, 40, 12 + 4 * count);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Put32(out, 44 + 4 * i, static_cast<std::int32_t>(out.size() - 32));
        Bytes name(16, 0);
        // A name of 16 bytes or more fills the field and leaves no terminating zero.
        std::copy_n(pictures[i].name.begin(), std::min<std::size_t>(16, pictures[i].name.size()), name.begin());
        out.insert(out.end(), name.begin(), name.end());
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Put32(out, 44 + 4 * (pictures.size() + i), static_cast<std::int32_t>(out.size() - 32));
        out.insert(out.end(), pictures[i].container.begin(), pictures[i].container.end());
    }
    return out;
}

Bytes List600(const std::vector<Bytes>& entries) {
    const auto count = static_cast<std::int32_t>(entries.size());
    Bytes out(32 + 8 + 4 * static_cast<std::size_t>(count), 0);
    Put32(out, 0, 0x600);
    Put32(out, 32, count);
    Put32(out, 36, 8);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Padding counts from the file's start, but 32 is a multiple of 16, so the offsets are
        // aligned too: a single entry lands at byte 48, offset 16.
        Align(out, 16);
        Put32(out, 40 + 4 * i, static_cast<std::int32_t>(out.size() - 32));
        out.insert(out.end(), entries[i].begin(), entries[i].end());
    }
    return out;
}

PictureDesc TestPicture(int w, int h, int colours, bool swizzled, std::uint8_t seed, bool hasPalette) {
    PictureDesc p;
    p.width = static_cast<std::int16_t>(w);
    p.height = static_cast<std::int16_t>(h);
    p.colours = colours;
    p.image = TestImage(w, h, colours, seed);
    p.palette = TestPalette(colours, seed);
    p.swizzled = swizzled;
    p.hasPalette = hasPalette;
    return p;
}

PictureDesc FlagPicture(int w, int h, std::uint32_t first, std::uint32_t second, std::uint32_t third, bool vertical) {
    PictureDesc p;
    p.width = static_cast<std::int16_t>(w);
    p.height = static_cast<std::int16_t>(h);
    p.colours = 16;
    p.palette.assign(64, 0);
    const std::uint32_t stripes[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        // Stripe colours are 0xRRGGBB: 0xFF8000 gives 255, 128, 0.
        p.palette[4 * (i + 1)] = static_cast<std::uint8_t>(stripes[i] >> 16);
        p.palette[4 * (i + 1) + 1] = static_cast<std::uint8_t>(stripes[i] >> 8);
        p.palette[4 * (i + 1) + 2] = static_cast<std::uint8_t>(stripes[i]);
        p.palette[4 * (i + 1) + 3] = 0x80;
    }
    p.image.resize(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;  // entry 0: black
            // Integer division cuts the side into thirds: at w = 32, columns 0–10 give 0, 11–21
            // give 1 and 22–31 give 2.
            const int stripe = vertical ? x * 3 / w : y * 3 / h;
            p.image[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(border ? 0 : stripe + 1);
        }
    return p;
}

PictureDesc DiscPicture(int size, bool swizzled) {
    PictureDesc p;
    p.width = p.height = static_cast<std::int16_t>(size);
    p.colours = 256;
    p.swizzled = swizzled;
    p.palette.assign(1024, 0);
    for (int i = 0; i < 256; ++i) {
        // A ramp from slate blue at the rim to white at the centre; entry 0 is the dark ground.
        p.palette[4 * i] = static_cast<std::uint8_t>(i == 0 ? 0 : 40 + i * 215 / 255);
        p.palette[4 * i + 1] = static_cast<std::uint8_t>(i == 0 ? 60 : 70 + i * 185 / 255);
        p.palette[4 * i + 2] = static_cast<std::uint8_t>(i == 0 ? 30 : 150 + i * 105 / 255);
        p.palette[4 * i + 3] = 0x80;
    }
    p.image.resize(static_cast<std::size_t>(size * size));
    const double centre = (size - 1) / 2.0, radius = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre * 0.8, dy = y - centre * 0.8;  // light from the upper left
            const double r = (x - centre) * (x - centre) + (y - centre) * (y - centre);
            // Distance from the light point, as a share of 1.6 radii. At size 64 that is 51.2
            // pixels, so a pixel 25.6 away has d = 0.5 and index 128.
            const double d = std::min(1.0, std::sqrt(dx * dx + dy * dy) / (radius * 1.6));
            // Inside the disc the index starts at 1, because 0 is kept for the ground around it.
            p.image[static_cast<std::size_t>(y * size + x)] = r > radius * radius ? 0 : static_cast<std::uint8_t>(1 + 254 * (1.0 - d));
        }
    return p;
}

Bytes BitmapImage(const Bytes& file) {
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return {};
    const std::int32_t offBits = Get32(file, 10), w = Get32(file, 18), h = Get32(file, 22);
    const int bpp = file[28];
    // A negative height, which marks a bitmap stored top-down, is refused too: the loop below
    // reads the rows as bottom-up.
    if (w <= 0 || h <= 0 || (bpp != 4 && bpp != 8)) return {};
    // Rows are padded to whole 4-byte units: five pixels take 4 bytes at 4 bits each and 8 bytes
    // at 8 bits.
    const std::size_t stride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
    if (file.size() < static_cast<std::size_t>(offBits) + stride * static_cast<std::size_t>(h)) return {};
    Bytes image(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::int32_t y = 0; y < h; ++y) {
        const std::size_t row = static_cast<std::size_t>(offBits) + stride * static_cast<std::size_t>(h - 1 - y);
        for (std::int32_t x = 0; x < w; ++x) {
            // At 4 bits the first pixel of a pair is the high nibble, the reverse of RawPicture's
            // unswizzled order.
            const std::uint8_t v = bpp == 8 ? file[row + x] : (x % 2 == 0 ? file[row + x / 2] >> 4 : file[row + x / 2] & 0x0F);
            image[static_cast<std::size_t>(y) * w + x] = v;
        }
    }
    return image;
}

}  // namespace vantrel::testkit
