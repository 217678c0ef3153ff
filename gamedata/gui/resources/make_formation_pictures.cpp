// Draws the two pictures of the Formation page and writes them as bitmap files into the folder
// given: "pitch.bmp", the 382 × 205 pitch seen from above in 16 colours (own goal on the left,
// a broad arrow pointing to the opponent's goal on the right), and "markers.bmp", the 75 × 15
// strip in 256 colours of round markers on black (yellow goalkeeper, blue defender, green
// midfielder, red forward) followed by their common mask (black disc on white).
//
// Both are this project's own drawings, made at build time.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gamedata/formation_draw.h"
#include "media/bitmap.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

namespace {

using vantrel::Bitmap;
using vantrel::Bytes;

// The 16 colours of the pitch, as 0xRRGGBB.
enum PitchColour { kBlack, kLine, kGrassDark, kGrassLight, kArrowDark, kArrowLight, kNet, kPost, kPitchColours };
constexpr std::uint32_t kPitchPalette[kPitchColours] = {0x000000, 0xF4F8F0, 0x2E7D32, 0x388E3C,
                                                          0x43A047, 0x4CAF50, 0xB0BEC5, 0xFFFFFF};

Bitmap PaletteBitmap(int width, int height, int bits, const std::vector<std::uint32_t>& colours) {
    Bitmap b;
    const int entries = 1 << bits;
    b.palette.assign(static_cast<std::size_t>(4 * entries), 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        b.palette[4 * i] = static_cast<std::uint8_t>(colours[i]);
        b.palette[4 * i + 1] = static_cast<std::uint8_t>(colours[i] >> 8);
        b.palette[4 * i + 2] = static_cast<std::uint8_t>(colours[i] >> 16);
    }
    const std::int64_t stride = vantrel::BitmapRowBytes(width, bits);
    b.pixels.assign(static_cast<std::size_t>(stride * height), 0);
    b.file.bfType = vantrel::kBitmapType;
    b.file.bfOffBits = static_cast<std::uint32_t>(vantrel::kBitmapFileHeaderSize + vantrel::kBitmapInfoHeaderSize + b.palette.size());
    b.file.bfSize = b.file.bfOffBits + static_cast<std::uint32_t>(b.pixels.size());
    b.info.biSize = vantrel::kBitmapInfoHeaderSize;
    b.info.biWidth = width;
    b.info.biHeight = height;
    b.info.biPlanes = 1;
    b.info.biBitCount = static_cast<std::uint16_t>(bits);
    b.info.biSizeImage = static_cast<std::uint32_t>(b.pixels.size());
    b.info.biClrUsed = b.info.biClrImportant = static_cast<std::uint32_t>(entries);
    return b;
}

// Sets pixel (x, y), y counted from the top, to palette index v.
void PutIndex(Bitmap& b, int x, int y, int v) {
    const std::int64_t stride = vantrel::BitmapRowBytes(b.info.biWidth, b.info.biBitCount);
    const std::int64_t row = std::int64_t{b.info.biHeight} - 1 - y;
    if (b.info.biBitCount == 8) {
        b.pixels[static_cast<std::size_t>(row * stride + x)] = static_cast<std::uint8_t>(v);
    } else {
        std::uint8_t& cell = b.pixels[static_cast<std::size_t>(row * stride + x / 2)];
        cell = x % 2 == 0 ? static_cast<std::uint8_t>((cell & 0x0F) | v << 4) : static_cast<std::uint8_t>((cell & 0xF0) | v);
    }
}

Bytes DrawPitch() {
    constexpr int W = vantrel::kPitchWidth, H = vantrel::kPitchHeight;
    QImage image(W, H, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto colour = [](PitchColour c) { return QColor::fromRgb(kPitchPalette[c]); };

    // Grass mown in stripes across the length of the pitch.
    constexpr int kStripes = 12;
    for (int s = 0; s < kStripes; ++s) {
        const int x0 = s * W / kStripes, x1 = (s + 1) * W / kStripes;
        p.fillRect(x0, 0, x1 - x0, H, colour(s % 2 == 0 ? kGrassDark : kGrassLight));
    }

    // The broad arrow of the direction of play, drawn into the grass in a lighter shade of
    // each stripe.
    const QPolygon arrow({QPoint(112, 84), QPoint(232, 84), QPoint(232, 56), QPoint(290, 102), QPoint(232, 148),
                          QPoint(232, 120), QPoint(112, 120)});
    QImage arrowMask(W, H, QImage::Format_RGB32);
    arrowMask.fill(Qt::black);
    {
        QPainter m(&arrowMask);
        m.setRenderHint(QPainter::Antialiasing, false);
        m.setPen(Qt::NoPen);
        m.setBrush(Qt::white);
        m.drawPolygon(arrow);
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (arrowMask.pixel(x, y) == QColor(Qt::white).rgb())
                image.setPixel(x, y, colour(image.pixel(x, y) == colour(kGrassDark).rgb() ? kArrowDark : kArrowLight).rgb());

    // Lines: touch and goal lines, half-way line, centre circle, both penalty and goal areas.
    constexpr int left = 6, right = 375, top = 3, bottom = 201, midY = 102;
    p.setPen(QPen(colour(kLine), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(left, top, right - left, bottom - top);
    p.drawLine((left + right) / 2, top, (left + right) / 2, bottom);
    p.drawEllipse(QPoint((left + right) / 2, midY), 27, 27);
    p.fillRect((left + right) / 2 - 1, midY - 1, 3, 3, colour(kLine));
    for (const int side : {0, 1}) {
        const int depthBox = 54, halfBox = 58, depthGoal = 19, halfGoal = 26;
        const int x = side == 0 ? left : right - depthBox;
        const int gx = side == 0 ? left : right - depthGoal;
        p.drawRect(x, midY - halfBox, depthBox, 2 * halfBox);
        p.drawRect(gx, midY - halfGoal, depthGoal, 2 * halfGoal);
        const int spot = side == 0 ? left + 38 : right - 38;
        p.fillRect(spot - 1, midY - 1, 3, 3, colour(kLine));
        // The goal behind the line: a net between white posts.
        const int netX = side == 0 ? 1 : right + 1;
        p.fillRect(netX, midY - 13, 5, 27, colour(kNet));
        p.fillRect(netX, midY - 13, 5, 1, colour(kPost));
        p.fillRect(netX, midY + 13, 5, 1, colour(kPost));
    }
    // Corner arcs: quarter circles inside the field.
    p.setClipRect(left, top, right - left + 1, bottom - top + 1);
    for (const QPoint corner : {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom)})
        p.drawEllipse(corner, 4, 4);
    p.end();

    Bitmap b = PaletteBitmap(W, H, 4, std::vector<std::uint32_t>(kPitchPalette, kPitchPalette + kPitchColours));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint32_t rgb = image.pixel(x, y) & 0xFFFFFF;
            int index = kGrassDark;
            for (int c = 0; c < kPitchColours; ++c)
                if (kPitchPalette[c] == rgb) index = c;
            PutIndex(b, x, y, index);
        }
    return vantrel::BitmapFileBytes(b);
}

Bytes DrawMarkers() {
    constexpr int S = vantrel::kMarkerSize;
    constexpr int kShades = 48;
    // Base colours of the four categories: goalkeeper, defender, midfielder, forward.
    constexpr std::uint32_t kBase[4] = {0xFFD21F, 0x2F6FE8, 0x2FBF3A, 0xE53935};
    std::vector<std::uint32_t> colours = {0x000000, 0xFFFFFF};  // index 0 black, 1 white
    for (const std::uint32_t base : kBase)
        for (int s = 0; s < kShades; ++s) {
            // Shade s runs from the dark rim (0) through the colour to a bright highlight.
            const double t = static_cast<double>(s) / (kShades - 1);
            const auto channel = [&](int shift) {
                const double c = (base >> shift & 0xFF) / 255.0;
                const double v = t < 0.75 ? c * (0.35 + 0.65 * t / 0.75) : c + (1.0 - c) * (t - 0.75) / 0.25 * 0.8;
                return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
            };
            colours.push_back(channel(16) << 16 | channel(8) << 8 | channel(0));
        }

    Bitmap b = PaletteBitmap(vantrel::kMarkerStripWidth, S, 8, colours);
    const double centre = (S - 1) / 2.0;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double d = std::sqrt(dx * dx + dy * dy);
            const bool inside = d <= 6.8;
            PutIndex(b, vantrel::kMarkerMaskX + x, y, inside ? 0 : 1);
            for (int k = 0; k < 4; ++k) {
                int index = 0;
                if (inside) {
                    // Lit from the upper left: brighter towards (−2.5, −2.5), a dark rim outside.
                    const double hx = dx + 2.5, hy = dy + 2.5;
                    const double light = std::clamp(1.0 - std::sqrt(hx * hx + hy * hy) / 11.0, 0.0, 1.0);
                    double t = 0.45 + 0.55 * light;
                    if (d > 5.7) t = 0.15;
                    index = 2 + k * kShades + static_cast<int>(std::lround(t * (kShades - 1)));
                }
                PutIndex(b, k * S + x, y, index);
            }
        }
    return vantrel::BitmapFileBytes(b);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_formation_pictures FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = vantrel::WithSlash(argv[1]);
    vantrel::CreateFolder(folder);
    const Bytes pitch = DrawPitch();
    const Bytes markers = DrawMarkers();
    if (!vantrel::WriteWholeFile(folder + "pitch.bmp", pitch) || !vantrel::WriteWholeFile(folder + "markers.bmp", markers)) {
        std::fputs("make_formation_pictures: cannot write the pictures\n", stderr);
        return 1;
    }
    return 0;
}
