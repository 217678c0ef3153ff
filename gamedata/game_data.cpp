#include "gamedata/game_data.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <cerrno>

#include "archive/disc_image.h"
#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/in_place_writes.h"
#include "platform/journal.h"
#include "platform/paths.h"
#include "platform/text_case.h"

namespace vantrel {

namespace {

std::string ByteCount(std::int64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// The game's files: in a folder, or inside a disc image at their extents. A file is found by
// its name ignoring case, in the top folder or one level down; the path shown in messages is
// the file's own path, or "IMAGE:/PATH" inside an image.
class GameFiles {
public:
    struct Found {
        std::string sShown;  // empty when there is no such file
        FileExtent extent;
    };

    // A folder, or the disc image `sPlace` names. A failure when the image is damaged.
    Outcome Open(const std::string& sPlace) {
        if (!IsDirectory(sPlace) && LooksLikeDiscImage(sPlace)) {
            m_inImage = true;
            m_top = sPlace + ":/";
            m_imageNotice = RecoverUnfinishedChange(sPlace);
            return OpenDiscImage(sPlace, m_image);
        }
        m_top = WithSlash(sPlace);
        return Outcome::Success();
    }

    // Undoes an unfinished change found beside the files the data set reads (the executables,
    // the over and data archives; the image for a game inside one). The messages of what was
    // found, one per line.
    JournalRecovery RecoverGameFiles() const {
        if (m_inImage) return m_imageNotice;  // undone before the image was read
        std::vector<std::string> paths;
        for (const char* name : kExecutableNames) paths.push_back(Find(name).extent.sFile);
        for (const char* name : kOverArchiveNames)
            if (*name != '\0') paths.push_back(Find(name).extent.sFile);
        for (const char* pattern : {"DATA*.AFS", "FILEDATA.AFS"}) {
            for (const Found& f : Matching(pattern)) paths.push_back(f.extent.sFile);
            for (const Found& f : Matching(pattern, "DAT")) paths.push_back(f.extent.sFile);
        }
        return RecoverUnfinishedChanges(paths);
    }

    // The top folder as paths are shown: it ends in "/".
    const std::string& Top() const { return m_top; }

    // The file `sName` of the top folder, or of `sSub` (found ignoring case) below it.
    Found Find(const std::string& sName, const std::string& sSub = {}) const {
        for (const Found& f : Matching(sName, sSub))
            if (EqualsNoCase(NamePart(f.sShown), sName)) return f;
        return {};
    }

    // The files of the top folder (or of `sSub`) whose names match `sPattern` ("DATA*.AFS")
    // ignoring case, in the order of their names.
    std::vector<Found> Matching(const std::string& sPattern, const std::string& sSub = {}) const {
        std::vector<Found> out;
        if (!m_inImage) {
            std::string folder = m_top;
            if (!sSub.empty()) {
                const std::string sub = FindFileNoCase(m_top, sSub);
                if (sub.empty() || !IsDirectory(sub)) return out;
                folder = WithSlash(sub);
            }
            for (const std::string& name : MatchingNames(folder, sPattern)) {
                const std::string path = folder + name;
                if (IsDirectory(path)) continue;
                out.push_back({path, {path, 0, FileLength(path), false}});
            }
            return out;
        }
        for (const DiscImageFile& f : m_image.files) {
            const std::string folder = FolderPart(f.sPath.substr(1));  // "" or "DAT/"
            if (!(sSub.empty() ? folder.empty() : EqualsNoCase(folder, sSub + "/"))) continue;
            if (!MatchesPattern(sPattern, NamePart(f.sPath))) continue;
            out.push_back({m_image.sImageFile + ":" + f.sPath, {m_image.sImageFile, f.lOffset, f.lSize, true}});
        }
        std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) { return NamePart(a.sShown) < NamePart(b.sShown); });
        return out;
    }

private:
    bool m_inImage = false;
    std::string m_top;
    JournalRecovery m_imageNotice;
    DiscImage m_image;
};

// The data archive of an edition; its shown path is the top folder alone when none is found.
GameFiles::Found FindDataArchive(const GameFiles& files, std::int32_t nVersion) {
    auto first = [&](const std::string& pattern, const std::string& sub = {}) {
        auto found = files.Matching(pattern, sub);
        return found.empty() ? GameFiles::Found{} : std::move(found.front());
    };
    GameFiles::Found found;
    if (nVersion == 0) {
        found = first("FILEDATA.AFS");
    } else if (nVersion == 1) {
        found = first("DATA_E.AFS");
        if (found.sShown.empty()) found = first("DATA*.AFS");
    } else {
        found = first("DATA*.AFS");
        if (found.sShown.empty()) found = first("DATA*.AFS", "DAT");
    }
    if (found.sShown.empty()) found.sShown = files.Top();
    return found;
}


// What the load keeps of a game file it opened to check it again at the save.
void NoteFileAtLoad(GameFileAtLoad& at, const BinaryFile& file) {
    at.lLengthAtLoad = file.Length();
    IdentityOf(file, at.id);
    at.bLinkAtLoad = IsSymbolicLink(at.extent.sFile);
}

// A save refused because the file is no longer what the load read.
GameDataOutcome Changed(std::string sWhy) {
    GameDataOutcome outcome = Outcome::Failure(std::move(sWhy));
    outcome.bChangedSinceLoad = true;
    return outcome;
}

// Opens a game file for writing in place and checks that it is still the file of the load:
// the same file on disk (a link put at its name since is not followed), of its length then.
// The bytes are checked by the caller (CheckUnchanged).
GameDataOutcome OpenForSave(BinaryFile& file, const GameFileAtLoad& at) {
    if (!file.Open(at.extent.sFile, at.bLinkAtLoad ? BinaryFile::Mode::Write : BinaryFile::Mode::WriteNoLink)) {
        if (errno == ELOOP)
            return Changed(at.extent.sFile + " is now a link to another file; it was not written. Load the game again.");
        return Outcome::Failure("Cannot open " + at.sShown + " for writing: " + LastFileError() + ".");
    }
    FileIdentity id;
    if (!IdentityOf(file, id) || !(id == at.id)) {
        return Changed(at.extent.sFile +
                       " is no longer the file that was loaded (another file was put at its name); load the game again.");
    }
    if (file.Length() != at.lLengthAtLoad) {
        return Changed(at.extent.sFile + " has changed since it was loaded (" + ByteCount(file.Length()) + ", it had " +
                       ByteCount(at.lLengthAtLoad) + "); load the game again.");
    }
    return {};
}

// Success when the extent still holds what the load read or the last save left (`at.onDisk`).
GameDataOutcome CheckUnchanged(BinaryFile& file, const GameFileAtLoad& at) {
    bool same = static_cast<std::int64_t>(at.onDisk.size()) == at.extent.lSize;
    if (!ForEachPieceOf(file, at.extent.lOffset, at.extent.lSize, [&](std::int64_t pieceAt, ByteView piece) {
            same = same && std::memcmp(piece.data(), at.onDisk.data() + (pieceAt - at.extent.lOffset), piece.size()) == 0;
        }))
        return Outcome::Failure("Cannot read " + at.sShown + "; nothing was written.");
    if (same) return {};
    return Changed(at.sShown + " has changed since it was loaded; load the game again.");
}

// Both checks of a game file about to be written.
GameDataOutcome OpenUnchangedForSave(BinaryFile& file, const GameFileAtLoad& at) {
    GameDataOutcome opened = OpenForSave(file, at);
    return opened ? CheckUnchanged(file, at) : opened;
}

// Gives `change` the runs where `after` (the extent's bytes as the save leaves them) differs
// from what the file holds, and notes them in `runs` (offsets in the extent).
void WriteWhatDiffers(InPlaceChange& change, std::size_t nFile, const GameFileAtLoad& at, ByteView after,
                      std::vector<std::pair<std::size_t, std::size_t>>& runs) {
    ForEachChangedRun(at.onDisk, after, [&](std::size_t runAt, std::size_t length) {
        change.Write(nFile, at.extent.lOffset + static_cast<std::int64_t>(runAt), after.subspan(runAt, length));
        runs.emplace_back(runAt, length);
    });
}

// --- the steps of a load, each giving what it read; the data set takes them all at once ---

struct ExecutableRead {
    std::int32_t version = -1;
    GameFileAtLoad at;
    Bytes image;
};

// 1 and 2: the edition, by the first executable that opens, and the whole executable, which
// must hold every table of the edition.
Outcome ReadExecutable(const GameFiles& files, ExecutableRead& out) {
    BinaryFile exe;
    for (std::int32_t v = 0; v < 3 && out.version < 0; ++v) {
        const GameFiles::Found found = files.Find(kExecutableNames[static_cast<std::size_t>(v)]);
        if (!found.sShown.empty() && exe.Open(found.extent.sFile, BinaryFile::Mode::Read)) {
            out.version = v;
            out.at = GameFileAtLoad{};
            out.at.sShown = found.sShown;
            out.at.extent = found.extent;
            NoteFileAtLoad(out.at, exe);
        }
    }
    if (out.version < 0) return Outcome::Failure(kExecutableNotFoundMessage);
    const std::int64_t size = out.at.extent.lSize;
    const RequiredSizes need = RequiredImageSizes(out.version);
    if (size < need.Executable)
        return Outcome::Failure(out.at.sShown + " is too small for this edition's tables: it holds " + ByteCount(size) +
                                ", they need " + ByteCount(need.Executable) + ".");
    if (size > need.Executable + kExecutableMargin)
        return Outcome::Failure(out.at.sShown + " is too large for this edition's executable: it holds " + ByteCount(size) +
                                ", at most " + ByteCount(need.Executable + kExecutableMargin) + " are expected; nothing was read.");
    out.image.resize(static_cast<std::size_t>(size));
    if (!exe.ReadAt(out.at.extent.lOffset, out.image.data(), size)) return Outcome::Failure("Cannot read " + out.at.sShown + ".");
    out.at.onDisk = out.image;
    return Outcome::Success();
}

struct OverArchiveRead {
    GameFileAtLoad at;
    clsAfsFile over;
    Bytes playerData;
};

// Why the file at `extent`, found under the over archive's name, holds no archive.
std::string WhyNoArchive(const FileExtent& extent) {
    BinaryFile file;
    if (!file.Open(extent.sFile, BinaryFile::Mode::Read)) return LastFileError();
    file.LimitTo(extent.End());
    if (file.Length() <= extent.lOffset) return "the file is empty";
    if (!HasAfsSignatureAt(file, extent.lOffset)) return "it does not begin with an AFS archive's signature";
    return "its table of sub-files runs past the end of the file";
}

// 3: the over archive (editions 0 and 1): its table, its database entry, and the checks that
// the role entries are large enough and lie inside its extent. `source` is left open on it for
// the templates and hair styles.
GameDataOutcome ReadOverArchive(const GameFiles& files, std::int32_t version, const GameLayout& layout, BinaryFile& source,
                                OverArchiveRead& out) {
    const std::string overName = kOverArchiveNames[static_cast<std::size_t>(version)];
    const GameFiles::Found found = files.Find(overName);
    out.at.sShown = found.sShown.empty() ? files.Top() + overName : found.sShown;
    out.at.extent = found.extent;
    const std::string& overPath = out.at.sShown;
    if (found.sShown.empty()) return Outcome::Failure(overPath + kNotFoundSuffix);
    if (!out.over.LoadAFSInfo(found.extent.sFile, found.extent.lOffset, std::numeric_limits<std::int64_t>::max(), found.extent.End())) {
        GameDataOutcome none = Outcome::Failure(overPath + kNotFoundSuffix);
        none.sCause = overPath + ": " + WhyNoArchive(found.extent);
        return none;
    }
    const std::int32_t needEntries = *std::max_element(layout.OverEntry.begin(), layout.OverEntry.end()) + 1;
    if (out.over.m_nCount < needEntries)
        return Outcome::Failure(overPath + " holds " + std::to_string(out.over.m_nCount) + " entries; this edition needs at least " +
                                std::to_string(needEntries) + ".");
    if (!source.Open(out.at.extent.sFile, BinaryFile::Mode::Read)) return Outcome::Failure("Cannot open " + overPath + " for reading.");
    NoteFileAtLoad(out.at, source);
    if (!out.at.extent.bInImage) out.at.extent.lSize = out.at.lLengthAtLoad;
    source.LimitTo(out.at.extent.End());
    const RequiredSizes need = RequiredImageSizes(version);
    // Every entry must lie inside the archive's own extent (in an image, other files follow).
    const std::int64_t overEnd = out.at.extent.lOffset + out.at.extent.lSize;
    for (std::size_t k = 0; k < layout.OverEntry.size(); ++k) {
        const std::int32_t e = layout.OverEntry[k];
        const std::int64_t start = out.over.GetFileStartOffset(e), size = out.over.GetActualFileSize(e);
        if (size < need.OverEntry[k])
            return Outcome::Failure(overPath + ": entry " + std::to_string(e) + " holds " + ByteCount(size) +
                                    "; this edition needs at least " + ByteCount(need.OverEntry[k]) + ".");
        if (!RangeFits(static_cast<std::uint64_t>(overEnd), start, size))
            return Outcome::Failure(overPath + ": entry " + std::to_string(e) + " runs past the end of the file.");
    }
    // One read of the extent: the save compares with it, and the database entry is part of it.
    const std::int32_t database = layout.OverEntry[0];
    const std::int64_t databaseAt = out.over.GetFileStartOffset(database) - out.at.extent.lOffset;
    out.at.onDisk.resize(static_cast<std::size_t>(out.at.extent.lSize));
    if (!source.ReadAt(out.at.extent.lOffset, out.at.onDisk.data(), out.at.extent.lSize) ||
        !RangeFits(out.at.onDisk.size(), databaseAt, out.over.GetActualFileSize(database)))
        return Outcome::Failure("Cannot read " + overPath + ".");
    const auto entry = out.at.onDisk.begin() + databaseAt;
    out.playerData.assign(entry, entry + out.over.GetActualFileSize(database));
    return Outcome::Success();
}

}  // namespace

std::array<std::uint8_t, 256> BuildHairStyleIndex(const std::array<std::uint8_t, 256>& codes, std::int32_t nCount) {
    std::array<std::uint8_t, 256> index{};
    for (std::int32_t i = 0; i < std::min(nCount, 256); ++i) index[codes[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(i);
    return index;
}

clsWE7GameData::clsWE7GameData() : m_player(this), m_team(this), m_formation(this) {}

GameDataOutcome clsWE7GameData::LoadGameData(const std::string& sFolder) {
    m_loadNotice = {};
    GameFiles files;
    if (Outcome opened = files.Open(sFolder); !opened) return opened;
    m_loadNotice = files.RecoverGameFiles();

    ExecutableRead exe;
    if (Outcome read = ReadExecutable(files, exe); !read) return read;
    const std::int32_t version = exe.version;
    const GameLayout& layout = *LayoutForVersion(version);

    OverArchiveRead over;
    BinaryFile source;  // the file holding the templates and the hair styles
    std::int64_t templatesBase = exe.at.extent.lOffset, hairStylesAt = exe.at.extent.lOffset + layout.HairStyleTableAt;
    if (version != 2) {
        if (GameDataOutcome read = ReadOverArchive(files, version, layout, source, over); !read) return read;
        templatesBase = over.over.GetFileStartOffset(layout.OverEntry[2]);
        hairStylesAt = over.over.GetFileStartOffset(layout.OverEntry[5]) + layout.HairStyleTableAt;
    } else if (!source.Open(exe.at.extent.sFile, BinaryFile::Mode::Read)) {
        return Outcome::Failure("Cannot open " + exe.at.sShown + " for reading.");
    }
    // 4. Templates and hair styles.
    clsWE7TeamFormation formation(this);
    std::array<std::uint8_t, 256> hairCodes{};
    if (!formation.InitFormationTemplate(source, templatesBase, layout) ||
        !source.ReadAt(hairStylesAt, hairCodes.data(), layout.HairStyleCount))
        return Outcome::Failure("Cannot read the formation templates and hair styles of " +
                                (version == 2 ? exe.at.sShown : over.at.sShown) + ".");
    source.Close();

    // 5. Everything read: the data set becomes the new one.
    m_nGameVersion = version;
    m_layout = layout;
    m_sFolder = files.Top();
    m_sExecutablePath = exe.at.sShown;
    m_executableAt = std::move(exe.at);
    const GameFiles::Found dataArchive = FindDataArchive(files, version);
    m_sDataArchivePath = dataArchive.sShown;
    m_dataArchiveAt = dataArchive.extent;
    m_sOverArchivePath = over.at.sShown;
    m_overArchiveAt = std::move(over.at);
    m_overArchive = over.over;
    m_executable = std::move(exe.image);
    m_playerData = std::move(over.playerData);
    m_teamNames = DeriveTeamNameTable(m_executable, version);
    m_hairStyleCodes = hairCodes;
    m_hairStyleIndex = BuildHairStyleIndex(hairCodes, layout.HairStyleCount);
    m_player = clsWE7PlayerData(this);
    m_team = clsWE7TeamData(this);
    m_formation = formation;
    m_loaded = true;
    return {};
}

GameDataOutcome clsWE7GameData::SaveGameData(ChangeGroup* pGroup) {
    if (!m_loaded) return Outcome::Failure("No game data is loaded.");
    PublishRecords();
    const std::vector<MirroredTable> tables = MirroredTables(m_nGameVersion);
    InPlaceChange change(pGroup);
    BinaryFile overFile, exeFile;
    // The over archive's extent as the save leaves it, and the runs written into each file.
    Bytes overAfter;
    std::vector<std::pair<std::size_t, std::size_t>> overRuns, exeRuns;

    if (m_nGameVersion == 2) {
        // The mirrors live in the executable image itself.
        for (const MirroredTable& t : tables)
            for (const TableCopy& c : t.Targets)
                std::copy_n(m_executable.begin() + t.PrimaryAt, t.Size, m_executable.begin() + c.At);
    } else {
        if (m_overArchive.m_nCount <= 0) return Outcome::Failure(m_sOverArchivePath + " holds no entries.");
        if (GameDataOutcome ready = OpenUnchangedForSave(overFile, m_overArchiveAt); !ready) return ready;
        const std::size_t over = change.AddFile(overFile, m_overArchiveAt.extent.sFile, m_sOverArchivePath);
        overAfter = m_overArchiveAt.onDisk;
        for (const MirroredTable& t : tables) {
            const auto primary = m_playerData.begin() + t.PrimaryAt;
            for (const TableCopy& c : t.Targets) {
                const std::int32_t entry = m_layout.OverEntry[static_cast<std::size_t>(c.Entry)];
                const std::int64_t at = m_overArchive.GetFileStartOffset(entry) + c.At - m_overArchiveAt.extent.lOffset;
                // The load made sure that every entry holds its tables inside the extent.
                if (!RangeFits(overAfter.size(), at, t.Size))
                    return Outcome::Failure(m_sOverArchivePath + ": entry " + std::to_string(entry) + " cannot hold the " + t.Name +
                                            " table; nothing was written.");
                std::copy_n(primary, t.Size, overAfter.begin() + at);
            }
        }
        WriteWhatDiffers(change, over, m_overArchiveAt, overAfter, overRuns);
    }
    if (GameDataOutcome ready = OpenUnchangedForSave(exeFile, m_executableAt); !ready) return ready;
    // Inside a disc image both lie in the image: one file of the change.
    const std::size_t exe = change.AddFile(exeFile, m_executableAt.extent.sFile, m_sExecutablePath);
    WriteWhatDiffers(change, exe, m_executableAt, m_executable, exeRuns);
    if (Outcome done = change.Commit(); !done) return done;
    // What the files hold now is what the next save checks against.
    for (const auto& [at, length] : exeRuns) std::copy_n(m_executable.begin() + at, length, m_executableAt.onDisk.begin() + at);
    if (m_nGameVersion != 2) m_overArchiveAt.onDisk = std::move(overAfter);
    return {};
}

std::string clsWE7GameData::GetPlayerFullName(std::int16_t nID) const {
    if (nID == kEmptyPlayerId) return kUnregisteredName;
    if (nID == kRandomPlayerId) return kRandomPlayerName;
    if (!m_loaded || nID < 1 || nID > m_layout.PlayerCount) return {};
    const ByteView image = DatabaseImage();
    const std::int64_t at = m_layout.FullNamesAt + std::int64_t{nID - 1} * FullNameSize;
    if (!RangeFits(image.size(), at, FullNameSize)) return {};
    return ReadGameText(image.subspan(static_cast<std::size_t>(at), FullNameSize));
}

void clsWE7GameData::SetPlayerFullName(std::int16_t nID, std::string_view sText) {
    if (!m_loaded || nID < 1 || nID > m_layout.PlayerCount) return;
    const auto image = DatabaseImage();
    const std::int64_t at = m_layout.FullNamesAt + std::int64_t{nID - 1} * FullNameSize;
    if (!RangeFits(image.size(), at, FullNameSize)) return;
    WriteGameText(image.subspan(static_cast<std::size_t>(at), FullNameSize), sText);
}

}  // namespace vantrel
