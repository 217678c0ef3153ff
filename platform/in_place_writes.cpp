/*
 * Changes files in place so that a failure or a kill part-way can be undone. InPlaceChange
 * collects regions, and its Commit saves the old bytes in a journal, writes and flushes the files,
 * then removes the journal, which makes the change final. ChangeGroup strings such commits and
 * whole-file replacements together as numbered steps behind one head journal: removing the head
 * makes them all final, and ApplyJournal on it undoes them. Other files of a change get pointer
 * journals leading to the main one. With journalling on, journals and their folders are flushed
 * before any file is written.
 */
#include "platform/in_place_writes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <unistd.h>

#include "platform/file_copy.h"
#include "platform/journal.h"
#include "platform/paths.h"

namespace vantrel {

namespace {

// Consulted only by changes outside a group; a group carries its own choice in m_journalled.
std::atomic<bool> g_journalling{true};

// The most that is held in memory at a time when a region is copied from another file (1 MiB).
constexpr std::int64_t kPiece = 1 << 20;
// Changed runs closer than this are written (and journalled) as one.
constexpr std::int64_t kJoinGap = 64;

// How a journal names a file: by its name alone in the journal's own folder, else by its
// absolute path.
std::string StoredPath(const std::string& journal, const std::string& file) {
    // A bare name stays right when the folder with both files is moved or reached by another path.
    if (FolderPart(journal) == FolderPart(file)) return NamePart(file);
    if (IsAbsolutePath(file)) return file;
    char cwd[4096];
    // A relative path would depend on the working directory of whoever reads the journal later; it
    // is kept as it is only when the directory cannot be told.
    return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + file : file;
}

// Two 32-bit draws make one 64-bit number. All journals of one change carry it, which lets Holds
// recognise the group's own.
std::uint64_t NewChangeNumber() {
    std::random_device random;
    return (static_cast<std::uint64_t>(random()) << 32) ^ random();
}

// A journal that is already gone counts as removed. When CountDiskChange says no, nothing is
// unlinked and the removal fails.
bool RemoveJournal(const std::string& path) { return CountDiskChange() && (::unlink(path.c_str()) == 0 || errno == ENOENT); }

}  // namespace

void SetJournalling(bool bOn) { g_journalling.store(bOn); }

// Only the length both views share is compared. If bytes 10 and 50 differ, one run of 41 bytes at
// 10 is given; if 10 and 100 differ, the 89 equal bytes between them split it into two runs of one
// byte.
void ForEachChangedRun(ByteView before, ByteView after, const std::function<void(std::size_t at, std::size_t length)>& run) {
    constexpr std::size_t kBlock = 64;
    const std::size_t n = std::min(before.size(), after.size());
    const std::uint8_t* a = before.data();
    const std::uint8_t* b = after.data();
    std::size_t i = 0;
    while (i < n) {
        while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0) i += kBlock;
        while (i < n && a[i] == b[i]) ++i;
        if (i == n) break;
        // The run goes on while fewer than kJoinGap equal bytes follow its last changed one.
        std::size_t end = i + 1, same = 0;
        // `end` moves only on a changed byte, so the equal bytes that close a run are not part of
        // it. 63 equal bytes are bridged, 64 are not.
        for (std::size_t j = end; j < n && same < static_cast<std::size_t>(kJoinGap); ++j) {
            if (a[j] == b[j]) {
                ++same;
            } else {
                same = 0;
                end = j + 1;
            }
        }
        run(i, end - i);
        i = end;
    }
}

ChangeGroup::ChangeGroup(Files files) : m_journalled(files == Files::Journalled), m_change(NewChangeNumber()) {}

// A group dropped without Commit is undone here, and the outcome of that is not reported.
ChangeGroup::~ChangeGroup() {
    if (Begun()) Rollback();
}

// Only names the journal. The step number is taken in StepWritten, so a journal that could not be
// written leaves its number free.
std::string ChangeGroup::NextJournal(const std::string& sFirstFile) const {
    return m_head.empty() ? JournalPathFor(sFirstFile) : JournalStepPath(m_head, m_steps + 1);
}

// To be called once the journal is completely written. The first becomes the head and counts as no
// step; it also joins m_pointers, so that PointTo does not write a pointer over it.
void ChangeGroup::StepWritten(const std::string& sJournal) {
    if (m_head.empty()) {
        m_head = sJournal;
        m_pointers.push_back(sJournal);
    } else {
        ++m_steps;
    }
    const std::string folder = FolderPart(sJournal);
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end()) m_folders.push_back(folder);
}

bool ChangeGroup::Holds(const std::string& journalPath) const {
    if (std::find(m_pointers.begin(), m_pointers.end(), journalPath) != m_pointers.end()) return true;
    // The same file reached by another spelling of its path: the journal there is this group's.
    if (!Begun()) return false;
    // The change number inside the journal decides, not its path. Without this look PointTo could
    // overwrite the group's own journal with a pointer.
    bool exists = false;
    BinaryFile j;
    JournalContent c;
    std::string why;
    return IsRegularFileNoLink(journalPath, exists) && j.Open(journalPath, BinaryFile::Mode::Read) && ReadJournal(j, c, why) &&
           c.nChange == m_change;
}

// Gives empty text on success, else the reason. The pointer holds nothing but the head's path, and
// its folder is flushed before returning so that the caller may then write the file.
std::string ChangeGroup::PointTo(const std::string& sFile) {
    const std::string pointer = JournalPathFor(sFile);
    if (Holds(pointer)) return {};
    JournalWriter p;
    if (!p.Begin(pointer, JournalKind::Pointer, m_change) || (p.PutText(StoredPath(pointer, m_head)), !p.Finish()))
        return "The journal " + pointer + " " + p.Why();
    m_pointers.push_back(pointer);
    const std::string folder = FolderPart(pointer);
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end()) m_folders.push_back(folder);
    if (!SyncFolder(folder)) return "The journal " + pointer + " cannot be flushed to the disk (" + LastFileError() + ")";
    return {};
}

// Clears only what is held in memory; the journals on the disk stay, for ApplyJournal or a later
// recovery.
void ChangeGroup::Forget() {
    m_head.clear();
    m_steps = 0;
    m_pointers.clear();
    m_renamed.clear();
    m_folders.clear();
}

// Writes a head that keeps no old bytes, then points every listed file to it, so that later steps
// have something to hang on. A group already begun, or an empty list, is left as it is and counts
// as success.
Outcome ChangeGroup::Begin(const std::vector<std::string>& files) {
    if (Begun() || files.empty()) return Outcome::Success();
    const std::string head = NextJournal(files.front());
    JournalWriter w;
    // For failures after StepWritten, when there is a head on the disk to roll back.
    const auto cannot = [&](const std::string& why) {
        Rollback();
        return Outcome::Failure(why + "; nothing was written.");
    };
    if (!w.Begin(head, JournalKind::Change, m_change)) return Outcome::Failure("The journal " + head + " " + w.Why() + "; nothing was written.");
    w.PutU32(static_cast<std::uint32_t>(files.size()));
    for (const std::string& f : files) {
        BinaryFile file(f, BinaryFile::Mode::Read);
        FileIdentity id;
        if (!file.IsOpen() || !IdentityOf(file, id)) return Outcome::Failure("Cannot read " + f + ": " + LastFileError() + "; nothing was written.");
        w.PutText(StoredPath(head, f));
        w.PutU64(id.device);
        w.PutU64(id.inode);
        w.PutU64(static_cast<std::uint64_t>(file.Length()));
        // The length after equals the length before, and the zero that follows says that no
        // regions are kept.
        w.PutU64(static_cast<std::uint64_t>(file.Length()));
        w.PutU32(0);
    }
    if (!w.Finish()) return Outcome::Failure("The journal " + head + " " + w.Why() + "; nothing was written.");
    StepWritten(head);
    for (const std::string& f : files)
        if (const std::string why = PointTo(f); !why.empty()) return cannot(why);
    for (const std::string& folder : m_folders)
        if (!SyncFolder(folder)) return cannot("The journal " + head + " cannot be flushed to the disk (" + LastFileError() + ")");
    return Outcome::Success();
}

// Puts sNewFile in the target's place by renaming. The order is the journal, then the backup name
// for the old file, then the rename over the target, so each change of a name is on record before
// it happens.
Outcome ChangeGroup::Replace(const std::string& sNewFile, const std::string& sTarget, const std::string& sShown) {
    const std::string shown = sShown.empty() ? sTarget : sShown;
    FileIdentity before, after;
    if (!IdentityAt(sTarget, before) || !IdentityAt(sNewFile, after))
        return Outcome::Failure("Cannot replace " + shown + ": " + (LastFileError().empty() ? "it is gone" : LastFileError()) +
                                "; nothing was written.");
    // Anything at the backup name, a regular file or not, stops the replacement before a journal
    // is written, since a rename onto it would destroy it.
    const std::string backup = RenameBackupPathFor(sTarget);
    if (bool exists = false; IsRegularFileNoLink(backup, exists) || exists)
        return Outcome::Failure("Cannot replace " + shown + ": " + backup + " is already there; move it away. Nothing was written.");
    // The head is a change of no bytes of the target, so that the rename is a step: what a
    // step keeps is removed after the head, and its backup with it.
    if (!Begun()) {
        if (Outcome begun = Begin({sTarget}); !begun) return begun;
    }
    const auto failed = [&](const std::string& why) {
        // Copied first, because Rollback clears m_head and the message below still needs it.
        const std::string kept = m_head;
        if (Rollback()) return Outcome::Failure(why + "; everything written was put back.");
        return Outcome::Failure(why + ", and putting back what was written failed too: the journal " + kept +
                                " keeps it, and it is put back the next time a file of the change is opened.");
    };
    const std::string journal = NextJournal(sTarget);
    JournalWriter w;
    if (!w.Begin(journal, JournalKind::Rename, m_change)) return failed("The journal " + journal + " " + w.Why());
    w.PutText(StoredPath(journal, sTarget));
    w.PutU64(before.device);
    w.PutU64(before.inode);
    w.PutU64(after.device);
    w.PutU64(after.inode);
    w.PutText(StoredPath(journal, backup));
    if (!w.Finish()) return failed("The journal " + journal + " " + w.Why());
    StepWritten(journal);
    // StepWritten has just raised m_steps, so this ties the backup to its own step's number. That
    // relies on the head existing already, which the Begin above sees to.
    m_renamed.push_back({m_steps, backup, before});
    if (const std::string why = PointTo(sTarget); !why.empty()) return failed(why);
    if (!SyncFolder(FolderPart(journal)))
        return failed("The journal " + journal + " cannot be flushed to the disk (" + LastFileError() + ")");
    // The old file keeps a second name, a hard link; where the file system has none (FAT), its
    // name moves there instead, and the target's name stands empty until the rename below (a
    // kill between the two is put back all the same: the backup is renamed back).
    if (!LinkFile(sTarget, backup) && (WritingStopped() || !RenameFile(sTarget, backup)))
        return failed("Cannot keep " + shown + " as " + backup + " (" + LastFileError() + ")");
    if (!RenameFile(sNewFile, sTarget)) return failed("Cannot replace " + shown + " (" + LastFileError() + ")");
    // A rename is durable only once its folder has reached the disk.
    if (!SyncFolder(FolderPart(sTarget))) return failed("Cannot flush the folder of " + shown + " (" + LastFileError() + ")");
    return Outcome::Success();
}

Outcome ChangeGroup::Commit() {
    if (!Begun()) return Outcome::Success();
    const std::string head = m_head;
    // This removal decides: before it the whole group can be undone, after it no longer. When it
    // fails, Forget keeps the destructor from rolling back a change that was written in full.
    if (!RemoveJournal(head)) {
        Forget();
        return Outcome::Failure("The change was written, but its journal " + head +
                                " cannot be removed; remove it, or the change is undone the next time a file of it is opened.");
    }
    // The head's removal should reach the disk before the backups go; otherwise a power loss could
    // bring back a head whose old files are already deleted.
    SyncFolder(FolderPart(head));
    // What the steps kept, newest first, as a kill would leave it for RemoveMadeSteps.
    for (int n = m_steps; n >= 1; --n) {
        for (const Renamed& r : m_renamed) {
            FileIdentity kept;
            // The backup goes only if it is still the very file that was replaced; another file
            // under that name stays. It goes before its step's journal, so that a kill between the
            // two leaves a journal that still names it.
            if (r.nStep == n && IdentityAt(r.sBackup, kept) && kept == r.before) RemoveJournal(r.sBackup);
        }
        RemoveJournal(JournalStepPath(head, n));
    }
    // The head is in this list too, but was removed above.
    for (const std::string& p : m_pointers)
        if (p != head) RemoveJournal(p);
    for (const std::string& folder : m_folders) SyncFolder(folder);
    Forget();
    return Outcome::Success();
}

Outcome ChangeGroup::Rollback() {
    if (!Begun()) return Outcome::Success();
    // The path is copied and the group forgotten before the journal is applied, so the group
    // counts as ended whether or not that works. Only a journal that was left alone is a failure.
    const std::string head = m_head;
    Forget();
    const JournalRecovery r = ApplyJournal(head);
    if (r.result == JournalRecovery::Result::LeftAlone) return Outcome::Failure(r.sMessage);
    return Outcome::Success();
}

// Gives the index that Extend, Write, CopyFrom and Zeros take. The length after starts equal to
// the present one. For a file already added, the first path and shown name stay; when the identity
// cannot be read, the file is added without that check.
std::size_t InPlaceChange::AddFile(BinaryFile& file, const std::string& sPath, const std::string& sShown) {
    File f{&file, sPath, sShown.empty() ? sPath : sShown, file.Length(), file.Length(), {}};
    // The same file reached twice (two files inside one disc image) is one file of the change.
    if (IdentityOf(file, f.id))
        for (std::size_t i = 0; i < m_files.size(); ++i)
            if (m_files[i].id == f.id) return i;
    m_files.push_back(std::move(f));
    return m_files.size() - 1;
}

// Only ever raises the length, so a change cannot shorten a file. Writing past the present end
// needs this call too, as Commit refuses regions beyond the declared length.
void InPlaceChange::Extend(std::size_t nFile, std::int64_t lLength) {
    m_files[nFile].lLengthAfter = std::max(m_files[nFile].lLengthAfter, lLength);
}

// Only the pointer is kept: the bytes must stay alive and unchanged until Commit is done.
void InPlaceChange::Write(std::size_t nFile, std::int64_t lOffset, ByteView bytes) {
    if (!bytes.empty())
        m_regions.push_back({nFile, lOffset, static_cast<std::int64_t>(bytes.size()), Source::Memory, bytes.data()});
}

// The source is read while Commit writes, not here, so it must stay open until then.
void InPlaceChange::CopyFrom(std::size_t nFile, std::int64_t lOffset, BinaryFile& source, std::int64_t lSourceOffset,
                             std::int64_t lLength) {
    if (lLength > 0) m_regions.push_back({nFile, lOffset, lLength, Source::File, nullptr, &source, lSourceOffset});
}

void InPlaceChange::Zeros(std::size_t nFile, std::int64_t lOffset, std::int64_t lLength) {
    if (lLength > 0) m_regions.push_back({nFile, lOffset, lLength, Source::Zeros});
}

// False at the first failed read or write. Pieces already written stay in the file, and Commit has
// to put them back.
bool InPlaceChange::WriteRegion(const Region& r) {
    BinaryFile& out = *m_files[r.nFile].pFile;
    switch (r.source) {
    case Source::Memory:
        return out.WriteAt(r.lOffset, r.pBytes, r.lLength);
    case Source::Zeros:
        return out.Seek(r.lOffset) && WriteZeros(out, r.lLength);
    case Source::File: {
        Bytes piece;
        for (std::int64_t done = 0; done < r.lLength;) {
            const std::int64_t n = std::min(kPiece, r.lLength - done);
            piece.resize(static_cast<std::size_t>(n));
            if (!r.pFrom->ReadAt(r.lFromOffset + done, piece.data(), n) || !out.WriteAt(r.lOffset + done, piece.data(), n))
                return false;
            done += n;
        }
        return true;
    }
    }
    return false;
}

Outcome InPlaceChange::Fail(std::string sReason, bool bAsBefore) {
    // Takes the last file error as it stands now, so Fail must be called before another file
    // operation replaces it.
    m_cause = LastFileError();
    m_asBefore = bAsBefore;
    return Outcome::Failure(std::move(sReason));
}

// Works in order: narrow the regions, find the touched files, journal the old bytes, write, flush,
// and remove the journal. Up to the write loop the files' contents are untouched, so a failure
// there needs only the journals cleared away, or in a group its earlier steps undone.
Outcome InPlaceChange::Commit() {
    // Cleared so that an empty error further down can be told as a file that ended early.
    SetLastFileError(0);
    // Regions given in memory shrink to the runs that really change.
    std::vector<Region> regions;
    Bytes old;
    for (const Region& r : m_regions) {
        const File& f = m_files[r.nFile];
        // Nothing is written past the length the change declares.
        if (r.lOffset < 0 || r.lOffset + r.lLength > f.lLengthAfter)
            return Fail("Cannot read " + f.sShown + " at byte " + std::to_string(r.lOffset) + "; nothing was written.");
        // How much of the region lies over bytes the file already has. For a file of 100 bytes, a
        // region of 30 at 90 gives 10, and one at 120 gives 0.
        const std::int64_t inside = std::clamp<std::int64_t>(f.lLengthBefore - r.lOffset, 0, r.lLength);
        // Zeros, copies from a file and regions wholly past the old end are taken whole, without
        // comparing them to the old bytes.
        if (r.source != Source::Memory || inside == 0) {
            regions.push_back(r);
            continue;
        }
        old.resize(static_cast<std::size_t>(inside));
        if (!f.pFile->ReadAt(r.lOffset, old.data(), inside))
            return Fail("Cannot read " + f.sShown + " at byte " + std::to_string(r.lOffset) + " (" +
                                    (LastFileError().empty() ? std::string("the file ended early") : LastFileError()) +
                                    "); nothing was written.");
        // `at` counts from the region's start: a run at 10 in a region at 200 becomes a region at
        // 210. The pointers still lead into the caller's memory, not into `old`.
        ForEachChangedRun(old, ByteView(r.pBytes, static_cast<std::size_t>(inside)), [&](std::size_t at, std::size_t length) {
            regions.push_back({r.nFile, r.lOffset + static_cast<std::int64_t>(at), static_cast<std::int64_t>(length), Source::Memory,
                               r.pBytes + at});
        });
        if (inside < r.lLength)
            regions.push_back({r.nFile, r.lOffset + inside, r.lLength - inside, Source::Memory, r.pBytes + inside});
    }
    // Files whose bytes turn out the same and that do not grow are neither journalled nor flushed.
    std::vector<char> touched(m_files.size(), 0);
    for (const Region& r : regions) touched[r.nFile] = 1;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (m_files[i].lLengthAfter > m_files[i].lLengthBefore) touched[i] = 1;
    const auto first = std::find(touched.begin(), touched.end(), 1);
    if (first == touched.end()) return Outcome::Success();  // nothing changes
    const auto nFirst = static_cast<std::size_t>(first - touched.begin());

    // A group's choice overrides the global switch. From here on `group` is null for a group
    // without journalling, so its changes are written directly and are no steps.
    const bool journalling = m_pGroup != nullptr ? m_pGroup->m_journalled : g_journalling.load();
    ChangeGroup* const group = journalling ? m_pGroup : nullptr;
    const std::string journal = group != nullptr ? group->NextJournal(m_files[nFirst].sPath) : JournalPathFor(m_files[nFirst].sPath);
    std::set<std::string> folders;
    std::vector<std::string> pointers;
    if (journalling) {
        const std::uint64_t change = group != nullptr ? group->m_change : NewChangeNumber();
        JournalWriter w;
        const auto cannotJournal = [&](const std::string& path, const JournalWriter& writer) {
            return Fail("The journal " + path + " " + writer.Why() + "; nothing was written.");
        };
        if (!w.Begin(journal, false, change)) return cannotJournal(journal, w);
        // The layout is the number of touched files, then for each its path, identity, both
        // lengths and number of regions, and for each region its offset, length and old bytes.
        w.PutU32(static_cast<std::uint32_t>(std::count(touched.begin(), touched.end(), 1)));
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            if (!touched[i]) continue;
            const File& f = m_files[i];
            w.PutText(StoredPath(journal, f.sPath));
            w.PutU64(f.id.device);
            w.PutU64(f.id.inode);
            w.PutU64(static_cast<std::uint64_t>(f.lLengthBefore));
            w.PutU64(static_cast<std::uint64_t>(f.lLengthAfter));
            std::vector<const Region*> mine;
            // A region that starts at or past the old end has no old bytes to keep; the recorded
            // length before covers it.
            for (const Region& r : regions)
                if (r.nFile == i && r.lOffset < f.lLengthBefore) mine.push_back(&r);
            w.PutU32(static_cast<std::uint32_t>(mine.size()));
            for (const Region* r : mine) {
                // Cuts the region at the old end, as nothing beyond it can be read: 30 bytes at 90
                // in a file of 100 keep 10.
                const std::int64_t inside = std::min(r->lLength, f.lLengthBefore - r->lOffset);
                w.PutU64(static_cast<std::uint64_t>(r->lOffset));
                w.PutU64(static_cast<std::uint64_t>(inside));
                if (!w.PutFrom(*f.pFile, r->lOffset, inside)) return cannotJournal(journal, w);
            }
        }
        if (!w.Finish()) return cannotJournal(journal, w);
        folders.insert(FolderPart(journal));
        if (group != nullptr) {
            // A step of a group: every file it touches points to the group's head.
            group->StepWritten(journal);
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                if (!touched[i]) continue;
                if (const std::string why = group->PointTo(m_files[i].sPath); !why.empty()) {
                    // Rolls back the whole group, not just this step; whether that worked is what
                    // the failure reports as the files being as before.
                    const bool back = group->Rollback().Ok();
                    return Fail(why + (back ? "; nothing was written." : "; putting back the change's earlier steps failed."), back);
                }
            }
        }
        // Each further file gets a pointer to the journal, so that opening it alone finds it.
        for (std::size_t i = nFirst + 1; group == nullptr && i < m_files.size(); ++i) {
            if (!touched[i]) continue;
            const std::string pointer = JournalPathFor(m_files[i].sPath);
            JournalWriter p;
            // The comma lets the path be put only after Begin has worked, and Finish decides. No
            // file has been written yet, so removing the journals made so far is enough.
            if (!p.Begin(pointer, true, change) || (p.PutText(StoredPath(pointer, journal)), !p.Finish())) {
                for (const std::string& made : pointers) RemoveJournal(made);
                RemoveJournal(journal);
                return cannotJournal(pointer, p);
            }
            pointers.push_back(pointer);
            folders.insert(FolderPart(pointer));
        }
        // Until its folder is flushed, a journal's name may be lost in a power cut, and a
        // half-written file would then have nothing leading to its old bytes.
        for (const std::string& folder : folders)
            if (!SyncFolder(folder)) {
                for (const std::string& made : pointers) RemoveJournal(made);
                RemoveJournal(journal);
                return Fail("The journal " + journal + " cannot be flushed to the disk (" + LastFileError() +
                                        "); nothing was written.");
            }
    }

    SetLastFileError(0);
    std::string failure;
    for (const Region& r : regions) {
        // Regions are written in the order they were added, and the first failure ends the loop.
        if (WriteRegion(r)) continue;
        failure = "Writing " + m_files[r.nFile].sShown + " failed at byte " + std::to_string(r.lOffset) + " (" +
                  (LastFileError().empty() ? std::string("the file ended early") : LastFileError()) + ")";
        break;
    }
    // The new bytes must be on the disk before the journal goes; otherwise a power loss could
    // leave a file half changed and its old bytes gone.
    if (failure.empty() && journalling)
        for (std::size_t i = 0; i < m_files.size(); ++i)
            if (touched[i] && !m_files[i].pFile->FlushData()) {
                failure = "Flushing " + m_files[i].sShown + " to the disk failed (" + LastFileError() + ")";
                break;
            }
    if (!failure.empty()) {
        // Saved because putting the bytes back can overwrite the last error; it returns to m_cause
        // below, so the caller sees what first went wrong.
        const std::string why = LastFileError();
        // Without a journal there is nothing to put back, so the files are reported as not being
        // as before.
        if (!journalling) return Fail(failure + ".", false);
        // Read before Rollback, which clears the group's head.
        const std::string kept = group != nullptr ? group->m_head : journal;
        const bool back = group != nullptr ? group->Rollback().Ok()
                                              : ApplyJournal(journal).result == JournalRecovery::Result::RolledBack;
        // Keeps an error from the putting back out of the cause that Fail records.
        SetLastFileError(0);
        const Outcome out = back ? Fail(failure + "; everything written was put back.")
                                 : Fail(failure + ", and putting back what was written failed too: the journal " + kept +
                                            " keeps the old bytes, and they are put back the next time the file is opened.",
                                        false);
        if (!why.empty()) m_cause = why;
        return out;
    }
    // A group's step stays journalled until the group is made.
    if (!journalling || group != nullptr) return Outcome::Success();
    // The change is made once its journal is gone; the pointers only lead to it.
    if (!RemoveJournal(journal))
        return Fail("The change was written, but its journal " + journal +
                                " cannot be removed; remove it, or the change is undone the next time the file is opened.");
    // The folders are not flushed after the removals: that would only make the change's being
    // made durable sooner, not keep the files whole (see docs/design.md).
    for (const std::string& p : pointers) RemoveJournal(p);
    return Outcome::Success();
}

}  // namespace vantrel
