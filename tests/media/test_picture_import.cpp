// Pictures back into their containers: every container kind and both colour depths, swizzled and
// plain, checked against the test kit's own writer (an imported picture must give the bytes the
// kit writes for that picture), against the media pack (what the viewer then shows), and for the
// refusals that must leave the container alone.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <set>

#include <cmath>
#include <cstring>
#include <functional>

#include "media/compressed_wrapper.h"
#include "media/media_pack.h"
#include "media/picture_import.h"
#include "media/picture_input.h"
#include "testkit/container_builder.h"
#include "testkit/picture_builder.h"
#include "testkit/temp_folder.h"

namespace vantrel {
namespace {

using testkit::PictureDesc;

// A picture of the kit's test pattern; the seed changes the pixels only, so two seeds share one
// palette.
PictureDesc Pattern(int w, int h, int colours, bool swizzled, std::uint8_t seed) {
    PictureDesc p = testkit::TestPicture(w, h, colours, swizzled, 0);
    p.image = testkit::TestImage(w, h, colours, seed);
    return p;
}

struct Kind {
    const char* name;
    int picture;  // the number of the picture the case replaces
    std::function<Bytes(const PictureDesc&)> build;  // the container with that picture in it
};

// Every container kind, each with its picture among others that must stay as they are.
std::vector<Kind> Kinds() {
    const PictureDesc other = Pattern(16, 4, 16, false, 9);
    return {
        {"10300", 0, [](const PictureDesc& p) { return testkit::Picture10300(p); }},
        {"10600 raw", 1, [=](const PictureDesc& p) { return testkit::List10600({testkit::RawPicture(other), testkit::RawPicture(p)}); }},
        {"10600 compressed", 1,
         [=](const PictureDesc& p) { return testkit::List10600({testkit::Picture10300(other), testkit::Picture10300(p)}); }},
        {"200", 1,
         [=](const PictureDesc& p) {
             return testkit::NamedList200({{"SPAIN", testkit::Picture10300(other)}, {"FRANCE", testkit::Picture10300(p)}});
         }},
        {"600", 2,
         [=](const PictureDesc& p) {
             return testkit::List600({testkit::List10600({testkit::RawPicture(other), testkit::RawPicture(other)}),
                                      testkit::List10600({testkit::RawPicture(p)})});
         }},
    };
}

struct Depth {
    int colours;
    bool swizzled;
};
constexpr Depth kDepths[] = {{16, false}, {16, true}, {256, false}, {256, true}};

class Files {
public:
    // What the media pack makes of a container: picture k as a file of the given extension.
    Bytes Export(const Bytes& container, int k, const std::string& ext) {
        const std::string in = dir.File("c.bin"), out = dir.File("p" + ext);
        testkit::WriteFile(in, container);
        clsMediaPack pack;
        Bytes file;
        if (pack.LoadInfo(in, 0) == kMediaPictures && pack.SavePicture(k, out)) file = testkit::ReadFile(out);
        pack.DeleteTemporaryFile();
        return file;
    }
    // Every picture of a container as the bitmap file the viewer draws.
    std::vector<Bytes> Bitmaps(const Bytes& container) {
        const std::string in = dir.File("c.bin");
        testkit::WriteFile(in, container);
        clsMediaPack pack;
        std::vector<Bytes> all;
        if (pack.LoadInfo(in, 0) == kMediaPictures)
            for (std::int32_t k = 0; k < pack.GetSubPicCount(); ++k)
                all.push_back(pack.SaveImage(k, dir.File("b.bmp")) ? testkit::ReadFile(dir.File("b.bmp")) : Bytes());
        pack.DeleteTemporaryFile();
        return all;
    }
    testkit::TempDir dir;
};

InputPicture Read(const Bytes& file) {
    InputPicture p;
    std::string error;
    EXPECT_TRUE(ReadInputPicture(file, "in", 0, 0, p, error)) << error;
    return p;
}

// The container with picture k replaced; fails the test when the import refuses.
Bytes Replace(const Bytes& container, int k, const InputPicture& picture, std::vector<std::int32_t>* changed = nullptr,
              bool dither = false) {
    Bytes out;
    std::vector<std::int32_t> numbers;
    std::string error;
    EXPECT_TRUE(ReplacePictures(container, {{k, picture}}, dither, out, numbers, error)) << error;
    if (changed) *changed = numbers;
    return out;
}

// The container with every wrapper it is made of decompressed: the bytes before its first
// entry, then each entry flattened in turn. Two containers that agree here differ only in how
// their streams were compressed (and in what follows their last entry).
Bytes Flat(const Bytes& container);

Bytes FlatEntries(const Bytes& data, std::int64_t origin, std::int32_t count, std::int64_t table) {
    std::int64_t first = static_cast<std::int64_t>(data.size());
    for (std::int32_t i = 0; i < count; ++i) first = std::min<std::int64_t>(first, origin + ReadInt32LE(data, table + 4 * i));
    Bytes out(data.begin(), data.begin() + first);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t at = origin + ReadInt32LE(data, table + 4 * i);
        const std::int64_t length = ReadUInt32LE(data, at) == 0x400 ? 0 : 32 + ReadInt32LE(data, at + 4);
        const Bytes flat = length == 0 ? Bytes() : Flat(Bytes(data.begin() + at, data.begin() + at + length));
        out.insert(out.end(), flat.begin(), flat.end());
    }
    return out;
}

Bytes Flat(const Bytes& container) {
    const std::uint32_t tag = ReadUInt32LE(container, 0);
    if (tag == 0x200 || tag == 0x600)
        return FlatEntries(container, 32, ReadInt32LE(container, 32), 32 + ReadInt32LE(container, tag == 0x200 ? 40 : 36));
    Bytes content;
    if (InflateWrapperBuffer(container, content) <= 0) return container;
    if (tag == 0x10600 && ReadUInt32LE(content, ReadInt32LE(content, ReadInt32LE(content, 4))) == 0x10300)
        return FlatEntries(content, 0, ReadInt32LE(content, 0), ReadInt32LE(content, 4));
    return content;
}

Bytes WritePng(int w, int h, const Bytes& rgba, bool alpha) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Bytes pixels;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        pixels.insert(pixels.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i), rgba.begin() + static_cast<std::ptrdiff_t>(i) + (alpha ? 4 : 3));
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes file(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr));
    file.resize(size);
    return file;
}

// The linear RGBA colours of a picture description, pixel by pixel.
Bytes Colours(const PictureDesc& p) {
    Bytes rgba;
    for (const std::uint8_t index : p.image) rgba.insert(rgba.end(), p.palette.begin() + 4 * index, p.palette.begin() + 4 * index + 4);
    return rgba;
}

TEST(PictureImport, AnExportedPictureImportsBackToTheSameContainer) {
    Files files;
    for (const Kind& kind : Kinds())
        for (const Depth d : kDepths)
            for (const char* ext : {".png", ".bmp"}) {
                SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(d.colours) + (d.swizzled ? " swizzled " : " plain ") + ext);
                const Bytes container = kind.build(Pattern(32, 16, d.colours, d.swizzled, 1));
                std::vector<std::int32_t> changed{-1};
                EXPECT_EQ(Replace(container, kind.picture, Read(files.Export(container, kind.picture, ext)), &changed), container);
                EXPECT_TRUE(changed.empty());
            }
}

TEST(PictureImport, AnotherPictureGivesTheBytesTheKitWritesForIt) {
    // Index for index from the export of another picture of the same palette; the result must
    // be what the kit itself stores for that picture, down to the order of swizzled nibbles.
    Files files;
    for (const Kind& kind : Kinds())
        for (const Depth d : kDepths) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(d.colours) + (d.swizzled ? " swizzled" : " plain"));
            const Bytes before = kind.build(Pattern(32, 16, d.colours, d.swizzled, 1));
            const Bytes wanted = kind.build(Pattern(32, 16, d.colours, d.swizzled, 2));
            std::vector<std::int32_t> changed;
            const Bytes after = Replace(before, kind.picture, Read(files.Export(wanted, kind.picture, ".png")), &changed);
            EXPECT_EQ(changed, std::vector<std::int32_t>{kind.picture});
            EXPECT_EQ(files.Bitmaps(after), files.Bitmaps(wanted));
            EXPECT_EQ(Flat(after), Flat(wanted));
        }
}

TEST(PictureImport, AFewChangedPixelsOfATrueColourPictureChangeOnlyTheirIndices) {
    Files files;
    for (const Depth d : kDepths) {
        SCOPED_TRACE(std::to_string(d.colours) + (d.swizzled ? " swizzled" : " plain"));
        PictureDesc picture = Pattern(32, 16, d.colours, d.swizzled, 1);
        const Bytes before = testkit::Picture10300(picture);
        for (const int pixel : {0, 17, 300, 511}) picture.image[pixel] = static_cast<std::uint8_t>((picture.image[pixel] + 5) % d.colours);
        // A true-colour file whose colours are all in the palette.
        const Bytes png = WritePng(32, 16, Colours(picture), false);
        const Bytes after = Replace(before, 0, Read(png));
        EXPECT_EQ(Flat(after), Flat(testkit::Picture10300(picture)));
        const Bytes a = Flat(before), b = Flat(after);
        ASSERT_EQ(a.size(), b.size());
        int differing = 0;
        for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
        EXPECT_LE(differing, 4);
        EXPECT_GE(differing, 1);
    }
}

double Psnr(const Bytes& a, const Bytes& b) {
    double error = 0;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3) continue;
        error += (a[i] - b[i]) * static_cast<double>(a[i] - b[i]);
        ++n;
    }
    return error == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / (error / n));
}

// What the picture looks like after the import, as red-green-blue-alpha pixels.
Bytes Shown(const Bytes& container, int k) {
    InputPicture now;
    EXPECT_TRUE(CurrentPicture(container, k, now));
    return now.Rgba();
}

TEST(PictureImport, ATrueColourPictureIsReducedWithABoundedError) {
    // A smooth picture of 4096 colours spread over the whole colour space, far more than either
    // depth holds. Measured against the input: 256 colours 32.3 dB (31.6 dB dithered), 16
    // colours 20.9 dB (19.6 dB dithered); the bounds leave room for the quantiser's own changes
    // across versions. A picture whose reduction went wrong (a misplaced palette block, a wrong
    // nibble order) lands near 10 dB.
    constexpr int w = 64, h = 64;
    Bytes rgba(4 * w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = rgba.data() + 4 * (y * w + x);
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 4);
            p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y) / 9.0));
            p[3] = 255;
        }
    const InputPicture input = Read(WritePng(w, h, rgba, false));
    struct Case {
        int colours;
        bool dither;
        double bound;
    } cases[] = {{256, false, 30.0}, {256, true, 29.0}, {16, false, 19.0}, {16, true, 18.0}};
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.colours) + (c.dither ? " dithered" : ""));
        const Bytes container = testkit::Picture10300(Pattern(w, h, c.colours, true, 1));
        std::vector<std::int32_t> changed;
        const Bytes after = Replace(container, 0, input, &changed, c.dither);
        EXPECT_EQ(changed, std::vector<std::int32_t>{0});
        const double psnr = Psnr(Shown(after, 0), rgba);
        EXPECT_GE(psnr, c.bound);
    }
}

TEST(PictureImport, AlphaFollowsTheInputWhereItHasAny) {
    PictureDesc picture = Pattern(16, 4, 16, false, 1);
    const Bytes container = testkit::Picture10300(picture);
    // New colours without transparency: the palette changes, its alpha stays as stored.
    InputPicture opaque = Read(WritePng(16, 4, Colours(picture), false));
    for (std::size_t i = 0; i < opaque.rgba.size(); i += 4) opaque.rgba[i] ^= 0x40;
    InputPicture now;
    ASSERT_TRUE(CurrentPicture(Replace(container, 0, opaque), 0, now));
    const Bytes stored = Flat(Replace(container, 0, opaque));
    const std::int16_t paletteAt = ReadInt16LE(stored, 18);
    std::set<std::uint8_t> alphas;
    for (int i = 0; i < 16; ++i) alphas.insert(stored[paletteAt + 4 * i + 3]);
    std::set<std::uint8_t> kept;
    for (int i = 0; i < 16; ++i) kept.insert(picture.palette[4 * i + 3]);
    EXPECT_TRUE(std::includes(kept.begin(), kept.end(), alphas.begin(), alphas.end()));

    // A half-transparent input: its alpha in the game's scale, 128 for opaque.
    Bytes rgba = Colours(picture);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i + 3] = (i / 4) % 2 == 0 ? 255 : 0;
    const Bytes translucent = Flat(Replace(container, 0, Read(WritePng(16, 4, rgba, true))));
    std::set<std::uint8_t> got;
    for (int i = 0; i < 16; ++i) got.insert(translucent[paletteAt + 4 * i + 3]);
    EXPECT_TRUE(got.count(128));
    EXPECT_TRUE(got.count(0));
}

TEST(PictureImport, ASharedPaletteIsFittedForEveryPictureOfTheSet) {
    // Two pictures of a set; the first gets colours the palette lacks. Both must still show
    // what they should: the new one its colours, the other its old ones.
    Bytes palette = testkit::TestPalette(256);
    const Bytes first = testkit::TestImage(8, 4, 256, 1), second = testkit::TestImage(8, 4, 256, 2);
    const Bytes set = testkit::Set10500(8, 4, palette, {first, second}, {1, 0});
    Bytes wanted(4 * 32);
    for (int i = 0; i < 32; ++i) wanted[4 * i] = static_cast<std::uint8_t>(i * 7), wanted[4 * i + 1] = 3, wanted[4 * i + 2] = 200, wanted[4 * i + 3] = 255;
    std::vector<std::int32_t> changed;
    const Bytes after = Replace(set, 0, Read(WritePng(8, 4, wanted, false)), &changed);
    EXPECT_EQ(changed.front(), 0);
    const auto rgb = [](Bytes b) {
        for (std::size_t i = 3; i < b.size(); i += 4) b[i] = 0;
        return b;
    };
    EXPECT_EQ(rgb(Shown(after, 0)), rgb(wanted));
    PictureDesc old;
    old.image = second;
    old.palette = palette;
    EXPECT_EQ(rgb(Shown(after, 1)), rgb(Colours(old)));
}

TEST(PictureImport, APictureThatNoLongerFitsMovesTheEntriesAfterIt) {
    // Noise compresses far worse than the pattern: the new picture outgrows its place, and every
    // later entry and name must move with the tables.
    Files files;
    const PictureDesc noisy = Pattern(32, 16, 256, false, 1);
    PictureDesc small = noisy;
    std::fill(small.image.begin(), small.image.end(), 0);
    const std::vector<std::pair<const char*, std::function<Bytes(const PictureDesc&)>>> lists = {
        {"200", [&](const PictureDesc& p) { return testkit::NamedList200({{"A", testkit::Picture10300(p)}, {"B", testkit::Picture10300(small)}}); }},
        {"10600", [&](const PictureDesc& p) { return testkit::List10600({testkit::Picture10300(p), testkit::Picture10300(small)}); }},
        {"600", [&](const PictureDesc& p) {
             return testkit::List600({testkit::List10600({testkit::RawPicture(p)}), testkit::List10600({testkit::RawPicture(small)})});
         }},
    };
    for (const auto& [name, build] : lists) {
        SCOPED_TRACE(name);
        const Bytes before = build(small);
        const Bytes after = Replace(before, 0, Read(files.Export(build(noisy), 0, ".png")));
        EXPECT_GT(after.size(), before.size());
        EXPECT_EQ(files.Bitmaps(after), files.Bitmaps(build(noisy)));
        std::vector<PictureShape> shapes;
        std::string error;
        ASSERT_TRUE(ListContainerPictures(after, shapes, error)) << error;
        if (std::string(name) == "200") {
            EXPECT_EQ(shapes[1].name, "B");
        }
    }
}

TEST(PictureImport, RefusalsSayWhyAndChangeNothing) {
    Files files;
    const Bytes flag = testkit::Picture10300(Pattern(32, 16, 16, false, 1));
    const InputPicture right = Read(files.Export(flag, 0, ".png"));
    InputPicture tooSmall = right;
    tooSmall.width = 16;
    Bytes truncated = flag;
    truncated.resize(40);
    Bytes badTable = testkit::NamedList200({{"A", flag}});
    WriteInt32LE(badTable, 40, 1 << 20);
    PictureDesc empty = Pattern(32, 16, 16, false, 1);
    empty.noPixels = true;
    // A list whose second entry starts inside the first: writing one would rewrite the other.
    const Bytes list = testkit::List10600({testkit::RawPicture(Pattern(32, 16, 16, false, 1)), testkit::RawPicture(Pattern(32, 16, 16, false, 2))});
    Bytes content;
    ASSERT_GT(InflateWrapperBuffer(list, content), 0);
    WriteInt32LE(content, 12, ReadInt32LE(content, 8) + 64);
    const Bytes overlapping = testkit::Wrap(0x10600, content);
    struct Case {
        const char* what;
        Bytes container;
        int picture;
        InputPicture input;
        const char* says;
    } cases[] = {
        {"wrong size", flag, 0, tooSmall, "must be 32 \xC3\x97 16 pixels"},
        {"no such picture", flag, 3, right, "no picture 3"},
        {"truncated wrapper", truncated, 0, right, "damaged"},
        {"table past the end", badTable, 0, right, "damaged"},
        {"texts", testkit::TextList10600({testkit::TextContainer({{"Roma"}})}), 0, right, "texts"},
        {"not a container", Bytes(64, 7), 0, right, "not a picture container"},
        {"no pixels", testkit::Picture10300(empty), 0, right, "no pixels"},
        {"overlapping entries", overlapping, 0, Read(files.Export(testkit::Picture10300(Pattern(32, 16, 16, false, 3)), 0, ".png")), "overlap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out{1, 2, 3};
        std::vector<std::int32_t> changed;
        std::string error;
        EXPECT_FALSE(ReplacePictures(c.container, {{c.picture, c.input}}, false, out, changed, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(out, (Bytes{1, 2, 3}));
    }
}

TEST(PictureInput, ReadsTheKindsItKnowsAndRefusesTheRest) {
    Files files;
    const Bytes flag = testkit::Picture10300(Pattern(32, 16, 16, false, 1));
    const Bytes disc = testkit::Picture10300(Pattern(32, 16, 256, false, 1));
    const Bytes bmp16 = files.Export(flag, 0, ".bmp"), bmp256 = files.Export(disc, 0, ".bmp");
    InputPicture p;
    std::string error;
    for (const Bytes* bmp : {&bmp16, &bmp256}) {
        ASSERT_TRUE(ReadInputPicture(*bmp, "in.bmp", 32, 16, p, error)) << error;
        EXPECT_TRUE(p.paletted);
        EXPECT_EQ(p.indices.size(), 32u * 16u);
    }
    // A 24-bit top-down bitmap, as image editors save them.
    Bytes bmp24(54 + 3 * 4 * 2, 0);
    bmp24[0] = 'B', bmp24[1] = 'M';
    WriteUInt32LE(bmp24, 10, 54);
    WriteInt32LE(bmp24, 14, 40);
    WriteInt32LE(bmp24, 18, 4);
    WriteInt32LE(bmp24, 22, -2);
    WriteInt16LE(bmp24, 28, 24);
    bmp24[54] = 1, bmp24[55] = 2, bmp24[56] = 3;  // blue, green, red of the top-left pixel
    ASSERT_TRUE(ReadInputPicture(bmp24, "in.bmp", 0, 0, p, error)) << error;
    EXPECT_EQ((Bytes(p.rgba.begin(), p.rgba.begin() + 4)), (Bytes{3, 2, 1, 255}));

    Bytes rle = bmp256;
    WriteUInt32LE(rle, 30, 1);
    Bytes cutPng = files.Export(flag, 0, ".png");
    cutPng.resize(cutPng.size() / 2);
    Bytes hugePng = WritePng(1, 1, Bytes(4, 9), false);
    // A head claiming 60000 × 60000 pixels (the sizes big-endian, the chunk's check sum made again).
    WriteUInt32BE(hugePng, 16, 60000);
    WriteUInt32BE(hugePng, 20, 60000);
    WriteUInt32BE(hugePng, 29, static_cast<std::uint32_t>(crc32(0, hugePng.data() + 12, 17)));
    struct Case {
        const char* what;
        Bytes file;
        std::int32_t w, h;
        const char* says;
    } cases[] = {
        {"another size", bmp16, 16, 16, "is 32 \xC3\x97 16 pixels; the picture is 16 \xC3\x97 16"},
        {"compressed bitmap", rle, 0, 0, "compressed"},
        {"cut PNG", cutPng, 0, 0, "damaged PNG"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, 0, 0, "neither a PNG nor a bitmap"},
        {"huge claim", hugePng, 0, 0, "no picture of the game can be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(ReadInputPicture(c.file, "in", c.w, c.h, p, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace vantrel
