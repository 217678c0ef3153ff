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

std::atomic<bool> g_journalling{true};

constexpr std::int64_t kPiece = 1 << 20;
// Changed runs closer than this are written (and journalled) as one.
constexpr std::int64_t kJoinGap = 64;

// How a journal names a file: by its name alone in the journal's own folder, else by its
// absolute path.
std::string StoredPath(const std::string& journal, const std::string& file) {
    if (FolderPart(journal) == FolderPart(file)) return NamePart(file);
    if (!file.empty() && file.front() == '/') return file;
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + file : file;
}

std::uint64_t NewChangeNumber() {
    std::random_device random;
    return (static_cast<std::uint64_t>(random()) << 32) ^ random();
}

bool RemoveJournal(const std::string& path) { return CountDiskChange() && (::unlink(path.c_str()) == 0 || errno == ENOENT); }

}  // namespace

void SetJournalling(bool bOn) { g_journalling.store(bOn); }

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

std::size_t InPlaceChange::AddFile(BinaryFile& file, const std::string& sPath, const std::string& sShown) {
    File f{&file, sPath, sShown.empty() ? sPath : sShown, file.Length(), file.Length(), {}};
    // The same file reached twice (two files inside one disc image) is one file of the change.
    if (IdentityOf(file, f.id))
        for (std::size_t i = 0; i < m_files.size(); ++i)
            if (m_files[i].id == f.id) return i;
    m_files.push_back(std::move(f));
    return m_files.size() - 1;
}

void InPlaceChange::Extend(std::size_t nFile, std::int64_t lLength) {
    m_files[nFile].lLengthAfter = std::max(m_files[nFile].lLengthAfter, lLength);
}

void InPlaceChange::Write(std::size_t nFile, std::int64_t lOffset, ByteView bytes) {
    if (!bytes.empty())
        m_regions.push_back({nFile, lOffset, static_cast<std::int64_t>(bytes.size()), Source::Memory, bytes.data()});
}

void InPlaceChange::CopyFrom(std::size_t nFile, std::int64_t lOffset, BinaryFile& source, std::int64_t lSourceOffset,
                             std::int64_t lLength) {
    if (lLength > 0) m_regions.push_back({nFile, lOffset, lLength, Source::File, nullptr, &source, lSourceOffset});
}

void InPlaceChange::Zeros(std::size_t nFile, std::int64_t lOffset, std::int64_t lLength) {
    if (lLength > 0) m_regions.push_back({nFile, lOffset, lLength, Source::Zeros});
}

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
    m_cause = LastFileError();
    m_asBefore = bAsBefore;
    return Outcome::Failure(std::move(sReason));
}

Outcome InPlaceChange::Commit() {
    SetLastFileError(0);
    // Regions given in memory shrink to the runs that really change.
    std::vector<Region> regions;
    Bytes old;
    for (const Region& r : m_regions) {
        const File& f = m_files[r.nFile];
        // Nothing is written past the length the change declares.
        if (r.lOffset < 0 || r.lOffset + r.lLength > f.lLengthAfter)
            return Fail("Cannot read " + f.sShown + " at byte " + std::to_string(r.lOffset) + "; nothing was written.");
        const std::int64_t inside = std::clamp<std::int64_t>(f.lLengthBefore - r.lOffset, 0, r.lLength);
        if (r.source != Source::Memory || inside == 0) {
            regions.push_back(r);
            continue;
        }
        old.resize(static_cast<std::size_t>(inside));
        if (!f.pFile->ReadAt(r.lOffset, old.data(), inside))
            return Fail("Cannot read " + f.sShown + " at byte " + std::to_string(r.lOffset) + " (" +
                                    (LastFileError().empty() ? std::string("the file ended early") : LastFileError()) +
                                    "); nothing was written.");
        ForEachChangedRun(old, ByteView(r.pBytes, static_cast<std::size_t>(inside)), [&](std::size_t at, std::size_t length) {
            regions.push_back({r.nFile, r.lOffset + static_cast<std::int64_t>(at), static_cast<std::int64_t>(length), Source::Memory,
                               r.pBytes + at});
        });
        if (inside < r.lLength)
            regions.push_back({r.nFile, r.lOffset + inside, r.lLength - inside, Source::Memory, r.pBytes + inside});
    }
    std::vector<char> touched(m_files.size(), 0);
    for (const Region& r : regions) touched[r.nFile] = 1;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (m_files[i].lLengthAfter > m_files[i].lLengthBefore) touched[i] = 1;
    const auto first = std::find(touched.begin(), touched.end(), 1);
    if (first == touched.end()) return Outcome::Success();  // nothing changes
    const auto nFirst = static_cast<std::size_t>(first - touched.begin());

    const bool journalling = g_journalling.load();
    const std::string journal = JournalPathFor(m_files[nFirst].sPath);
    std::set<std::string> folders;
    std::vector<std::string> pointers;
    if (journalling) {
        const std::uint64_t change = NewChangeNumber();
        JournalWriter w;
        const auto cannotJournal = [&](const std::string& path, const JournalWriter& writer) {
            return Fail("The journal " + path + " " + writer.Why() + "; nothing was written.");
        };
        if (!w.Begin(journal, false, change)) return cannotJournal(journal, w);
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
            for (const Region& r : regions)
                if (r.nFile == i && r.lOffset < f.lLengthBefore) mine.push_back(&r);
            w.PutU32(static_cast<std::uint32_t>(mine.size()));
            for (const Region* r : mine) {
                const std::int64_t inside = std::min(r->lLength, f.lLengthBefore - r->lOffset);
                w.PutU64(static_cast<std::uint64_t>(r->lOffset));
                w.PutU64(static_cast<std::uint64_t>(inside));
                if (!w.PutFrom(*f.pFile, r->lOffset, inside)) return cannotJournal(journal, w);
            }
        }
        if (!w.Finish()) return cannotJournal(journal, w);
        folders.insert(FolderPart(journal));
        // Each further file gets a pointer to the journal, so that opening it alone finds it.
        for (std::size_t i = nFirst + 1; i < m_files.size(); ++i) {
            if (!touched[i]) continue;
            const std::string pointer = JournalPathFor(m_files[i].sPath);
            JournalWriter p;
            if (!p.Begin(pointer, true, change) || (p.PutText(StoredPath(pointer, journal)), !p.Finish())) {
                for (const std::string& made : pointers) RemoveJournal(made);
                RemoveJournal(journal);
                return cannotJournal(pointer, p);
            }
            pointers.push_back(pointer);
            folders.insert(FolderPart(pointer));
        }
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
        if (WriteRegion(r)) continue;
        failure = "Writing " + m_files[r.nFile].sShown + " failed at byte " + std::to_string(r.lOffset) + " (" +
                  (LastFileError().empty() ? std::string("the file ended early") : LastFileError()) + ")";
        break;
    }
    if (failure.empty() && journalling)
        for (std::size_t i = 0; i < m_files.size(); ++i)
            if (touched[i] && !m_files[i].pFile->FlushData()) {
                failure = "Flushing " + m_files[i].sShown + " to the disk failed (" + LastFileError() + ")";
                break;
            }
    if (!failure.empty()) {
        const std::string why = LastFileError();
        if (!journalling) return Fail(failure + ".", false);
        const bool back = ApplyJournal(journal).result == JournalRecovery::Result::RolledBack;
        SetLastFileError(0);
        const Outcome out = back ? Fail(failure + "; everything written was put back.")
                                 : Fail(failure + ", and putting back what was written failed too: the journal " + journal +
                                            " keeps the old bytes, and they are put back the next time the file is opened.",
                                        false);
        if (!why.empty()) m_cause = why;
        return out;
    }
    if (!journalling) return Outcome::Success();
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
