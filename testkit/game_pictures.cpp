/*
 * Draws faces, montage parts and boots as 256-colour indexed pictures and packs them into picture
 * lists and archives. Images and colours are made apart and meet only through the index: FaceImage
 * writes FaceIndex values that SkinPalette colours, and BootsSheetImage writes into index ranges
 * that BootsColourPalette fills. The pictures themselves carry test palettes, so the intended
 * colours appear only with the matching palette applied. Montage parts are cut out of whole faces
 * drawn by the same FaceImage, which keeps both kinds aligned.
 */
#include "testkit/game_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "testkit/picture_builder.h"

namespace vantrel::testkit {

namespace {

constexpr int kFaceW = 64;
constexpr int kFaceH = 128;
constexpr int kPartH = 64;

// Palette indexes shared by FaceImage and SkinPalette. kSkinShades is a count, not an index: the
// shades fill 1 to 31, right up to kHair, so another shade would overwrite the hair colour.
enum FaceIndex : std::uint8_t {
    kBackground = 0,
    kSkinFirst = 1,
    kSkinShades = 31,
    kHair = 32,
    kEyebrow = 33,
    kEyeWhite = 34,
    kIris = 35,
    kPupil = 36,
    kLips = 37,
    kMouth = 38,
    kNostril = 39,
};

// Face rows each montage part covers: part row r is face row r + kPartRowShift[i].
constexpr std::array<int, 3> kPartRowShift = {0, 22, 82};

// Scales above 1 can pass 255, as 247 * 1.15 = 284 does, so the value is clamped before the cast,
// which would otherwise not keep it at full brightness.
std::uint8_t Channel(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// Writes entry i as four bytes: red, green, blue and a fixed 0x80 that scale does not touch. The
// palette must already hold 4 * (i + 1) bytes.
void PutRgb(Bytes& palette, int i, std::uint32_t rgb, double scale = 1.0) {
    palette[4 * static_cast<std::size_t>(i)] = Channel((rgb >> 16 & 0xFF) * scale);
    palette[4 * static_cast<std::size_t>(i) + 1] = Channel((rgb >> 8 & 0xFF) * scale);
    palette[4 * static_cast<std::size_t>(i) + 2] = Channel((rgb & 0xFF) * scale);
    palette[4 * static_cast<std::size_t>(i) + 3] = 0x80;
}

// Expects one byte per pixel, w * h in all, and a palette of 256 four-byte entries; neither size
// is checked here.
PictureDesc Picture256(int w, int h, Bytes image, Bytes palette) {
    PictureDesc p;
    p.width = static_cast<std::int16_t>(w);
    p.height = static_cast<std::int16_t>(h);
    p.colours = 256;
    p.image = std::move(image);
    p.palette = std::move(palette);
    return p;
}

// A small picture that only carries a palette.
Bytes PaletteCarrier(const Bytes& palette, std::uint8_t seed) {
    return RawPicture(Picture256(8, 8, TestImage(8, 8, 256, seed), palette));
}

// Half the width of the head at face row y, or 0 above and below it.
double HeadHalfWidth(int y, const FaceFeatures& f) {
    constexpr double kWidth = 24.0;
    if (y < 6 || y > 124) return 0.0;
    if (y < 34) {
        // The skull is the upper half of an ellipse: t runs from 1 at row 6, where the width is 0,
        // down to 0 at row 34, where it meets the full 24. Row 20 gives t = 0.5 and about 20.8.
        const double t = (34.0 - y) / 28.0;
        return kWidth * std::sqrt(std::max(0.0, 1.0 - t * t));
    }
    // Cheeks (rows 54–81) swell with the cheek type; the jaw (from row 82) narrows to the chin,
    // round or pointed.
    const double cheek = y >= 54 ? f.cheekType * std::sin((y - 54) / 28.0 * 3.14159) * 1.2 : 0.0;
    // The cheek sine is 0 at row 54 and again at row 82, so the swelling joins skull and jaw
    // without a step. It peaks at row 68 with 1.2 pixels per cheek type.
    if (y < 82) return kWidth + cheek;
    const double t = (y - 82) / 43.0;
    const double jaw = f.chinType == 0 ? std::sqrt(std::max(0.0, 1.0 - t * t)) : std::pow(std::max(0.0, 1.0 - t), 0.7);
    // At row 103 the round jaw is about 20.9 wide and the pointed one about 15. The floor of 4
    // keeps the pointed chin from thinning to a line: at row 124 it would be only 1.7.
    return std::max(4.0, kWidth * jaw);
}

// Drops pixels outside the face canvas, so the drawing code needs no clipping of its own. It fits
// only images of kFaceW by kFaceH.
void Set(Bytes& image, int x, int y, std::uint8_t v) {
    if (x >= 0 && x < kFaceW && y >= 0 && y < kFaceH) image[static_cast<std::size_t>(y * kFaceW + x)] = v;
}

void Ellipse(Bytes& image, double cx, double cy, double rx, double ry, std::uint8_t v) {
    // The box is one pixel larger on each side because the casts truncate; the distance test below
    // decides which pixels count. Both radii must be above 0.
    for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
        for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) Set(image, x, y, v);
        }
}

// True when (x, y) lies inside the polygon (even-odd rule).
bool Inside(const std::vector<std::array<double, 2>>& poly, double x, double y) {
    bool in = false;
    // j trails i and starts at the last vertex, which closes the outline. An empty polygon skips
    // the loop and gives false.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto& a = poly[i];
        const auto& b = poly[j];
        // An edge counts only when its ends lie on different sides of y. Horizontal edges
        // therefore never reach the division, whose divisor would be 0.
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
    }
    return in;
}

}  // namespace

Bytes SkinPalette(int k) {
    constexpr std::array<std::uint32_t, 4> kTone = {0xF2C7A0, 0xD49A6A, 0x9C6640, 0x5E3A22};
    const std::uint32_t tone = kTone[static_cast<std::size_t>(std::clamp(k, 0, 3))];
    Bytes palette(1024, 0);
    // Every entry starts as grey, so the indexes the faces do not use, 40 and up, still have a
    // defined colour.
    for (int i = 0; i < 256; ++i) PutRgb(palette, i, 0x808080);
    PutRgb(palette, kBackground, 0xC9D3DD);
    // The brightness rises from 0.55 at shade 0 to 1.05 at shade 30, so a higher skin index is a
    // lighter one, as FaceImage assumes.
    for (int s = 0; s < kSkinShades; ++s) PutRgb(palette, kSkinFirst + s, tone, 0.55 + 0.5 * s / (kSkinShades - 1));
    PutRgb(palette, kHair, 0x3B2A1A);
    PutRgb(palette, kEyebrow, 0x2A1C10);
    PutRgb(palette, kEyeWhite, 0xF4F4EE);
    PutRgb(palette, kIris, 0x3A6EA5);
    PutRgb(palette, kPupil, 0x101010);
    PutRgb(palette, kLips, 0xB5525A, 0.6 + 0.1 * (3 - k));
    PutRgb(palette, kMouth, 0x4A1414);
    PutRgb(palette, kNostril, tone, 0.45);
    return palette;
}

Bytes SkinPalettePack() {
    // Slots 0 and 3 get filler palettes; kSkinPalettePictures must name the other four, or an
    // empty entry would go into the list.
    std::vector<Bytes> pictures(6);
    pictures[0] = PaletteCarrier(TestPalette(256, 11), 1);
    pictures[3] = PaletteCarrier(TestPalette(256, 33), 3);
    for (int k = 0; k < 4; ++k)
        pictures[static_cast<std::size_t>(kSkinPalettePictures[static_cast<std::size_t>(k)])] =
            PaletteCarrier(SkinPalette(k), static_cast<std::uint8_t>(20 + k));
    return List10600(pictures);
}

Bytes FaceImage(const FaceFeatures& f) {
    Bytes image(static_cast<std::size_t>(kFaceW * kFaceH), kBackground);
    // The midpoint between columns 31 and 32, about which the 64 columns mirror. Later steps paint
    // over earlier ones, so the order skin, hair, features matters.
    constexpr double cx = 31.5;
    for (int y = 0; y < kFaceH; ++y) {
        const double hw = HeadHalfWidth(y, f);
        for (int x = 0; x < kFaceW; ++x) {
            // The floor of 1 avoids a division by 0 in rows without a head, which the next line
            // then skips.
            const double d = std::abs(x - cx) / std::max(hw, 1.0);
            if (hw <= 0.0 || d > 1.0) continue;
            // Lighter in the middle of the face, darker towards its edge and under the chin.
            const double light = 1.0 - 0.75 * d * d - (y > 110 ? (y - 110) * 0.02 : 0.0);
            // Near the centre the index is about 30. At the edge d = 1 leaves a light of 0.25, and
            // 0.25 * 30 truncates to 7, giving index 8.
            Set(image, x, y, static_cast<std::uint8_t>(kSkinFirst + std::clamp(static_cast<int>(light * (kSkinShades - 1)), 0, kSkinShades - 1)));
        }
    }
    // Hair over the top of the head.
    if (f.hair != 2) {
        const int hairline = 20 + (f.hair == 3 ? 2 : 0);
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < kFaceW; ++x) {
                // Tested before the width is enlarged by 1.5; otherwise the empty rows above the
                // head would get a short stub of hair.
                if (HeadHalfWidth(y, f) <= 0.0) continue;
                const double hw = HeadHalfWidth(y, f) + 1.5;
                // Marks every other block of four columns. In those, rows above 9 get no hair and
                // keep what was painted before.
                const bool spike = f.hair == 3 && y < 12 && (x / 4) % 2 == 0;
                const bool sides = f.hair == 1 && y < 34 && std::abs(x - cx) > 20;
                if (std::abs(x - cx) <= hw && (y < hairline || sides) && !(spike && y < 9)) Set(image, x, y, kHair);
            }
    }
    // Eyebrows: thicker and more arched with the type, tilted with the angle.
    const int thick = 1 + f.eyebrowType % 3;
    const double arch = (f.eyebrowType / 3) * 0.8;
    // Angle 1 is level; 0 raises the temple end by two rows and 2 lowers it by two.
    const double tilt = (f.eyebrowAngle - 1) * 2.0;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i <= 14; ++i) {
            const double u = i / 14.0;  // 0 at the nose, 1 at the temple
            // Both brows start near the nose and run outwards, 27 down to 13 and 36 up to 50,
            // mirrored about 31.5.
            const int x = side == 0 ? 27 - i : 36 + i;
            const int y = static_cast<int>(std::lround(38.0 - arch * std::sin(u * 3.14159) + tilt * u));
            for (int t = 0; t < thick; ++t) Set(image, x, y + t, kEyebrow);
        }
    // Eyes.
    for (const double ex : {20.5, 42.5}) {
        Ellipse(image, ex, 46.0, 6.0, 2.6, kEyeWhite);
        Ellipse(image, ex, 46.0, 2.2, 2.2, kIris);
        Set(image, static_cast<int>(ex), 46, kPupil);
    }
    // Nose: a shadow down one side and nostrils, longer and wider with the type.
    const int noseLength = 12 + 2 * f.noseType;
    // Type 4 gives a length of 20 and a half width of 3, so the base falls on row 76, clear of the
    // lips around row 90.
    const int noseHalf = 2 + f.noseType % 3;
    for (int y = 56; y < 56 + noseLength; ++y) Set(image, 29, y, kNostril);
    const int base = 56 + noseLength;
    for (int x = 31 - noseHalf; x <= 32 + noseHalf; ++x) Set(image, x, base, kNostril);
    Set(image, 30 - noseHalf, base - 1, kNostril);
    Set(image, 33 + noseHalf, base - 1, kNostril);
    // Mouth and lips, wider with the mouth type, fuller with the lips size.
    const int halfMouth = f.mouthType == 0 ? 8 : 11;
    const int lip = 1 + f.lipsSize / 2;
    for (int x = 32 - halfMouth; x <= 31 + halfMouth; ++x) {
        const double u = std::abs(x - cx) / halfMouth;
        // The lip height falls off as a parabola towards the corners. With lip 1 and a half width
        // of 8, column 24 has u = 0.94 and rounds to 0, leaving just the mouth line.
        const int up = static_cast<int>(std::lround(lip * (1.0 - u * u)));
        for (int t = 1; t <= up; ++t) Set(image, x, 90 - t, kLips);
        Set(image, x, 90, kMouth);
        for (int t = 1; t <= up + (f.lipsSize > 2 ? 1 : 0); ++t) Set(image, x, 90 + t, kLips);
    }
    // A dimple on a pointed chin.
    if (f.chinType == 1) Set(image, 31, 116, kNostril);
    return image;
}

// Splits a part number from 0 to 279 into features, leaving the others at their defaults. Part 57
// has eyebrow angle 1 and type 17 / 4 = 4; part 147 (q = 27) has cheek 1 and nose 1; part 253 (q =
// 53) has mouth 1, lips 1 and chin 1. In the first two groups four numbers in a row share the same
// features.
FaceFeatures FacePartFeatures(int p) {
    FaceFeatures f;
    if (p < 120) {
        f.eyebrowType = (p % 40) / 4;
        f.eyebrowAngle = p / 40;
    } else if (p < 200) {
        const int q = p - 120;
        f.cheekType = q / 20;
        f.noseType = (q % 20) / 4;
    } else {
        const int q = p - 200;
        f.mouthType = q / 40;
        f.lipsSize = (q % 40) / 8;
        f.chinType = (q % 8) / 4;
    }
    return f;
}

Bytes FacePartImage(int p) {
    // The limits 120 and 200 must stay the same as in FacePartFeatures, or the cut would show rows
    // the chosen features do not affect.
    const int part = p < 120 ? 0 : p < 200 ? 1 : 2;
    const Bytes face = FaceImage(FacePartFeatures(p));
    Bytes image(static_cast<std::size_t>(kFaceW * kPartH), kBackground);
    for (int r = 0; r < kPartH; ++r) {
        const int y = r + kPartRowShift[static_cast<std::size_t>(part)];
        // The third part starts at face row 82, so from r = 46 on it would read past row 127;
        // those rows stay background.
        if (y < kFaceH)
            std::copy_n(face.begin() + y * kFaceW, kFaceW, image.begin() + r * kFaceW);
    }
    return image;
}

Bytes FacePartPack(int p) {
    return List10600({RawPicture(Picture256(kFaceW, kPartH, FacePartImage(p), TestPalette(256, static_cast<std::uint8_t>(p))))});
}

AfsBuilder FacePartArchive() {
    AfsBuilder archive;
    char name[32];
    for (int p = 0; p < 280; ++p) {
        std::snprintf(name, sizeof name, "part_%03d.bin", p);
        archive.Add(name, FacePartPack(p));
    }
    return archive;
}

// The different divisors make the features change out of step, so neighbouring faces differ. Face
// 57 gets eyebrow 7, angle 2, cheek 3, nose 3, chin 0, mouth 1, lips 0 and hair 1.
Bytes PrebuiltFaceImage(int n) {
    FaceFeatures f;
    f.eyebrowType = n % 10;
    f.eyebrowAngle = (n / 10) % 3;
    f.cheekType = (n / 3) % 4;
    f.noseType = (n / 7) % 5;
    f.chinType = (n / 2) % 2;
    f.mouthType = (n / 5) % 2;
    f.lipsSize = (n / 11) % 5;
    f.hair = n % 4;
    return FaceImage(f);
}

// The two palette carriers come first so that the face is picture 2.
Bytes PrebuiltFacePack(int n) {
    const auto seed = static_cast<std::uint8_t>(n);
    return List10600({PaletteCarrier(TestPalette(256, seed), seed), PaletteCarrier(TestPalette(256, seed + 1), seed),
                      RawPicture(Picture256(kFaceW, kFaceH, PrebuiltFaceImage(n), TestPalette(256, seed + 2)))});
}

AfsBuilder FaceArchive(const std::array<std::int32_t, 4>& faceCountBySkin) {
    AfsBuilder archive;
    char name[32];
    // Runs on across the skin groups, so a group starts at the sum of the counts before it: with
    // counts 10 and 5, the third group starts at entry 15.
    int n = 0;
    for (const std::int32_t count : faceCountBySkin)
        for (std::int32_t i = 0; i < count; ++i, ++n) {
            std::snprintf(name, sizeof name, "face_%03d.bin", n);
            archive.Add(name, PrebuiltFacePack(n));
        }
    return archive;
}

// Draws models 3 * s to 3 * s + 2 side by side in cells of 170 pixels. Each region adds its shade
// to its own base index (1, 48, 112, 176 or 224), and these bases must match kRanges in
// BootsColourPalette.
Bytes BootsSheetImage(int s) {
    constexpr int kW = 510, kH = 256, kCell = 170;
    Bytes image(static_cast<std::size_t>(kW * kH), 0);
    for (int j = 0; j < 3; ++j) {
        const int model = 3 * s + j;
        const double x0 = kCell * j;
        // A boot seen from the side, heel on the left: the upper, a tongue at the ankle, two
        // stripes across the upper, the sole and its studs.
        const std::vector<std::array<double, 2>> upper = {{x0 + 20, 184}, {x0 + 20, 96},  {x0 + 30, 80},
                                                          {x0 + 66, 80},  {x0 + 80, 104}, {x0 + 140, 146},
                                                          {x0 + 156, 166}, {x0 + 152, 184}};
        const std::vector<std::array<double, 2>> tongue = {{x0 + 62, 58}, {x0 + 82, 60}, {x0 + 92, 108}, {x0 + 72, 104}};
        // Position and width tell the models apart: model 4 has its stripe at 106 with a half
        // width of 9, and the thinner second one centred at 129.4.
        const double stripe = 70.0 + 9.0 * model;
        const double stripeWidth = 7.0 + 2.0 * (model % 3);
        for (int y = 40; y < 210; ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x0) + kCell; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const int shade = (y - 40) * 46 / 170;  // 0–45, darker at the top
                int v = 0;
                if (Inside(tongue, px, py)) v = 176 + std::min(47, shade);
                // Tested after the tongue, so the upper covers it where they overlap. Its shades
                // start at 1 because index 0 is the background.
                if (Inside(upper, px, py)) {
                    const double along = (px - x0) + 0.6 * (py - 80);  // lines slant backwards
                    if (std::abs(along - stripe) < stripeWidth) v = 48 + std::min(63, shade + 10);
                    else if (std::abs(along - stripe - 2.6 * stripeWidth) < stripeWidth / 2) v = 112 + std::min(63, shade + 10);
                    else if (px - x0 < 38 && py > 128) v = 112 + std::min(63, shade + 18);  // heel counter
                    else v = 1 + std::min(46, shade);
                }
                if (py >= 184 && py < 192 && px > x0 + 18 && px < x0 + 156) v = 224 + 12;                  // sole
                // Studs repeat every 18 pixels and are 7 wide. The first is 9 wide, since the
                // truncated values left of 26 are −1 and 0, which also pass the test.
                if (py >= 192 && py < 201 && static_cast<int>(px - x0 - 26) % 18 < 7 && px > x0 + 24 && px < x0 + 150)
                    v = 224 + 24;                                                                            // studs
                image[static_cast<std::size_t>(y * kW + x)] = static_cast<std::uint8_t>(v);
            }
    }
    return image;
}

Bytes BootsColourPalette(int c) {
    constexpr std::array<std::uint32_t, 9> kHue = {0, 0xF7F7F7, 0x2A2A2A, 0xD32F2F, 0x1E50C8, 0xFBC02D, 0x2E9D45, 0xA7B0B8, 0xF57C00};
    // The fixed palette of the models without colour choice, by region.
    constexpr std::array<std::uint32_t, 5> kFixed = {0x1A237E, 0xF5F5F5, 0xFFC107, 0xB71C1C, 0x9E9E9E};
    // First index and length of each region; together they cover all 256 entries without a gap.
    constexpr std::array<std::array<int, 2>, 5> kRanges = {{{0, 48}, {48, 64}, {112, 64}, {176, 48}, {224, 32}}};
    Bytes palette(1024, 0);
    for (std::size_t r = 0; r < kRanges.size(); ++r) {
        // Choice 0 gives each region its own fixed colour, while 1 to 8 use one hue for all
        // regions, told apart only by shade.
        const std::uint32_t hue = c == 0 ? kFixed[r] : kHue[static_cast<std::size_t>(std::clamp(c, 1, 8))];
        const int first = kRanges[r][0], count = kRanges[r][1];
        // Each range fades from 1.15 at its first index to 0.55 at its last, so a higher index is
        // darker.
        for (int i = 0; i < count; ++i) PutRgb(palette, first + i, hue, 1.15 - 0.6 * i / (count - 1));
    }
    // Has to follow the loop, whose first range also writes entry 0.
    PutRgb(palette, 0, 0xDDE3EA);  // the background around the boots
    return palette;
}

Bytes BootsPack() {
    std::vector<Bytes> entries;
    for (int s = 0; s < 3; ++s)
        entries.push_back(RawPicture(Picture256(510, 256, BootsSheetImage(s), TestPalette(256, static_cast<std::uint8_t>(40 + s)))));
    // The three sheets come first, so the palette of colour c is picture 3 + c.
    for (int c = 0; c <= 8; ++c) entries.push_back(PaletteCarrier(BootsColourPalette(c), static_cast<std::uint8_t>(60 + c)));
    return List10600(entries);
}

AfsBuilder BootsArchive() {
    AfsBuilder archive;
    // Fills sub-files 0 to 2, so the pack becomes sub-file 3.
    for (int i = 0; i < 3; ++i) archive.Add("boots_" + std::to_string(i) + ".bin", Pattern(64, static_cast<std::uint8_t>(i)));
    archive.Add("boots_3.bin", BootsPack());
    return archive;
}

}  // namespace vantrel::testkit
