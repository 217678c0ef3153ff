// Synthetic game folders of the three editions: the executable at a real size with every
// table of the edition's layout in it, the over archive with the entries the layout names
// (editions 0 and 1), and the data archive with its nested archives (game_media.h). Players,
// squads, shirt numbers, kickers, formations, templates and hair styles are random but
// plausible (the same seed gives the same folder); the team names are laid out as the game
// keeps them, a run of padded texts landing exactly on the layout's stated rows. Every mirror
// copy holds the same bytes as its primary table, as in a game that was never edited.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "gamedata/game_layout.h"
#include "platform/bytes.h"
#include "testkit/afs_builder.h"
#include "testkit/game_media.h"

namespace vantrel::testkit {

struct GameFolderOptions {
    std::uint32_t Seed = 7;
    // Teams whose further text (between the full and the short name) is empty. The stated
    // rows keep the further text their layout gives.
    std::set<std::int32_t> EmptyFurtherTexts;
    bool WithDataArchive = true;
};

// The texts of one team as stored (ANSI bytes).
struct SyntheticTeam {
    std::string FullName;
    std::string Further;
    std::string ShortName;
};

struct GameFiles {
    std::int32_t Version = 0;
    std::string ExecutableName;   // "SLPM_623.56", "SLES_519.12", "PES3.EXE"
    Bytes Executable;
    std::string OverArchiveName;  // empty for edition 2
    Bytes OverArchive;
    std::string DataArchiveName;  // relative to the folder: "FILEDATA.AFS", "dat/DATA.AFS"
    Bytes DataArchive;            // empty without a data archive
    std::array<SyntheticTeam, kTeamCount> Teams;
    std::array<TeamNameRow, kTeamCount> NameRows;  // where the names were put
};

// Sizes of the synthetic executables (each holds every table of its edition).
inline constexpr std::array<std::int64_t, 3> kSyntheticExecutableSizes{1990656, 2207744, 6836224};

GameFiles BuildGameFiles(std::int32_t nVersion, const GameFolderOptions& options = {});

// Options for the tests that need no pictures or voices: no data archive (much faster to
// build), and the given teams' further texts empty.
GameFolderOptions NoDataArchive(std::set<std::int32_t> emptyFurtherTexts = {});

// Writes the files into `folder` (created, with the data archive's subfolder). False when a
// file cannot be written.
bool WriteGameFolder(const std::string& folder, const GameFiles& files);

// A game folder written into a fresh temporary folder, removed with the object.
class SyntheticGameFolder {
public:
    explicit SyntheticGameFolder(std::int32_t nVersion, const GameFolderOptions& options = {});
    const GameFiles& Files() const { return m_files; }
    // The folder, ending in "/".
    std::string Path() const { return m_dir.Path() + "/"; }
    std::string ExecutablePath() const { return Path() + m_files.ExecutableName; }
    std::string OverArchivePath() const { return Path() + m_files.OverArchiveName; }
    Bytes Executable() const { return ReadFile(ExecutablePath()); }
    Bytes OverArchive() const { return m_files.OverArchiveName.empty() ? Bytes() : ReadFile(OverArchivePath()); }

private:
    TempDir m_dir;
    GameFiles m_files;
};

// The folder names the build writes beside the demo archive, by edition.
inline constexpr std::array<const char*, 3> kDemoGameFolders{"WE7_SLPM", "PES3_SLES", "PES3_PC"};

}  // namespace vantrel::testkit
