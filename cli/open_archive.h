// Opening the archive a command works on, with the messages every command prints the same way.
#pragma once

#include <cstdint>
#include <string>

#include "archive/disc_image.h"
#include "cli/command.h"

namespace vantrel {
class clsArchiveList;
struct DiscImageReplacePlan;
}

namespace vantrel::cli {

// Before a command reads a file (for "IMAGE:PATH" the image, which the caller names): undoes an
// unfinished change a journal beside it records, and says so once on standard error. A journal
// that cannot be applied is named there too and left alone; the command goes on reading, but
// no change can be written to that file while the journal is there.
void RecoverBeforeOpening(const std::string& file);

// Where the file an argument names lies: a plain file as it stands (the command finds out
// itself whether it opens), or for "IMAGE:PATH" ("GAME.ISO:/DATA_E.AFS") the file's extent
// inside the disc image. False, after printing why (standard error), when the image cannot be
// opened or has no such file.
bool LocateArgument(const std::string& text, FileExtent& extent);

// Opens `file` (or the archive "IMAGE:PATH" names, inside its extent) and its nested archives
// into `list`; prints "Failed to open AFS file." when it cannot, and for a disc image given as
// it stands, how to list and name the archives inside it.
bool OpenArchiveFile(const std::string& file, clsArchiveList& list);

// The two lines of a file too large for its sub-file's reserved space, on standard error.
void PrintNotEnoughRoom();
// After them, the sizes that did not fit: "FILE is N bytes; sub-file PATH has room for M."
void PrintRoomSizes(const clsArchiveList& list, const std::string& file, std::int32_t k, std::int32_t i);

// Offsets the commands print and take for an archive inside a disc image are relative to the
// archive's own start, as if it were a file of its own; this is where the archive opened into
// `list` starts in the image (0 for a plain file).
std::int64_t OpenedArchiveStart(const clsArchiveList& list);

// For "COMMAND ARCHIVE PATH ...": opens args[0] into `list` and finds the sub-file args[1]
// names, printing why when either fails.
bool OpenSubFile(const Args& args, clsArchiveList& list, std::int32_t& k, std::int32_t& i);

// For "COMMAND ARCHIVE [PATH] DIR": opens args[0] into `list` and returns the index of the
// nested archive at PATH (the opened file itself when args holds only ARCHIVE and DIR); -1,
// after saying why, when either fails.
std::int32_t OpenArchiveAt(const Args& args, clsArchiveList& list);

// What a replacement inside a disc image did, for iso-replace and regenerate --in-place:
// "path size offset" of the new file under a header line, then "moved" or "in place".
void PrintReplaced(const DiscImageReplacePlan& plan);

}  // namespace vantrel::cli
