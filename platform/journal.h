// The rollback journal of a change made in place, and putting back what a change cut short by
// a kill or a crash left half-written.
//
// A change that writes regions of existing files first writes, beside its first file, the
// journal "NAME.afsvantrel-journal": for each file its identity (device, inode), its path, its
// length before and after the change and the old bytes of every region it writes, then a
// checksum of the whole. The journal is written under the name "NAME.afsvantrel-journal.new",
// flushed, and only then given its name (never replacing a file of that name), so a journal
// found under its name is always complete; the change's further files each get a pointer
// journal of the same name naming the change's journal. Once the files are written and flushed
// the journal is removed: that removal is the moment the change is made.
//
// A change of many steps (a patch's whole apply: imports, regenerations, a save) is one change
// too: its first step's journal is the head, each further step writes its own journal beside
// the head under the head's name and ".1", ".2", ... (the steps, each complete and named before
// its step touches a file), every file it touches gets a pointer to the head, and a step that
// renames a new file over a user's file keeps the old file under a second name (its "backup",
// "FILE.afsvantrel-journal.old", a hard link made before the rename) for the rollback. Removing
// the head is the moment the whole change is made; the steps' journals, backups and pointers are
// removed after it, the newest step first, and any found without their head are such left-overs.
// Putting back undoes the steps newest first, removing each step's journal once it is undone,
// and the head last.
//
// Before a file is opened, RecoverUnfinishedChange looks for a journal beside it. A sound one
// whose files are still those it names (same identity, a length the change can leave) is
// applied: the old bytes go back, a file the change lengthened is cut back, everything is
// flushed and the journal removed. A journal that is damaged, truncated or names other files
// is never applied and stays where it is, with a message; while it is there no change can be
// made to that file, since a change cannot create its own journal.
//
// Layout, integers little-endian:
//   0   "AFSVJNL1"                       8 bytes
//   8   kind: 1 a change, 2 a pointer,   4 bytes
//       3 a rename
//   12  the change's random number       8 bytes
//   a change: the count of files (4 bytes), then for each file: its path (2-byte length and
//     the bytes; just the name when it lies in the journal's folder), device, inode, length
//     before, length after (8 bytes each), the count of regions (4 bytes), and for each region
//     its offset and length (8 bytes each) followed by its old bytes;
//   a pointer: the path of the change's journal (2-byte length and the bytes);
//   a rename: the path of the file renamed over, its device and inode before and after the
//     rename (8 bytes each), the path of its backup;
//   last  the ContentHash of every byte before it  8 bytes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/content_hash.h"

namespace vantrel {

inline constexpr const char* kJournalSuffix = ".afsvantrel-journal";

// Where the journal of a change to `file` lies: "FILE.afsvantrel-journal".
std::string JournalPathFor(const std::string& file);
// The journal of step `n` (1, 2, ...) of the change whose head is `head`: "HEAD.n".
std::string JournalStepPath(const std::string& head, int n);
// Where the old file renamed over in a step is kept until the change is made or undone.
std::string RenameBackupPathFor(const std::string& file);

enum class JournalKind : std::uint32_t { Change = 1, Pointer = 2, Rename = 3 };

// A journal as read back, before anything of it is applied.
struct JournalRegion {
    std::int64_t lOffset = 0;    // in the file
    std::int64_t lLength = 0;
    std::int64_t lDataAt = 0;    // where its old bytes lie in the journal
};
struct JournalEntry {
    std::string sPath;  // as stored
    FileIdentity id;
    std::int64_t lLengthBefore = 0;
    std::int64_t lLengthAfter = 0;
    std::vector<JournalRegion> regions;
};
struct JournalRename {
    std::string sFile, sBackup;  // as stored
    FileIdentity before, after;
};
struct JournalContent {
    bool bPointer = false;
    bool bRename = false;
    std::uint64_t nChange = 0;
    std::vector<JournalEntry> files;  // a change
    std::string sTarget;              // a pointer: the change's journal
    JournalRename rename;             // a rename
};

// Reads and checks the journal open as `journal`: its checksum, then its layout against its
// own length. False, with why in `sWhy`, when it is damaged or truncated.
bool ReadJournal(BinaryFile& journal, JournalContent& content, std::string& sWhy);

// Writes one journal: under its ".new" name, created exclusively and never through a link and
// named only once its magic is in it, in pieces buffered up to 1 MiB; Finish adds the checksum, flushes it and gives it its name,
// refusing when a file of that name is already there. A journal never finished is removed with
// the object.
class JournalWriter {
public:
    JournalWriter() = default;
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    bool Begin(const std::string& journalPath, JournalKind kind, std::uint64_t nChange);
    bool Begin(const std::string& journalPath, bool bPointer, std::uint64_t nChange) {
        return Begin(journalPath, bPointer ? JournalKind::Pointer : JournalKind::Change, nChange);
    }
    void PutU16(std::uint16_t v);
    void PutU32(std::uint32_t v);
    void PutU64(std::uint64_t v);
    void PutText(const std::string& text);  // 2-byte length and the bytes
    // `length` bytes of `source` from `offset`; false when they cannot be read whole.
    bool PutFrom(BinaryFile& source, std::int64_t offset, std::int64_t length);
    bool Finish();
    // Why the last step failed, in a phrase to put after the journal's name.
    const std::string& Why() const { return m_why; }

private:
    bool Spill();
    std::string m_path, m_newPath;
    BinaryFile m_file;
    Bytes m_buffer;
    ContentHash m_hash;
    bool m_ok = true, m_done = false;
    FileIdentity m_made;  // the ".new" file Begin made
    std::string m_why;
};

struct JournalRecovery {
    enum class Result { None, RolledBack, LeftAlone };
    Result result = Result::None;
    // One line for the user; empty for None.
    std::string sMessage;
};

// Looks beside `file` for the journal of an unfinished change and puts the old bytes back, as
// described above. Also removes a journal left half-written under its ".new" name (the kill
// came before any file was touched): one of ours, a regular file of this user beginning with
// the journal's magic (every one this program names does from the start). A link or any other
// file of that name stays.
JournalRecovery RecoverUnfinishedChange(const std::string& file);

// Applies the journal at `journalPath` (a change or a pointer) as RecoverUnfinishedChange does,
// with the steps of a change of many steps.
JournalRecovery ApplyJournal(const std::string& journalPath);

// Removes what a change of many steps leaves once its head is gone (the change was made): the
// steps' journals beside `head`, newest first, and each rename's backup while it is still the
// old file's second name and the file has another. Anything else stays.
void RemoveMadeSteps(const std::string& head);

// Recovery for each file in turn: the messages of those that found something, one per line,
// and the gravest result (a journal left alone before one applied).
JournalRecovery RecoverUnfinishedChanges(const std::vector<std::string>& files);

}  // namespace vantrel
