// The media handler contract: what every reader of one of the game's sound, picture or text
// containers offers the media pack, and the media kinds a load reports.
//
// A handler is created once with its pack and reloaded for every container. A failed load
// reports kind 0 and leaves whatever the handler held before; callers act only on a nonzero
// kind. Handlers never show messages.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

// What a loaded container holds.
enum MediaKind : std::int32_t {
    kMediaNone = 0,      // nothing that can be shown or played, or a failure
    kMediaPictures = 1,  // one or more pictures
    kMediaAdx = 2,       // an ADX sound
    kMediaTextList = 3,  // a list of text containers
    kMediaText = 4,      // one text container
    kMediaCes = 5,       // a CES sound
};

// The kind's name as the command line prints it beside its number ("pictures", "ADX sound"…);
// "none" for kMediaNone and any number that is not a kind.
inline const char* MediaKindName(std::int32_t kind) {
    switch (kind) {
        case kMediaPictures: return "pictures";
        case kMediaAdx: return "ADX sound";
        case kMediaTextList: return "text list";
        case kMediaText: return "texts";
        case kMediaCes: return "CES sound";
        default: return "none";
    }
}

// Picture info ("hdrbuf"): seven little-endian signed 32-bit values, see the picture handlers.
inline constexpr std::size_t kPictureInfoSize = 28;
using PictureInfo = std::array<std::uint8_t, kPictureInfoSize>;

class clsMediaHandler {
public:
    virtual ~clsMediaHandler() = default;

    // Number of items (pictures, sounds, text containers or strings) of the loaded container.
    std::int32_t lSubFileCount = 0;

    // Loads the container that starts at lFileOffset in sFilename; its kind, 0 on failure.
    // `lFileEnd` is where the file the container lies in ends: the end of its extent for a
    // file inside a disc image. No read of the container, at load or later, passes it, so a
    // length or offset that claims more than is there never reaches the image's next file;
    // what lies past it reads as past the end of a file of its own.
    virtual std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset,
                                  std::int64_t lFileEnd = BinaryFile::kNoLimit) = 0;

    // The path of the file holding item nIndex, with lFileOffset set to the item's position in
    // it; empty when there is no such item. A text container instead returns the text of
    // string nIndex and sets lFileOffset to the length of its field.
    virtual std::string ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) = 0;

    // Picture handlers: fills the picture info of item nIndex; others leave it untouched.
    virtual void GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) {
        (void)nIndex;
        (void)hdrbuf;
    }

    // The item's stored name; only named picture lists have names.
    virtual std::string GetSubFileName(std::int32_t nIndex) {
        (void)nIndex;
        return {};
    }

    // Deletes the temporary files this handler made; a missing file is not an error.
    virtual void DeleteTemporaryFile() {}
};

// Which handler reads the data at a position, recognised by its first bytes.
enum class MediaFormat {
    None,
    Pic200,     // tag 0x200: named list of compressed pictures
    Pic600,     // tag 0x600: list of picture lists or of text containers
    Pic10300,   // tag 0x10300: one compressed raw picture
    Pic10500,   // tag 0x10500: compressed set of same-sized pictures with one palette
    Pic10600,   // tag 0x10600: compressed list of pictures or of text containers
    Snd10700,   // tag 0x10700: compressed ADX sound
    Snd10C00,   // tag 0x10C00: compressed CES sound
    SndAdx,     // a plain ADX stream
    Txt400,     // tag 0x400 with equal words at 4 and 8: a text container
};

// Opens `sFilename` for reading as a view that ends at `lFileEnd` (see LoadInfo). False when
// it cannot be opened.
inline bool OpenMediaSource(BinaryFile& file, const std::string& sFilename, std::int64_t lFileEnd) {
    if (!file.Open(sFilename, BinaryFile::Mode::Read)) return false;
    file.LimitTo(lFileEnd);
    return true;
}

// Recognises the data at `position` of an open file (or of the file at `path`). Reads past the
// end of the file count as no match.
MediaFormat DetectMediaKind(BinaryFile& file, std::int64_t position);
MediaFormat DetectMediaKind(const std::string& path, std::int64_t position);
// The same for data held in memory.
MediaFormat DetectMediaKind(ByteView data, std::int64_t position);

}  // namespace vantrel
