#include "gamedata/game_data.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <fnmatch.h>

#include "archive/disc_image.h"
#include "gamedata/in_place_writes.h"
#include "platform/binary_file.h"
#include "platform/file_helpers.h"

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

    // A folder, or the disc image `sPlace` names. False (error set) when the image is damaged.
    bool Open(const std::string& sPlace, std::string& error) {
        if (!IsDirectory(sPlace) && LooksLikeDiscImage(sPlace)) {
            m_inImage = true;
            m_top = sPlace + ":/";
            return OpenDiscImage(sPlace, m_image, error);
        }
        m_top = WithSlash(sPlace);
        return true;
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
            if (::fnmatch(sPattern.c_str(), NamePart(f.sPath).c_str(), FNM_CASEFOLD) != 0) continue;
            out.push_back({m_image.sImageFile + ":" + f.sPath, {m_image.sImageFile, f.lOffset, f.lSize, true}});
        }
        std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) { return NamePart(a.sShown) < NamePart(b.sShown); });
        return out;
    }

private:
    bool m_inImage = false;
    std::string m_top;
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

// Why the file at `extent`, found under the over archive's name, holds no archive.
std::string WhyNoArchive(const FileExtent& extent) {
    BinaryFile file;
    if (!file.Open(extent.sFile, BinaryFile::Mode::Read)) return LastFileError();
    file.LimitTo(extent.End());
    if (file.Length() <= extent.lOffset) return "the file is empty";
    if (!HasAfsSignatureAt(file, extent.lOffset)) return "it does not begin with an AFS archive's signature";
    return "its table of sub-files runs past the end of the file";
}

// Opens a game file for writing in place and checks that it is still the file of the load:
// the file (for a file inside a disc image, the image) has its length of the load.
bool OpenForSave(BinaryFile& file, const GameFileAtLoad& at, std::string& error) {
    if (!file.Open(at.extent.sFile, BinaryFile::Mode::Write)) {
        error = "Cannot open " + at.sShown + " for writing: " + LastFileError() + ".";
        return false;
    }
    if (file.Length() != at.lLengthAtLoad) {
        error = at.extent.sFile + " has changed since it was loaded (" + ByteCount(file.Length()) + ", it had " +
                ByteCount(at.lLengthAtLoad) + "); load the game again.";
        return false;
    }
    return true;
}

}  // namespace

std::array<std::uint8_t, 256> BuildHairStyleIndex(const std::array<std::uint8_t, 256>& codes, std::int32_t nCount) {
    std::array<std::uint8_t, 256> index{};
    for (std::int32_t i = 0; i < std::min(nCount, 256); ++i) index[codes[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(i);
    return index;
}

clsWE7GameData::clsWE7GameData() : m_player(this), m_team(this), m_formation(this) {}

bool clsWE7GameData::LoadGameData(const std::string& sFolder) {
    m_lastError.clear();
    m_lastReason.clear();
    auto fail = [this](std::string message) {
        m_lastError = std::move(message);
        return false;
    };
    GameFiles files;
    if (std::string error; !files.Open(sFolder, error)) return fail(error);
    const std::string& folder = files.Top();

    // 1. The edition, by the first executable that opens.
    std::int32_t version = -1;
    GameFileAtLoad exeAt;
    BinaryFile exe;
    for (std::int32_t v = 0; v < 3 && version < 0; ++v) {
        const GameFiles::Found found = files.Find(kExecutableNames[static_cast<std::size_t>(v)]);
        if (!found.sShown.empty() && exe.Open(found.extent.sFile, BinaryFile::Mode::Read))
            version = v, exeAt = {found.sShown, found.extent, exe.Length()};
    }
    if (version < 0) return fail(kExecutableNotFoundMessage);
    const std::string& exePath = exeAt.sShown;
    const GameLayout& layout = *LayoutForVersion(version);
    const RequiredSizes need = RequiredImageSizes(version);

    // 2. The whole executable, which must hold every table of the edition.
    const std::int64_t exeSize = exeAt.extent.lSize;
    if (exeSize < need.Executable)
        return fail(exePath + " is too small for this edition's tables: it holds " + ByteCount(exeSize) + ", they need " +
                    ByteCount(need.Executable) + ".");
    if (exeSize > need.Executable + kExecutableMargin)
        return fail(exePath + " is too large for this edition's executable: it holds " + ByteCount(exeSize) + ", at most " +
                    ByteCount(need.Executable + kExecutableMargin) + " are expected; nothing was read.");
    vantrel::Bytes executable(static_cast<std::size_t>(exeSize));
    if (!exe.ReadAt(exeAt.extent.lOffset, executable.data(), exeSize)) return fail("Cannot read " + exePath + ".");
    exe.Close();

    GameFileAtLoad overAt;
    const std::string& overPath = overAt.sShown;
    clsAfsFile over;
    vantrel::Bytes playerData;
    std::array<std::uint8_t, 256> hairCodes{};
    clsWE7TeamFormation formation(this);
    // The formation record reads the templates with the new layout; a failed load puts the
    // old one back, so the data set stays as it was.
    struct LayoutSwap {
        GameLayout& current;
        GameLayout previous;
        bool keep = false;
        ~LayoutSwap() {
            if (!keep) current = previous;
        }
    } swap{m_layout, std::exchange(m_layout, layout)};

    BinaryFile source;  // the file holding the templates and the hair styles
    std::int64_t templatesBase = exeAt.extent.lOffset, hairStylesAt = exeAt.extent.lOffset + layout.HairStyleTableAt;
    if (version != 2) {
        // 3. The over archive: its table, its database entry, the template and hair-style entries.
        const std::string overName = kOverArchiveNames[static_cast<std::size_t>(version)];
        const GameFiles::Found found = files.Find(overName);
        overAt.sShown = found.sShown.empty() ? folder + overName : found.sShown;
        overAt.extent = found.extent;
        if (found.sShown.empty()) return fail(overPath + kNotFoundSuffix);
        if (!over.LoadAFSInfo(found.extent.sFile, found.extent.lOffset, std::numeric_limits<std::int64_t>::max(), found.extent.End())) {
            m_lastReason = overPath + ": " + WhyNoArchive(found.extent);
            return fail(overPath + kNotFoundSuffix);
        }
        const std::int32_t needEntries = *std::max_element(layout.OverEntry.begin(), layout.OverEntry.end()) + 1;
        if (over.m_nCount < needEntries)
            return fail(overPath + " holds " + std::to_string(over.m_nCount) + " entries; this edition needs at least " +
                        std::to_string(needEntries) + ".");
        if (!source.Open(overAt.extent.sFile, BinaryFile::Mode::Read)) return fail("Cannot open " + overPath + " for reading.");
        overAt.lLengthAtLoad = source.Length();
        source.LimitTo(overAt.extent.End());
        // Every entry must lie inside the archive's own extent (in an image, other files follow).
        const std::int64_t overEnd = overAt.extent.lOffset + overAt.extent.lSize;
        for (std::size_t k = 0; k < layout.OverEntry.size(); ++k) {
            const std::int32_t e = layout.OverEntry[k];
            const std::int64_t start = over.GetFileStartOffset(e), size = over.GetActualFileSize(e);
            if (size < need.OverEntry[k])
                return fail(overPath + ": entry " + std::to_string(e) + " holds " + ByteCount(size) +
                            "; this edition needs at least " + ByteCount(need.OverEntry[k]) + ".");
            if (!RangeFits(static_cast<std::uint64_t>(overEnd), start, size))
                return fail(overPath + ": entry " + std::to_string(e) + " runs past the end of the file.");
        }
        const std::int32_t database = layout.OverEntry[0];
        playerData.resize(over.GetActualFileSize(database));
        if (!source.ReadAt(over.GetFileStartOffset(database), playerData.data(), static_cast<std::int64_t>(playerData.size())))
            return fail("Cannot read " + overPath + ".");
        templatesBase = over.GetFileStartOffset(layout.OverEntry[2]);
        hairStylesAt = over.GetFileStartOffset(layout.OverEntry[5]) + layout.HairStyleTableAt;
    } else if (!source.Open(exeAt.extent.sFile, BinaryFile::Mode::Read)) {
        return fail("Cannot open " + exePath + " for reading.");
    }
    // 4. Templates and hair styles.
    if (!formation.InitFormationTemplate(source, templatesBase) ||
        !source.ReadAt(hairStylesAt, hairCodes.data(), layout.HairStyleCount))
        return fail("Cannot read the formation templates and hair styles of " + (version == 2 ? exePath : overPath) + ".");
    source.Close();

    // 5. Everything read: the data set becomes the new one.
    m_nGameVersion = version;
    m_sFolder = folder;
    m_sExecutablePath = exePath;
    m_executableAt = exeAt;
    m_overArchiveAt = overAt;
    const GameFiles::Found dataArchive = FindDataArchive(files, version);
    m_sDataArchivePath = dataArchive.sShown;
    m_dataArchiveAt = dataArchive.extent;
    m_sOverArchivePath = overPath;
    m_overArchive = over;
    m_executable = std::move(executable);
    m_playerData = std::move(playerData);
    m_teamNames = DeriveTeamNameTable(m_executable, version);
    m_hairStyleCodes = hairCodes;
    m_hairStyleIndex = BuildHairStyleIndex(hairCodes, layout.HairStyleCount);
    m_player = clsWE7PlayerData(this);
    m_team = clsWE7TeamData(this);
    m_formation = formation;
    m_loaded = true;
    swap.keep = true;
    return true;
}

bool clsWE7GameData::SaveGameData() {
    m_lastError.clear();
    if (!m_loaded) {
        m_lastError = "No game data is loaded.";
        return false;
    }
    const std::vector<MirroredTable> tables = MirroredTables(m_nGameVersion);
    std::vector<InPlaceWrite> writes;
    BinaryFile overFile, exeFile;

    if (m_nGameVersion == 2) {
        // The mirrors live in the executable image itself.
        for (const MirroredTable& t : tables)
            for (const TableCopy& c : t.Targets)
                std::copy_n(m_executable.begin() + t.PrimaryAt, t.Size, m_executable.begin() + c.At);
    } else {
        if (m_overArchive.m_nCount <= 0) {
            m_lastError = m_sOverArchivePath + " holds no entries.";
            return false;
        }
        if (!OpenForSave(overFile, m_overArchiveAt, m_lastError)) return false;
        // The entries must still lie where they lay at the load.
        clsAfsFile now;
        bool same = now.LoadAFSInfo(m_overArchiveAt.extent.sFile, m_overArchiveAt.extent.lOffset) &&
                    now.m_nCount == m_overArchive.m_nCount;
        for (const std::int32_t e : m_layout.OverEntry)
            same = same && now.GetFileStartOffset(e) == m_overArchive.GetFileStartOffset(e) &&
                   now.GetActualFileSize(e) == m_overArchive.GetActualFileSize(e);
        if (!same) {
            m_lastError = m_sOverArchivePath + " has changed since it was loaded; load the game again.";
            return false;
        }
        for (const MirroredTable& t : tables) {
            const ByteView bytes = ByteView(m_playerData).subspan(static_cast<std::size_t>(t.PrimaryAt), static_cast<std::size_t>(t.Size));
            for (const TableCopy& c : t.Targets) {
                const std::int32_t entry = m_layout.OverEntry[static_cast<std::size_t>(c.Entry)];
                writes.push_back({&overFile, &m_sOverArchivePath, m_overArchive.GetFileStartOffset(entry) + c.At, bytes, {}});
            }
        }
    }
    if (!OpenForSave(exeFile, m_executableAt, m_lastError)) return false;
    writes.push_back({&exeFile, &m_sExecutablePath, m_executableAt.extent.lOffset, ByteView(m_executable), {}});
    return WriteAllOrPutBack(writes, m_lastError);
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
