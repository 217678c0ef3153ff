/*
 * Turns 4- and 8-bit palette bitmaps into images and keeps what is drawn in a backing image from
 * which the widget repaints itself. DrawBitmapFile loads the file, has BitmapToImage check and
 * convert it, copies the result into the box's surface and calls update(). The later paint event
 * only copies the exposed part of that surface. Resizing goes through FitSurface, which keeps
 * surface and widget the same size.
 */
#include "media/gui/bitmap_draw.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace vantrel {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // Qt no longer erases the background before a paint event, so paintEvent must cover the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // At least 1 x 1, because a QImage with a zero side is null and cannot be painted on.
    m_surface = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    Clear();
}

void PictureBox::Clear() {
    m_surface.fill(palette().color(QPalette::Window));
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.drawImage(event->rect().topLeft(), m_surface, event->rect());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitSurface();
}

void PictureBox::FitSurface() {
    const QSize wanted(std::max(1, width()), std::max(1, height()));
    if (m_surface.size() == wanted) return;
    // The drawing is kept where it still fits; new area takes the background colour.
    QImage grown(wanted, QImage::Format_ARGB32_Premultiplied);
    grown.fill(palette().color(QPalette::Window));
    QPainter painter(&grown);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_surface);
    // The painter must let go of the image before it is moved from.
    painter.end();
    m_surface = std::move(grown);
}

QImage BitmapToImage(const Bitmap& bitmap) {
    const BitmapInfoHeader& info = bitmap.info;
    if (info.biWidth <= 0 || info.biHeight <= 0 || info.biCompression != 0) return {};
    if (info.biBitCount != 4 && info.biBitCount != 8) return {};
    const std::int64_t stride = BitmapRowBytes(info.biWidth, info.biBitCount);
    if (static_cast<std::int64_t>(bitmap.pixels.size()) < stride * info.biHeight) return {};

    QImage image(info.biWidth, info.biHeight, QImage::Format_Indexed8);
    if (image.isNull()) return {};
    // Indices past the stored palette draw black, as they would from a zero-filled table.
    QList<QRgb> colours(256, qRgb(0, 0, 0));
    const std::size_t entries = std::min<std::size_t>(256, bitmap.palette.size() / 4);
    // Palette entries take four bytes, blue first, then green and red; the fourth is ignored.
    for (std::size_t i = 0; i < entries; ++i)
        colours[static_cast<qsizetype>(i)] =
            qRgb(bitmap.palette[4 * i + 2], bitmap.palette[4 * i + 1], bitmap.palette[4 * i]);
    image.setColorTable(colours);
    for (int y = 0; y < info.biHeight; ++y) {
        // With a height of 3, y = 0 reads stored row 2 and y = 2 reads row 0.
        const std::uint8_t* row = bitmap.pixels.data() + stride * (info.biHeight - 1 - y);  // bottom-up
        uchar* line = image.scanLine(y);
        if (info.biBitCount == 8) {
            std::copy_n(row, info.biWidth, line);
        } else {
            // The high nibble is the left pixel: byte 0x3A gives indices 3 and 10.
            for (int x = 0; x < info.biWidth; ++x) line[x] = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        }
    }
    return image;
}

bool DrawBitmapFile(const std::string& sFile, PictureBox& box, std::int32_t lX, std::int32_t lY, std::int32_t lWidth,
                    std::int32_t lHeight, bool bAutoSize) {
    Bitmap bitmap;
    if (!LoadBitmapFile(sFile, lX, lY, lWidth, lHeight, bitmap)) return false;
    // Null for a bitmap without pixels, too.
    const QImage image = BitmapToImage(bitmap);
    // Checked before the box is resized, so a failed load leaves its size and drawing alone.
    if (image.isNull()) return false;
    if (bAutoSize) {
        box.resize(image.width(), image.height());
        box.FitSurface();  // a hidden box gets its resize event only when shown
    }
    QPainter painter(&box.Surface());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
    painter.end();
    box.update();
    return true;
}

}  // namespace vantrel
