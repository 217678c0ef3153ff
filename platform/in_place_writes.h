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
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel {

class InPlaceChange {
public:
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
