/*
 * Converts between placements and pitch pixels by integer arithmetic alone, 8 pixels per X step
 * and 2 per Y step, without clamping.
 */
#include "gamedata/formation_draw.h"

namespace vantrel {

PitchPoint MarkerTopLeft(int X, int Y) { return {8 * X - 8, 2 * Y - 10}; }

bool OnMarker(int X, int Y, PitchPoint p) {
    // Strict bounds leave out the marker's left column and top row: X = 2 starts at pixel 8 but
    // accepts 9 to 22.
    return 8 * X - 8 < p.x && p.x < 8 * X + 7 && 2 * Y - 10 < p.y && p.y < 2 * Y + 5;
}

std::optional<int> MarkerAt(const FormationPlacements& placements, PitchPoint p) {
    for (int i = kFormationSlotCount - 1; i >= 0; --i)
        if (OnMarker(placements.x[static_cast<std::size_t>(i)], placements.y[static_cast<std::size_t>(i)], p)) return i;
    return std::nullopt;
}

// Pixels 8 to 15 all give X = 2.
PitchPoint DragPlacement(PitchPoint p) { return {p.x / 8 + 1, p.y / 2 + 1}; }

}  // namespace vantrel
