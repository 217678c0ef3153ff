#include "gamedata/game_data.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "gamedata/in_place_writes.h"
#include "platform/binary_file.h"
#include "platform/file_helpers.h"

namespace vantrel {

namespace {

std::string ByteCount(std::int64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// The first file (not folder) in `folder` whose name matches `pattern`, ignoring case; empty
// text when there is none.
std::string FirstMatchingFile(const std::string& folder, const std::string& pattern) {
    for (const std::string& name : MatchingNames(folder, pattern))
        if (!IsDirectory(folder + name)) return folder + name;
    return {};
}

// The data archive of an edition: its full path, or the folder alone when none is found.
std::string FindDataArchive(const std::string& folder, std::int32_t nVersion) {
    std::string found;
    if (nVersion == 0) {
        found = FirstMatchingFile(folder, "FILEDATA.AFS");
    } else if (nVersion == 1) {
        found = FirstMatchingFile(folder, "DATA_E.AFS");
        if (found.empty()) found = FirstMatchingFile(folder, "DATA*.AFS");
    } else {
        found = FirstMatchingFile(folder, "DATA*.AFS");
        if (found.empty()) {
            const std::string sub = FindFileNoCase(folder, "DAT");
            if (!sub.empty() && IsDirectory(sub)) found = FirstMatchingFile(WithSlash(sub), "DATA*.AFS");
        }
    }
    return found.empty() ? folder : found;
}

// The file `name` in the folder as the folder spells it; folder + name when it is not there.
std::string PathNoCase(const std::string& folder, const std::string& name) {
    const std::string found = FindFileNoCase(folder, name);
    return found.empty() ? folder + name : found;
}

// Opens a game file for writing in place and checks that it is still the file of the load.
bool OpenForSave(BinaryFile& file, const std::string& path, std::int64_t sizeAtLoad, std::string& error) {
    if (!file.Open(path, BinaryFile::Mode::Write)) {
        error = "Cannot open " + path + " for writing.";
        return false;
    }
    if (file.Length() != sizeAtLoad) {
        error = path + " has changed since it was loaded (" + ByteCount(file.Length()) + ", it had " + ByteCount(sizeAtLoad) +
                "); load the game again.";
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
    const std::string folder = WithSlash(sFolder);
    auto fail = [this](std::string message) {
        m_lastError = std::move(message);
        return false;
    };

    // 1. The edition, by the first executable that opens.
    std::int32_t version = -1;
    std::string exePath;
    BinaryFile exe;
    for (std::int32_t v = 0; v < 3 && version < 0; ++v) {
        const std::string path = FindFileNoCase(folder, kExecutableNames[static_cast<std::size_t>(v)]);
        if (!path.empty() && !IsDirectory(path) && exe.Open(path, BinaryFile::Mode::Read)) version = v, exePath = path;
    }
    if (version < 0) return fail(kExecutableNotFoundMessage);
    const GameLayout& layout = *LayoutForVersion(version);
    const RequiredSizes need = RequiredImageSizes(version);

    // 2. The whole executable, which must hold every table of the edition.
    const std::int64_t exeSize = exe.Length();
    if (exeSize < need.Executable)
        return fail(exePath + " is too small for this edition's tables: it holds " + ByteCount(exeSize) + ", they need " +
                    ByteCount(need.Executable) + ".");
    vantrel::Bytes executable(static_cast<std::size_t>(exeSize));
    if (!exe.ReadAt(0, executable.data(), exeSize)) return fail("Cannot read " + exePath + ".");
    exe.Close();

    std::string overPath;
    std::int64_t overSize = 0;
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
    std::int64_t templatesBase = 0, hairStylesAt = layout.HairStyleTableAt;
    if (version != 2) {
        // 3. The over archive: its table, its database entry, the template and hair-style entries.
        overPath = PathNoCase(folder, version == 0 ? "FILEOVER.AFS" : "OVER.AFS");
        if (!over.LoadAFSInfo(overPath, 0)) return fail(overPath + kNotFoundSuffix);
        const std::int32_t needEntries = *std::max_element(layout.OverEntry.begin(), layout.OverEntry.end()) + 1;
        if (over.m_nCount < needEntries)
            return fail(overPath + " holds " + std::to_string(over.m_nCount) + " entries; this edition needs at least " +
                        std::to_string(needEntries) + ".");
        if (!source.Open(overPath, BinaryFile::Mode::Read)) return fail("Cannot open " + overPath + " for reading.");
        overSize = source.Length();
        for (std::size_t k = 0; k < layout.OverEntry.size(); ++k) {
            const std::int32_t e = layout.OverEntry[k];
            const std::int64_t start = over.GetFileStartOffset(e), size = over.GetActualFileSize(e);
            if (size < need.OverEntry[k])
                return fail(overPath + ": entry " + std::to_string(e) + " holds " + ByteCount(size) +
                            "; this edition needs at least " + ByteCount(need.OverEntry[k]) + ".");
            if (!RangeFits(static_cast<std::uint64_t>(overSize), start, size))
                return fail(overPath + ": entry " + std::to_string(e) + " runs past the end of the file.");
        }
        const std::int32_t database = layout.OverEntry[0];
        playerData.resize(over.GetActualFileSize(database));
        if (!source.ReadAt(over.GetFileStartOffset(database), playerData.data(), static_cast<std::int64_t>(playerData.size())))
            return fail("Cannot read " + overPath + ".");
        templatesBase = over.GetFileStartOffset(layout.OverEntry[2]);
        hairStylesAt = over.GetFileStartOffset(layout.OverEntry[5]) + layout.HairStyleTableAt;
    } else if (!source.Open(exePath, BinaryFile::Mode::Read)) {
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
    m_sDataArchivePath = FindDataArchive(folder, version);
    m_sOverArchivePath = overPath;
    m_overArchive = over;
    m_executableSize = exeSize;
    m_overArchiveSize = overSize;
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
        if (!OpenForSave(overFile, m_sOverArchivePath, m_overArchiveSize, m_lastError)) return false;
        // The entries must still lie where they lay at the load.
        clsAfsFile now;
        bool same = now.LoadAFSInfo(m_sOverArchivePath, 0) && now.m_nCount == m_overArchive.m_nCount;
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
    if (!OpenForSave(exeFile, m_sExecutablePath, m_executableSize, m_lastError)) return false;
    writes.push_back({&exeFile, &m_sExecutablePath, 0, ByteView(m_executable), {}});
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
