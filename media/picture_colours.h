// Fitting an input picture's colours to a game picture of 16 or 256 colours.
//
// In order of preference:
//   1. A palette input with no more entries than the picture has colours is taken index for
//      index, its palette written over the picture's (so a picture exported and imported
//      unchanged keeps every index and every palette byte).
//   2. An input whose every colour is already in the picture's palette keeps the palette; each
//      pixel takes the index it has now where that index has its colour, so changing a few
//      pixels changes only those indices.
//   3. Otherwise the colours are reduced to the picture's count by a palette quantiser, dithered
//      when asked. A picture without a palette of its own (drawn with a grey ramp) keeps the
//      ramp, and each pixel takes the nearest grey.
// Alpha: the game's runs from 0 to 128 for opaque. An input with transparency gives each entry
// its alpha in that scale; an input without any leaves the stored alpha (in step 3 each new
// entry takes the alpha of the stored entry nearest in colour).
//
// Several pictures fitted at once share one palette (sets whose pictures all use one palette).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/picture_input.h"
#include "platform/bytes.h"

namespace vantrel {

// A picture's palette as the game holds it, in linear order: red, green, blue, alpha per entry.
struct StoredPalette {
    Bytes entries;
    bool own = true;  // false: no palette of its own, `entries` is the grey ramp it is drawn with
};

// The game's alpha (0–128) for a file's alpha (0–255).
std::uint8_t GameAlpha(std::uint8_t alpha);

// Fits `pictures` (all of them at least as many pixels as `current` gives indices) to one palette
// of `colours` entries (16 or 256). `current[i]` holds picture i's indices as stored now, rows
// from the top. On success `indices[i]` holds picture i's new indices and `palette` the new
// palette (linear order, `colours` entries; unchanged when the picture has no palette of its
// own). False, with `error` set, when the quantiser fails.
bool FitColours(const std::vector<const InputPicture*>& pictures, const std::vector<Bytes>& current,
                const StoredPalette& stored, std::int32_t colours, bool dither, std::vector<Bytes>& indices, Bytes& palette,
                std::string& error);

}  // namespace vantrel
