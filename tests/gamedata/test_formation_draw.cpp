// The formation page's pitch geometry: where markers lie, which marker a point falls on, and
// where a drag puts a player.
#include <gtest/gtest.h>

#include "gamedata/formation_draw.h"

using namespace vantrel;

TEST(FormationDraw, MarkersLieAtTheirPlacement) {
    EXPECT_EQ(MarkerTopLeft(13, 26), (PitchPoint{96, 42}));
    EXPECT_EQ(MarkerTopLeft(2, 1), (PitchPoint{8, -8}));
    EXPECT_EQ(MarkerTopLeft(46, 99), (PitchPoint{360, 188}));
    // The marker's inside is the open rectangle 8X − 8 < x < 8X + 7, 2Y − 10 < y < 2Y + 5.
    const struct {
        PitchPoint p;
        bool on;
    } cases[] = {
        {{96, 50}, false}, {{97, 50}, true}, {{110, 50}, true}, {{111, 50}, false},
        {{100, 42}, false}, {{100, 43}, true}, {{100, 56}, true}, {{100, 57}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(OnMarker(13, 26, c.p), c.on) << c.p.x << "," << c.p.y;
}

TEST(FormationDraw, ThePointFindsTheLatestMarkerOverIt) {
    FormationPlacements placements;
    for (int i = 0; i < kFormationSlotCount; ++i) {
        placements.x[static_cast<std::size_t>(i)] = 4 + 4 * i;
        placements.y[static_cast<std::size_t>(i)] = 50;
    }
    EXPECT_EQ(MarkerAt(placements, {8 * 8 - 8 + 5, 95}), 1);
    EXPECT_FALSE(MarkerAt(placements, {2, 2}));
    // Slots 3 and 7 on top of each other: the later one wins, as it is drawn last.
    placements.x[7] = placements.x[3];
    EXPECT_EQ(MarkerAt(placements, {8 * placements.x[3] - 2, 95}), 7);
}

TEST(FormationDraw, DraggingMapsWholePixelsToPlacements) {
    const struct {
        PitchPoint pointer, placement;
    } cases[] = {
        {{100, 51}, {13, 26}}, {{0, 0}, {1, 1}}, {{7, 1}, {1, 1}}, {{8, 2}, {2, 2}},
        {{381, 204}, {48, 103}},  // beyond the ranges: the record clamps
        {{-9, -3}, {0, 0}},       // dividing towards zero, as the pointer leaves the picture
    };
    for (const auto& c : cases) EXPECT_EQ(DragPlacement(c.pointer), c.placement) << c.pointer.x << "," << c.pointer.y;
}
