// Pictures back into the game's picture containers: the inverse of the picture handlers and of
// the bitmap builder.
//
// Given a container (a whole sub-file: the container from its first byte, possibly followed by
// bytes of its own) and new pictures of the same sizes, the container is made again with those
// pictures in place of the old ones:
//   - indices packed 4 or 8 bits a pixel in the stored order, swizzled where the picture is
//     stored swizzled (the exact inverse of the reading order), rows from the top;
//   - the palette written in the hardware's block order (256 colours), alpha in the game's scale;
//   - every other byte as it was; a compressed container or picture is deflated again into its
//     32-byte wrapper with its own tag, and only when one of its pictures changed;
//   - a compressed picture inside a list that no longer fits before the next entry moves every
//     later entry on, by a whole multiple of their alignment, and the tables follow.
// Pictures that share one palette (0x10500) are fitted to one palette together. Picture numbers
// are those the media pack gives: the pictures of a list of lists count on from list to list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/picture_input.h"
#include "platform/bytes.h"

namespace vantrel {

// What the import needs to know of one picture of a container.
struct PictureShape {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t colours = 0;  // 16 or 256 for a picture that can be replaced
    bool swizzled = false;     // stored in the texture-memory order
    std::string name;          // the stored name where the container names its pictures
    // Why the picture cannot be replaced ("has no pixels", "has 4 colours"); empty when it can.
    std::string refusal;
};

// The pictures of the container at the start of `container`, by number. False, with `error`
// saying why, when it is not a picture container or is damaged.
bool ListContainerPictures(ByteView container, std::vector<PictureShape>& shapes, std::string& error);

// The current picture nIndex of a container as an input picture would hold it (indices rows from
// the top, the palette in linear order with the file's alpha scale): what importing changes
// nothing with. False when there is no such picture or it cannot be read.
bool CurrentPicture(ByteView container, std::int32_t nIndex, InputPicture& out);
// Every picture that can be read so, by number, in one walk over the container.
bool CurrentPictures(ByteView container, std::map<std::int32_t, InputPicture>& out);

struct PictureReplacement {
    std::int32_t nIndex = 0;
    InputPicture picture;
};

// `out` receives the container with the pictures replaced and `changed` the numbers of those
// whose stored bytes changed (when none did, `out` is the container unchanged). False, with
// `error` saying why and `out` untouched, when the container is damaged or not a picture
// container, a number is not one of its pictures or cannot be replaced, a picture's size differs
// from the stored one ("Picture 2 must be 32 × 16 pixels; X is 16 × 16."), two replacements put
// different pictures in one place, or a table would have to reach past 32-bit offsets.
bool ReplacePictures(ByteView container, const std::vector<PictureReplacement>& replacements, bool dither, Bytes& out,
                     std::vector<std::int32_t>& changed, std::string& error);

}  // namespace vantrel
