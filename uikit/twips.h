// Twips, the unit the toolkit's windows are laid out in: 15 twips make one pixel at 96 dpi.
#pragma once

#include <QWidget>
#include <algorithm>

namespace vantrel {

inline constexpr int kTwipsPerPixel = 15;

// Twips to pixels, rounded to the nearest pixel.
constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
// Pixels to twips.
constexpr int Tw(int pixels) { return pixels * kTwipsPerPixel; }

// Places `w` at a rectangle given in twips; a negative width or height (a window shrunk below
// its layout) becomes 0.
inline void PlaceTw(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(Px(left), Px(top), std::max(0, Px(width)), std::max(0, Px(height)));
}

}  // namespace vantrel
