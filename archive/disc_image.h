// A game disc image (ISO 9660): the files it holds and where each lies in the image.
//
// The game's archives and executable lie inside the image as contiguous extents, so every
// change the toolkit makes in place (an import into a reserved space, the editor's save) can be
// made inside the image at the file's own offset without rebuilding it. Only the extents are
// read from the image's directory structure; it is never written.
//
// The directory structure is read record by record (archive/iso9660_records.h: Joliet and Rock
// Ridge names where present), each folder once.
// A damaged image (no volume descriptor, a folder or file extent past the end of the image, a
// folder that contains itself, a folder record running past its sector, folders or Rock Ridge
// continuation areas claiming more than the image holds, a path longer than 4096 bytes) is
// refused as a whole with a reason.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

namespace vantrel {

struct DiscImageFile {
    std::string sPath;         // "/DATA_E.AFS", "/MODULES/IOP.IRX": "/"-separated from the root
    std::int64_t lOffset = 0;  // byte offset of the file's extent in the image
    std::int64_t lSize = 0;    // the file's length in bytes
};

struct DiscImage {
    std::string sImageFile;
    std::int64_t lImageSize = 0;
    std::vector<DiscImageFile> files;  // every file (no folders), in the image's folder order
};

// Reads the image's file list. A failure, saying why, when the file is no ISO 9660 image or its
// structure is damaged.
Outcome OpenDiscImage(const std::string& sImageFile, DiscImage& image);

// True when the file starts like an ISO 9660 image (a volume descriptor "CD001" at sector 16).
bool LooksLikeDiscImage(const std::string& sFile);

// How a file the user opens is read: as a disc image when it starts like one and not with the
// archive signature (an archive whose bytes at sector 16 happen to read "CD001" stays an
// archive), else as an archive file (which may still fail to open as one).
bool OpensAsDiscImage(const std::string& sFile);

// The file whose path equals `sPath` ignoring ASCII case (a leading "/" is optional); null
// when there is none.
const DiscImageFile* FindDiscImageFile(const DiscImage& image, std::string_view sPath);

// A stored ISO 9660 or Joliet name as the image shows it to a user: without its version (";1")
// and without the trailing dot of a name that has no extension.
std::string ShownDiscImageName(std::string sStored);

// Splits "IMAGE:PATH" ("GAME.ISO:/DATA_E.AFS") into the image file and the path inside it.
// False when the text holds no ":/" (a plain file name).
bool SplitDiscImagePath(const std::string& sText, std::string& sImageFile, std::string& sInnerPath);

// Where a file that a command or a window names lies: a plain file as a whole, or, for
// "IMAGE:PATH", the extent of PATH inside the disc image IMAGE. Everything written in place
// into it stays inside [lOffset, lOffset + lSize).
struct FileExtent {
    std::string sFile;         // the file to open: the plain file or the image
    std::int64_t lOffset = 0;  // where the named file starts in it
    std::int64_t lSize = 0;    // its length (the plain file's length)
    bool bInImage = false;
    // Where reads and writes of the named file must stop: the end of its extent inside an
    // image, none for a plain file (which ends where it ends).
    std::int64_t End() const { return bInImage ? lOffset + lSize : std::numeric_limits<std::int64_t>::max(); }
};

// Locates `sText`. A failure, saying why, when "IMAGE:PATH" names an image that cannot be
// opened or has no file PATH (found ignoring case), or a plain file that does not exist.
Outcome LocateFile(const std::string& sText, FileExtent& extent);

// The extent of the file `sInnerPath` (found ignoring case) inside the disc image
// `sImageFile`, for a text SplitDiscImagePath has split already. A failure, saying why, when
// the image cannot be opened or has no such file.
Outcome LocateInDiscImage(const std::string& sImageFile, const std::string& sInnerPath, FileExtent& extent);

}  // namespace vantrel
