// Drawing bitmap files into picture boxes.
//
// A picture box is a widget that keeps its drawing in a backing image, so what is drawn into it
// stays until it is cleared or drawn over, whatever repaints the widget.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <string>

#include "media/bitmap.h"

namespace vantrel {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The backing image (ARGB32 premultiplied, the widget's size); draw into it with a
    // QPainter and call update().
    QImage& Surface() { return m_surface; }
    const QImage& Surface() const { return m_surface; }

    // Fills the backing image with the background colour.
    void Clear();

    // Makes the backing image the widget's size, keeping the drawing where it still fits.
    void FitSurface();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_surface;
};

// The bitmap as an image (4-bit rows expanded to 8-bit indices); a null image when the bitmap
// has no pixels or is not a 4- or 8-bit palette bitmap whose pixels are all there.
QImage BitmapToImage(const Bitmap& bitmap);

// Draws a bitmap file, or its region (see LoadBitmapFile), at the top-left corner of the box;
// with bAutoSize the box first takes the picture's size. False when nothing was drawn.
bool DrawBitmapFile(const std::string& sFile, PictureBox& box, std::int32_t lX, std::int32_t lY, std::int32_t lWidth,
                    std::int32_t lHeight, bool bAutoSize);

}  // namespace vantrel
