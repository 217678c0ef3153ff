// File and folder helpers shared by every tool: zero filling, copying, the private temporary
// folder, the program's folder and case-insensitive enumeration of a folder by pattern.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/replacing_file.h"

namespace vantrel {

// Largest piece any long copy moves at once.
inline constexpr std::int64_t kCopyBufferSize = 32768;

// Writes `count` zero bytes at the current position in pieces of up to 1 MiB (a gap of a
// regenerated archive is one write), telling `onWritten` of each piece, which may stop the
// writing. True when every piece was written whole (at once when count is 0 or less).
bool WriteZeros(BinaryFile& file, std::int64_t count, const std::function<bool(std::int64_t)>& onWritten = {});

// Reserves the first `length` bytes of a new `file` that is about to be written from start to
// end, where that makes the writing cheaper: a file system that allocates blocks as a file grows
// then takes them all in one go. A memory-backed one would allocate and clear the memory at
// once, only for the writing to overwrite it, so nothing is reserved there. The size of the
// file does not change. False only when the disk has no room for `length` bytes.
bool ReserveForWriting(BinaryFile& file, std::int64_t length);

// Copies `count` bytes from offset `fromOffset` of `from` to the current position of `to`
// without a buffer in the process where the system allows it: by the kernel's file-to-file
// copy where both lie at the same place within a page, else through a pipe; otherwise through
// one buffer of 1 MiB. `onWritten` hears of every piece and may cancel. Returns the bytes
// copied (fewer when `from` ends early), or −1 when a write fails or the copy is cancelled.
std::int64_t CopyFileData(BinaryFile& from, std::int64_t fromOffset, BinaryFile& to, std::int64_t count,
                          const std::function<bool(std::int64_t bytesWritten)>& onWritten = {});

// For tests of the copy's fallbacks: of the kernel's copying calls that CopyFileData makes from
// now on (file-to-file copies and the splices into and out of its pipe, counted together from
// 0), call number `call` moves at most `limit` bytes and every later one is refused with
// `error`, as a system that does not copy between two files refuses, until this is called
// again. A negative `call` ends the simulation.
void SimulateCopyRefusal(int call, std::int64_t limit, int error);

// Copies `count` bytes from the current position of `from` to that of `to` through one buffer
// of at most 32768 bytes. Returns the number of bytes copied (fewer when `from` ends early or a
// write is short).
std::int64_t CopyBytes(BinaryFile& from, BinaryFile& to, std::int64_t count);

// Creates the file anew (never through a link, Mode::Create) with exactly these bytes, for
// working and temporary files. False when it cannot be created or written whole; a file that
// was created but came out short is removed again.
bool WriteWholeFile(const std::string& sFile, ByteView content);

// Writes a user's file with exactly these bytes, whole or not at all: through a ReplacingFile,
// so that whenever anything fails an existing file of that name stays as it was. `sync` as for
// ReplacingFile::Commit. False (with LastFileError) when the file could not be written.
bool ReplaceWholeFile(const std::string& sFile, ByteView content, ReplacingFile::Sync sync = ReplacingFile::Sync::Flush);

// Opens an unnamed file in the private temporary folder for scratch data; it is gone as soon
// as it is closed (or the program ends). False when none can be made.
bool OpenScratchFile(BinaryFile& file);

// Makes the file writable by its owner (the only attribute that exists here).
bool ClearFileAttributes(const std::string& path);

// The private per-user temporary folder: $TMPDIR (or /tmp) + "afsvantrel-<uid>/", created with
// mode 0700. Refused (empty text) when it exists but belongs to another user, is not a folder or
// is open to others, so fixed temporary names cannot be planted there. Ends in "/".
std::string GetTempFolder();

// The folder of the running program, ending in "/".
std::string GetAppFolder();

// Appends "/" when the folder does not end in one.
std::string WithSlash(std::string folder);

// Compares two texts ignoring ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
// The text with ASCII capitals made small: a key under which names equal ignoring case meet.
std::string FoldCase(std::string text);
// Position of the last occurrence of `part` in `text` ignoring ASCII case; npos when none.
std::size_t FindLastNoCase(std::string_view text, std::string_view part);

// The folder part of a path, ending in "/" (empty for a bare name), and the name after it.
std::string FolderPart(const std::string& path);
std::string NamePart(const std::string& path);

// Enumerates `folder` for names matching the wildcard `pattern` ("*.SPF", "DATA*.AFS", "*"),
// ignoring case, so "*.afs" finds "X.AFS" but not "X.afs1". `handle` 0 or less starts a new
// enumeration; the next name is returned each call, empty text when there are no more (or the
// folder does not exist). Folders that match are returned too. Names come in sorted order.
std::string FindMatchingFile(std::int64_t& handle, const std::string& folder, const std::string& pattern);
void FindEnd(std::int64_t& handle);
// Every name FindMatchingFile gives for the folder and pattern, in the same order.
std::vector<std::string> MatchingNames(const std::string& folder, const std::string& pattern);

// True when `folder` exists and holds no entry at all; false when it holds one or cannot be read.
bool FolderIsEmpty(const std::string& folder);

// Deletes every file of the folder that matches the pattern.
void DeleteFiles(const std::string& folder, const std::string& pattern);

// Finds a file in `folder` whose name equals `name` ignoring case; the full path, or empty text.
std::string FindFileNoCase(const std::string& folder, std::string_view name);

// The names of one folder, read once, for many look-ups without regard to case (a batch that
// looks up every sub-file of an archive reads the folder once, not once per sub-file).
class FolderNames {
public:
    explicit FolderNames(const std::string& folder);
    // The entry named `name`: the exact name when the folder has it, else the first (in sorted
    // order) that equals it ignoring case; empty text when none does.
    std::string Find(const std::string& name) const;

private:
    std::unordered_set<std::string> m_exact;
    std::unordered_map<std::string, std::string> m_folded;
};

}  // namespace vantrel
