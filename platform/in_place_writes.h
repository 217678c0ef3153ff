// Changing regions of existing files in place so that they end up wholly changed or wholly as
// they were, even when the process is killed or the machine stops part-way: every in-place
// write of the toolkit goes through InPlaceChange.
//
// Commit first writes the rollback journal (platform/journal.h) with the old bytes of every
// region, flushes it and its folder, then writes the regions, flushes the files' bytes
// (fdatasync: their times are not needed) and removes the journal, leaving the removal to reach
// the disk with the system's next commit or the next change's folder flush. A write that fails (a full disk) puts the old bytes back from the journal at once; a
// kill leaves the journal, and the next open of any of the files puts them back. Regions whose
// new bytes are those already there are not written at all, so the journal holds only what
// really changes.
//
// Many such changes, and renames of new files over old ones, can be made one change through a
// ChangeGroup: each step is journalled as it is made (the head, then the step journals beside
// it, platform/journal.h), nothing is removed until the last step is made, and the group is then
// committed whole, or put back whole when anything fails, when it is abandoned, or (through the
// journals) when the process is killed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel {

class InPlaceChange;

class ChangeGroup {
public:
    // Journalled: the group's files are the user's. Unjournalled: they are new files of our own
    // that nobody has seen yet (a side file before it is renamed into place), so the steps are
    // written straight in place, and whoever made them throws the files away when anything fails.
    enum class Files { Journalled, Unjournalled };
    explicit ChangeGroup(Files files = Files::Journalled);
    // A group neither committed nor put back is put back.
    ~ChangeGroup();
    ChangeGroup(const ChangeGroup&) = delete;
    ChangeGroup& operator=(const ChangeGroup&) = delete;

    // Names every file the group's steps may write before the first: its head journal lists
    // them (changing no byte) beside the first, and each other gets a pointer to it, so that
    // opening any one of them after a kill puts back the whole group, even steps of files it
    // had not reached. Without it the head is the first step's journal, and a file gets its
    // pointer when a step first writes it.
    Outcome Begin(const std::vector<std::string>& files);
    // Renames `sNewFile` (a whole file of ours, flushed, in the same folder) over the existing
    // `sTarget` as a step of the group: the old file keeps a second name (a hard link, or its
    // own name moved where the file system has no links) until the group is made, and putting
    // back renames it back. `sShown` names the target in messages.
    Outcome Replace(const std::string& sNewFile, const std::string& sTarget, const std::string& sShown = {});
    // Makes every step of the group: its head journal is removed (that is the moment), then what
    // the steps kept. A failure when the head cannot be removed (the steps are then put back
    // the next time a file of the group is opened).
    Outcome Commit();
    // Puts back every step made so far, newest first. A failure when a step could not be put
    // back (its journal stays for the next open).
    Outcome Rollback();
    // Whether `journalPath` is the head or a pointer of this group, which its own steps meet
    // beside their files and must not take for an unfinished change.
    bool Holds(const std::string& journalPath) const;
    // Whether any step has been made (and not yet committed or put back).
    bool Begun() const { return !m_head.empty(); }

private:
    friend class InPlaceChange;
    // The journal the next step writes: the head beside `sFirstFile`, or the next step's.
    std::string NextJournal(const std::string& sFirstFile) const;
    // Records that the step's journal `sJournal` was written and named.
    void StepWritten(const std::string& sJournal);
    // Writes the pointer journal beside `sFile` unless the group has one there; "" or why not.
    std::string PointTo(const std::string& sFile);
    void Forget();

    bool m_journalled = true;
    std::uint64_t m_change = 0;
    std::string m_head;
    int m_steps = 0;
    std::vector<std::string> m_pointers;  // journal paths, the head's too
    struct Renamed {
        int nStep;  // 0 for the head
        std::string sBackup;
        FileIdentity before;
    };
    std::vector<Renamed> m_renamed;
    std::vector<std::string> m_folders;
};

class InPlaceChange {
public:
    // With a group, Commit makes the change as the group's next step: journalled there, kept
    // until the group is committed, and put back with all the group when a write fails.
    explicit InPlaceChange(ChangeGroup* pGroup = nullptr) : m_pGroup(pGroup) {}

    // A file the change writes, open for reading and writing until Commit returns; `sPath` is
    // where it lies on disk (its journal goes beside it), `sShown` how messages name it (the path
    // itself when empty). Returns the file's number for the calls below; a file already added
    // (the same file on disk, reached again) keeps its number.
    std::size_t AddFile(BinaryFile& file, const std::string& sPath, const std::string& sShown = {});
    // Declares that the change makes the file `lLength` bytes long by writing past its end; a
    // rollback cuts it back to its length before.
    void Extend(std::size_t nFile, std::int64_t lLength);

    // The regions, written in the order given. The bytes must stay valid until Commit returns.
    void Write(std::size_t nFile, std::int64_t lOffset, ByteView bytes);
    // `lLength` bytes of `source` from `lSourceOffset` (a file being imported).
    void CopyFrom(std::size_t nFile, std::int64_t lOffset, BinaryFile& source, std::int64_t lSourceOffset, std::int64_t lLength);
    void Zeros(std::size_t nFile, std::int64_t lOffset, std::int64_t lLength);

    // Makes the change. On failure the reason says what failed and why, and that the files were
    // left as they were (or, when even putting back failed, that the journal keeps the old bytes
    // for the next open).
    Outcome Commit();
    // After a failed Commit: the system's reason alone ("No space left on device"; empty when the
    // failure was not the system's, a journal already there for example), and whether
    // every file is as it was before (nothing written, or all of it put back).
    const std::string& Cause() const { return m_cause; }
    bool LeftAsBefore() const { return m_asBefore; }

private:
    enum class Source { Memory, File, Zeros };
    struct Region {
        std::size_t nFile;
        std::int64_t lOffset;
        std::int64_t lLength;
        Source source;
        const std::uint8_t* pBytes = nullptr;
        BinaryFile* pFrom = nullptr;
        std::int64_t lFromOffset = 0;
    };
    struct File {
        BinaryFile* pFile;
        std::string sPath, sShown;
        std::int64_t lLengthBefore;
        std::int64_t lLengthAfter;
        FileIdentity id;
    };
    bool WriteRegion(const Region& r);
    Outcome Fail(std::string sReason, bool bAsBefore = true);
    ChangeGroup* m_pGroup = nullptr;
    std::vector<File> m_files;
    std::vector<Region> m_regions;
    std::string m_cause;
    bool m_asBefore = true;
};

// Calls `run(at, length)` for each run of bytes where `after` differs from `before` (of the same
// length), in order; runs closer than 64 bytes are joined into one, so that a change of many
// scattered bytes is written (and journalled) as a few regions. Equal stretches are skipped a
// block at a time.
void ForEachChangedRun(ByteView before, ByteView after, const std::function<void(std::size_t at, std::size_t length)>& run);

// For benchmarks only: false makes every change write its regions straight in place, without
// a journal and without flushing, to measure what the journal costs. True by default.
void SetJournalling(bool bOn);

}  // namespace vantrel
