// The Formation page's pitch: where a player's marker lies on the 382 × 205 pitch picture
// and which marker a point of the picture falls on.
//
// A placement (X, Y) — X 2–46 from the own goal line, Y 1–99 across the pitch — puts the top
// left corner of the player's 15 × 15 marker at pixel (8·X − 8, 2·Y − 10); the goalkeeper,
// who has no placement, always stands at (8, 94). The marker strip holds one sprite per role
// category (goalkeeper, defender, midfielder, forward) side by side and their common mask.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "gamedata/game_layout.h"

namespace vantrel {

inline constexpr int kPitchWidth = 382;
inline constexpr int kPitchHeight = 205;
inline constexpr int kMarkerSize = 15;
inline constexpr int kMarkerMaskX = 60;  // the mask's place in the marker strip
inline constexpr int kMarkerStripWidth = 75;

struct PitchPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PitchPoint&, const PitchPoint&) = default;
};
inline constexpr PitchPoint kGoalkeeperMarker = {8, 94};

// Where the marker of placement (X, Y) has its top left corner.
PitchPoint MarkerTopLeft(int X, int Y);
// True when point p lies on the marker of placement (X, Y).
bool OnMarker(int X, int Y, PitchPoint p);

// The placements of the ten formation slots.
struct FormationPlacements {
    std::array<int, kFormationSlotCount> x{};
    std::array<int, kFormationSlotCount> y{};
};
// The slot whose marker holds point p; where markers overlap the highest slot wins, as it is
// drawn last. Nothing when p lies on no marker.
std::optional<int> MarkerAt(const FormationPlacements& placements, PitchPoint p);

// The placement a drag to point p asks for: X = x div 8 + 1, Y = y div 2 + 1, dividing towards
// zero; the formation record keeps the result inside its ranges.
PitchPoint DragPlacement(PitchPoint p);

}  // namespace vantrel
