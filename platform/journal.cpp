#include "platform/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/journal_files.h"
#include "platform/paths.h"

namespace vantrel {

namespace {

constexpr std::uint8_t kMagic[8] = {'A', 'F', 'S', 'V', 'J', 'N', 'L', '1'};
constexpr std::uint32_t kKindChange = 1, kKindPointer = 2, kKindRename = 3;
// No change takes more steps than this; a journal found at a step's name past it is not looked at.
constexpr int kMaxSteps = 1 << 24;
constexpr std::int64_t kPiece = 1 << 20;
constexpr std::int64_t kHeaderSize = 8 + 4 + 8;
constexpr std::size_t kMaxPath = 4096;

std::string NewPathFor(const std::string& journal) { return journal + ".new"; }

// A path stored in a journal is read against the journal's own folder.
std::string Resolve(const std::string& journalPath, const std::string& stored) {
    return IsAbsolutePath(stored) ? stored : FolderPart(journalPath) + stored;
}

// Removes the journal a kill left half-written under its ".new" name. Every one this program
// names begins with the magic from the start (its first bytes are written before it gets the
// name), so one is ours only when it is a regular file of this user, not a link, that begins
// with the magic; any other file of that name is the user's and stays.
void RemoveLeftOverJournal(const std::string& path) { RemoveIfOursBeginningWith(path, ByteView(kMagic, sizeof kMagic)); }

// Reads a journal in order, never past the bytes before its checksum.
class Reader {
public:
    Reader(BinaryFile& file, std::int64_t end) : m_file(file), m_end(end) {}
    bool Take(void* out, std::int64_t n) {
        if (!m_ok || !RangeFits(static_cast<std::uint64_t>(m_end), m_at, n) || !m_file.ReadAt(m_at, out, n)) return m_ok = false;
        m_at += n;
        return true;
    }
    std::uint64_t U(int bytes) {
        std::uint8_t b[8] = {};
        if (!Take(b, bytes)) return 0;
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
        return v;
    }
    std::string Text() {
        const auto n = static_cast<std::size_t>(U(2));
        if (n == 0 || n > kMaxPath) return m_ok = false, std::string();
        std::string s(n, '\0');
        Take(s.data(), static_cast<std::int64_t>(n));
        if (s.find('\0') != std::string::npos) m_ok = false;
        return s;
    }
    bool Skip(std::int64_t n) {
        if (!m_ok || !RangeFits(static_cast<std::uint64_t>(m_end), m_at, n)) return m_ok = false;
        m_at += n;
        return true;
    }
    std::int64_t At() const { return m_at; }
    std::int64_t Left() const { return m_end - m_at; }
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_ok && m_at == m_end; }

private:
    BinaryFile& m_file;
    std::int64_t m_end;
    std::int64_t m_at = 0;
    bool m_ok = true;
};

// Puts the old bytes of `r` back into `file`, writing only the pieces that differ (a piece
// already as it was is not written again, so a sparse file needs no new room for it).
bool PutBack(BinaryFile& journal, BinaryFile& file, const JournalRegion& r) {
    Bytes old, now;
    for (std::int64_t done = 0; done < r.lLength;) {
        const std::int64_t n = std::min(kPiece, r.lLength - done);
        old.resize(static_cast<std::size_t>(n));
        now.resize(static_cast<std::size_t>(n));
        if (!journal.ReadAt(r.lDataAt + done, old.data(), n)) return false;
        const bool same = file.ReadAt(r.lOffset + done, now.data(), n) && now == old;
        if (!same && !file.WriteAt(r.lOffset + done, old.data(), n)) return false;
        done += n;
    }
    return true;
}

JournalRecovery LeftAlone(const std::string& journalPath, const std::string& why) {
    return {JournalRecovery::Result::LeftAlone,
            journalPath + " " + why + "; it was not applied and was left where it is. No change can be made to its files while "
                                      "it is there: if they are as they should be, move it away."};
}

// Removes the pointer journal beside `file` when it names change `nChange`.
void RemovePointer(const std::string& file, std::uint64_t nChange) {
    const std::string path = JournalPathFor(file);
    bool exists = false;
    if (!IsRegularFileNoLink(path, exists)) return;
    BinaryFile j;
    if (!j.Open(path, BinaryFile::Mode::Read)) return;
    JournalContent c;
    std::string why;
    if (ReadJournal(j, c, why) && c.bPointer && c.nChange == nChange) DeleteFileAt(path);
}

// Puts the old bytes of the change journal `c` (open as `journal`) back into its files, every
// file checked to be the one the journal was written for before anything is put back. Empty on
// success, else what the recovery says.
std::optional<JournalRecovery> PutBackChange(const std::string& journalPath, BinaryFile& journal, const JournalContent& c) {
    std::vector<BinaryFile> files(c.files.size());
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        const JournalEntry& e = c.files[i];
        const std::string path = Resolve(journalPath, e.sPath);
        FileIdentity id;
        if (!files[i].Open(path, BinaryFile::Mode::WriteNoLink))
            return LeftAlone(journalPath, "names " + path + ", which cannot be opened for writing (" + LastFileError() + ")");
        if (!IdentityOf(files[i], id) || !(id == e.id))
            return LeftAlone(journalPath, "was written for another file than the present " + path);
        const std::int64_t length = files[i].Length();
        const bool lengthFits = length == e.lLengthBefore ||
                                (e.lLengthAfter > e.lLengthBefore && length >= e.lLengthBefore && length <= e.lLengthAfter);
        if (!lengthFits)
            return LeftAlone(journalPath, "does not match " + path + " (" + std::to_string(length) + " bytes, the journal expects " +
                                              std::to_string(e.lLengthBefore) + ")");
    }
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        const JournalEntry& e = c.files[i];
        bool ok = true;
        for (const JournalRegion& r : e.regions) ok = ok && PutBack(journal, files[i], r);
        if (ok && files[i].Length() > e.lLengthBefore) ok = files[i].Truncate(e.lLengthBefore);
        if (!ok || !files[i].FlushData())
            return JournalRecovery{JournalRecovery::Result::LeftAlone,
                                   "Putting back the unfinished change of " + journalPath + " failed (" + LastFileError() +
                                       "); the journal stays, and the next open tries again."};
    }
    return std::nullopt;
}

// Puts the old file of a rename back under its name from its backup: when the new file has
// the name (or nothing has), the backup is renamed over it; when the old file still has it
// (the rename was never made), the backup is only its second name and goes.
std::optional<JournalRecovery> UndoRename(const std::string& journalPath, const JournalRename& r) {
    const std::string file = Resolve(journalPath, r.sFile), backup = Resolve(journalPath, r.sBackup);
    FileIdentity now, kept;
    const bool hasFile = IdentityAt(file, now), hasBackup = IdentityAt(backup, kept) && kept == r.before;
    const bool oldInPlace = hasFile && now == r.before;
    if (hasBackup && oldInPlace) {
        DeleteFileAt(backup);
    } else if (hasBackup && (!hasFile || now == r.after)) {
        if (!RenameFile(backup, file))
            return JournalRecovery{JournalRecovery::Result::LeftAlone,
                                   "Putting back " + file + " from " + backup + " failed (" + LastFileError() +
                                       "); the journal " + journalPath + " stays, and the next open tries again."};
    } else if (!oldInPlace) {
        return LeftAlone(journalPath, hasFile && now != r.after ? "was written for another file than the present " + file
                                                                : "cannot put back " + file + ": its backup " + backup + " is gone");
    }
    SyncFolder(FolderPart(file));
    return std::nullopt;
}

// The steps' journals of the change whose head is `head`, from ".1" to the last before a name
// with nothing at it. False at one that is not sound (`bad` and `why` say which and why).
struct Step {
    std::string path;
    JournalContent c;
};
bool ReadSteps(const std::string& head, std::vector<Step>& steps, std::string& bad, std::string& why) {
    for (int n = 1; n <= kMaxSteps; ++n) {
        const std::string path = JournalStepPath(head, n);
        bool exists = false;
        if (!IsRegularFileNoLink(path, exists)) {
            if (exists) return bad = path, why = "is not a journal this program wrote", false;
            // The next step's journal, cut short before it was named: its step never began.
            RemoveLeftOverJournal(NewPathFor(path));
            return true;
        }
        Step step{path, {}};
        BinaryFile f;
        if (!f.Open(path, BinaryFile::Mode::Read)) return bad = path, why = "cannot be read (" + LastFileError() + ")", false;
        if (!ReadJournal(f, step.c, why)) return bad = path, false;
        if (step.c.bPointer) return bad = path, why = "is a pointer journal where a step's journal belongs", false;
        steps.push_back(std::move(step));
    }
    return true;
}

// Undoes one journal (a change or a rename).
std::optional<JournalRecovery> Undo(const std::string& path, BinaryFile& journal, const JournalContent& c) {
    return c.bRename ? UndoRename(path, c.rename) : PutBackChange(path, journal, c);
}

// The files a journal names.
void NamedFiles(const std::string& path, const JournalContent& c, std::vector<std::string>& names) {
    const auto add = [&](const std::string& stored) {
        const std::string file = Resolve(path, stored);
        if (std::find(names.begin(), names.end(), file) == names.end()) names.push_back(file);
    };
    if (c.bRename) add(c.rename.sFile);
    for (const JournalEntry& e : c.files) add(e.sPath);
}

JournalRecovery ApplyJournalOf(const std::string& journalPath, std::optional<std::uint64_t> expected) {
    bool exists = false;
    if (!IsRegularFileNoLink(journalPath, exists))
        return exists ? LeftAlone(journalPath, "is not a journal this program wrote") : JournalRecovery{};
    BinaryFile journal;
    if (!journal.Open(journalPath, BinaryFile::Mode::Read))
        return LeftAlone(journalPath, "cannot be read (" + LastFileError() + ")");
    JournalContent c;
    std::string why;
    if (!ReadJournal(journal, c, why)) return LeftAlone(journalPath, why);

    if (c.bPointer) {
        if (expected) return LeftAlone(journalPath, "points to another pointer journal");
        const std::string target = Resolve(journalPath, c.sTarget);
        bool targetExists = false;
        IsRegularFileNoLink(target, targetExists);
        // A pointer whose change's journal is gone, or is now the journal of another change, is
        // left over from a change that was made: it is removed (and that other change, if any,
        // undone as its own file's open would undo it).
        bool ofThisChange = true;
        if (BinaryFile t; targetExists && t.Open(target, BinaryFile::Mode::Read)) {
            JournalContent other;
            std::string ignored;
            if (ReadJournal(t, other, ignored) && !other.bPointer && other.nChange != c.nChange) ofThisChange = false;
        }
        JournalRecovery r;
        if (targetExists) r = ApplyJournalOf(target, ofThisChange ? std::optional<std::uint64_t>(c.nChange) : std::nullopt);
        if (!ofThisChange || r.result != JournalRecovery::Result::LeftAlone) {
            DeleteFileAt(journalPath);
            SyncFolder(FolderPart(journalPath));
        }
        return r;
    }
    if (expected && *expected != c.nChange) return LeftAlone(journalPath, "belongs to another change than its pointer journal");

    // The further steps of a change of many steps, undone newest first, each journal removed once
    // its step is undone, so that a kill meanwhile leaves the steps still to undo.
    std::vector<Step> steps;
    std::string bad;
    if (!ReadSteps(journalPath, steps, bad, why)) return LeftAlone(bad, why);
    if (!steps.empty() && steps.front().c.nChange != c.nChange) {
        // Left by an earlier change whose head went when it was made; this head is a later one's.
        RemoveMadeSteps(journalPath);
        steps.clear();
    }
    for (const Step& step : steps)
        if (step.c.nChange != c.nChange) return LeftAlone(step.path, "belongs to another change than " + journalPath);
    std::vector<std::string> names;
    NamedFiles(journalPath, c, names);
    for (const Step& step : steps) NamedFiles(step.path, step.c, names);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        BinaryFile stepJournal;
        if (!stepJournal.Open(it->path, BinaryFile::Mode::Read)) return LeftAlone(it->path, "cannot be read (" + LastFileError() + ")");
        if (const auto failed = Undo(it->path, stepJournal, it->c)) return *failed;
        stepJournal.Close();
        DeleteFileAt(it->path);
        SyncFolder(FolderPart(it->path));
    }
    if (const auto failed = Undo(journalPath, journal, c)) return *failed;
    // Every file but the head's own has a pointer to it.
    for (const std::string& name : names)
        if (JournalPathFor(name) != journalPath) RemovePointer(name, c.nChange);
    journal.Close();
    DeleteFileAt(journalPath);
    SyncFolder(FolderPart(journalPath));
    std::string shown;
    for (const std::string& name : names) shown += (shown.empty() ? "" : " and ") + name;
    return {JournalRecovery::Result::RolledBack,
            "An unfinished change to " + shown + " was found (" + NamePart(journalPath) + ") and undone: " +
                (names.size() == 1 ? "the file is" : "the files are") + " as before that change."};
}

}  // namespace

std::string JournalPathFor(const std::string& file) { return file + kJournalSuffix; }

std::string JournalStepPath(const std::string& head, int n) { return head + "." + std::to_string(n); }

std::string RenameBackupPathFor(const std::string& file) { return JournalPathFor(file) + ".old"; }

void RemoveMadeSteps(const std::string& head) {
    std::vector<Step> steps;
    std::string bad, why;
    ReadSteps(head, steps, bad, why);  // those before one that is not sound; it stays
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (it->c.bRename) {
            // The old file's second name goes only while it still is that: the file itself has
            // its new content under its name now.
            const std::string backup = Resolve(it->path, it->c.rename.sBackup);
            FileIdentity kept;
            if (IdentityAt(backup, kept) && kept == it->c.rename.before) DeleteFileAt(backup);
        }
        DeleteFileAt(it->path);
    }
    if (!steps.empty()) SyncFolder(FolderPart(head));
}

bool ReadJournal(BinaryFile& journal, JournalContent& content, std::string& sWhy) {
    content = {};
    const std::int64_t length = journal.Length();
    if (length < kHeaderSize + 8) return sWhy = "is truncated", false;
    // The checksum first: nothing of a damaged journal is trusted, not even its counts.
    const std::int64_t body = length - 8;
    std::uint64_t hash = 0;
    if (!HashOfFileBytes(journal, 0, body, hash)) return sWhy = "cannot be read", false;
    std::uint8_t stored[8];
    if (!journal.ReadAt(body, stored, 8)) return sWhy = "cannot be read", false;
    std::uint64_t sum = 0;
    for (int i = 7; i >= 0; --i) sum = (sum << 8) | stored[i];
    std::uint8_t magic[8];
    if (!journal.ReadAt(0, magic, 8) || std::memcmp(magic, kMagic, 8) != 0) return sWhy = "is not a journal this program wrote", false;
    if (sum != hash) return sWhy = "is damaged or truncated (its checksum is wrong)", false;

    Reader in(journal, body);
    in.Skip(8);
    const auto kind = static_cast<std::uint32_t>(in.U(4));
    content.nChange = in.U(8);
    if (kind == kKindPointer) {
        content.bPointer = true;
        content.sTarget = in.Text();
    } else if (kind == kKindRename) {
        content.bRename = true;
        JournalRename& r = content.rename;
        r.sFile = in.Text();
        r.before.device = in.U(8);
        r.before.inode = in.U(8);
        r.after.device = in.U(8);
        r.after.inode = in.U(8);
        r.sBackup = in.Text();
    } else if (kind == kKindChange) {
        const auto count = in.U(4);
        // Each file takes at least 39 bytes, so a count the journal cannot hold stops here.
        if (count == 0 || count > static_cast<std::uint64_t>(in.Left() / 39)) return sWhy = "is damaged (its file count)", false;
        for (std::uint64_t f = 0; f < count && in.Ok(); ++f) {
            JournalEntry e;
            e.sPath = in.Text();
            e.id.device = in.U(8);
            e.id.inode = in.U(8);
            e.lLengthBefore = static_cast<std::int64_t>(in.U(8));
            e.lLengthAfter = static_cast<std::int64_t>(in.U(8));
            const auto regions = in.U(4);
            if (e.lLengthBefore < 0 || e.lLengthAfter < 0 || regions > static_cast<std::uint64_t>(in.Left() / 16))
                return sWhy = "is damaged (a file's lengths)", false;
            for (std::uint64_t r = 0; r < regions && in.Ok(); ++r) {
                JournalRegion region;
                region.lOffset = static_cast<std::int64_t>(in.U(8));
                region.lLength = static_cast<std::int64_t>(in.U(8));
                region.lDataAt = in.At();
                // Old bytes lie inside the file as it was.
                if (!RangeFits(static_cast<std::uint64_t>(e.lLengthBefore), region.lOffset, region.lLength) ||
                    !in.Skip(region.lLength))
                    return sWhy = "is damaged (a region)", false;
                e.regions.push_back(region);
            }
            content.files.push_back(std::move(e));
        }
    } else {
        return sWhy = "is of an unknown kind", false;
    }
    if (!in.AtEnd()) return sWhy = "is damaged (its layout)", false;
    return true;
}

JournalRecovery ApplyJournal(const std::string& journalPath) { return ApplyJournalOf(journalPath, std::nullopt); }

JournalRecovery RecoverUnfinishedChange(const std::string& file) {
    const std::string journal = JournalPathFor(file);
    // A journal never given its name was cut short before any file was touched.
    RemoveLeftOverJournal(NewPathFor(journal));
    // Steps' journals without their head are left from a change that was made.
    if (bool exists = false; !IsRegularFileNoLink(journal, exists) && !exists) {
        RemoveMadeSteps(journal);
        return {};
    }
    return ApplyJournal(journal);
}

JournalRecovery RecoverUnfinishedChanges(const std::vector<std::string>& files) {
    JournalRecovery out;
    for (const std::string& f : files) {
        if (f.empty()) continue;
        const JournalRecovery r = RecoverUnfinishedChange(f);
        if (r.sMessage.empty()) continue;
        out.sMessage += (out.sMessage.empty() ? "" : "\n") + r.sMessage;
        out.result = std::max(out.result, r.result);
    }
    return out;
}

// --- writing ---

JournalWriter::~JournalWriter() {
    m_file.Close();
    // Only the file made here: whatever has the name now is removed only while it is that one.
    FileIdentity named;
    if (!m_done && !m_newPath.empty() && IdentityAt(m_newPath, named) && named == m_made) DeleteFileAt(m_newPath);
}

bool JournalWriter::Begin(const std::string& journalPath, JournalKind kind, std::uint64_t nChange) {
    m_path = journalPath;
    m_newPath = NewPathFor(journalPath);
    bool exists = false;
    if (IsRegularFileNoLink(journalPath, exists) || exists) {
        m_why = "is already there: an earlier change was not finished";
        m_newPath.clear();
        return m_ok = false;
    }
    // A ".new" left by a kill was never applied; it goes when it is ours.
    RemoveLeftOverJournal(m_newPath);
    m_buffer.reserve(static_cast<std::size_t>(kPiece));
    m_buffer.insert(m_buffer.end(), kMagic, kMagic + 8);
    PutU32(static_cast<std::uint32_t>(kind));
    PutU64(nChange);
    if (const int error = CreateBeginningWith(m_newPath, m_buffer, m_file); error != 0 || !IdentityOf(m_file, m_made)) {
        m_why = error == EEXIST ? "cannot be created: " + m_newPath + " is there and is no journal of this program's; move it away"
                                : "cannot be created (" + LastFileError() + ")";
        m_newPath.clear();
        return m_ok = false;
    }
    m_hash.Add(m_buffer);
    m_buffer.clear();
    return true;
}

void JournalWriter::PutU16(std::uint16_t v) {
    for (int i = 0; i < 2; ++i) m_buffer.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void JournalWriter::PutU32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_buffer.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void JournalWriter::PutU64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) m_buffer.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void JournalWriter::PutText(const std::string& text) {
    PutU16(static_cast<std::uint16_t>(text.size()));
    m_buffer.insert(m_buffer.end(), text.begin(), text.end());
}

bool JournalWriter::Spill() {
    if (!m_ok) return false;
    m_hash.Add(m_buffer);
    const auto n = static_cast<std::int64_t>(m_buffer.size());
    if (m_file.Write(m_buffer.data(), n) != n) {
        m_why = "cannot be written (" + LastFileError() + ")";
        return m_ok = false;
    }
    m_buffer.clear();
    return true;
}

bool JournalWriter::PutFrom(BinaryFile& source, std::int64_t offset, std::int64_t length) {
    for (std::int64_t done = 0; done < length && m_ok;) {
        if (m_buffer.size() >= static_cast<std::size_t>(kPiece) && !Spill()) return false;
        const std::int64_t n = std::min(kPiece - static_cast<std::int64_t>(m_buffer.size()) % kPiece, length - done);
        const std::size_t at = m_buffer.size();
        m_buffer.resize(at + static_cast<std::size_t>(n));
        if (!source.ReadAt(offset + done, m_buffer.data() + at, n)) {
            m_why = "cannot take the old bytes (" + (LastFileError().empty() ? std::string("the file ended early") : LastFileError()) + ")";
            return m_ok = false;
        }
        done += n;
    }
    return m_ok;
}

bool JournalWriter::Finish() {
    if (!m_ok) return false;
    if (!Spill()) return false;
    PutU64(m_hash.Value());
    if (!Spill()) return false;
    // All of it, the new file's own record included (fsync); its name is flushed with its
    // folder before any file is written.
    if (!m_file.Flush()) {
        m_why = "cannot be flushed to the disk (" + LastFileError() + ")";
        return m_ok = false;
    }
    m_file.Close();
    if (!RenameNoReplace(m_newPath, m_path)) {
        SetLastFileError(WritingStopped() ? EIO : errno);
        m_why = errno == EEXIST ? "is already there: an earlier change was not finished" : "cannot be named (" + LastFileError() + ")";
        return m_ok = false;
    }
    m_done = true;
    return true;
}

}  // namespace vantrel
