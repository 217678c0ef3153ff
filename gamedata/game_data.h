// The game data set: a folder of game files turned into the editable data of the editor.
//
// LoadGameData recognises the edition by its executable, reads the whole executable and (in
// editions 0 and 1) the database entry of the over archive into memory, selects the edition's
// layout, derives the team-name table, reads the formation templates and the hair-style list
// and makes new player, team and formation records. Every edit is a change in memory;
// SaveGameData writes the tables (and the mirror copies the game keeps of several of them)
// back at their fixed offsets and the executable image in place, only the bytes that differ
// from what the files hold. Nothing is ever
// appended to a game file, and a file whose size changed since the load is not written.
//
// The game's files are the user's only copy: a failed load leaves the data set as it was, and
// a failed save leaves every file as it was and says which file and why.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "archive/afs_file.h"
#include "archive/disc_image.h"
#include "gamedata/game_layout.h"
#include "gamedata/player_data.h"
#include "gamedata/team_data.h"
#include "gamedata/team_formation.h"
#include "gamedata/team_names.h"
#include "platform/bytes.h"
#include "platform/journal.h"
#include "platform/outcome.h"
#include "texts/system_texts.h"

namespace vantrel {

class ChangeGroup;

// Messages of a load the user sees (error icon).
inline constexpr const char* kExecutableNotFoundMessage = "SLPM_623.56 (SLES_519.12, PES3.exe) not found!";
inline constexpr const char* kNotFoundSuffix = " Not Found!";
// The editor's messages for the result of a save; a failure carries the save's reason with it.
inline constexpr const char* kSavedMessage = "Saved!";
// Asked after a save refused because a game file changed since the load.
inline constexpr const char* kLoadAgainQuestion = "Load the game data again? Changes not saved are lost.";
inline constexpr const char* kCantWriteMessage = kCantWriteToFile;  // "Can't write to file."

// A game file as the load found it: the path shown in messages, where its bytes lie (the file
// itself, or its extent inside a disc image), and what a save checks before it writes: the
// file holding it (its identity, whether its name was a link, its length) and the bytes of its
// extent as the load read them or the last save left them. They are kept whole (the load reads
// every byte of the extent anyway), so that a save compares the file with them and then
// finds what to write in memory, writing only what differs.
struct GameFileAtLoad {
    std::string sShown;
    FileExtent extent;
    std::int64_t lLengthAtLoad = 0;
    FileIdentity id;
    bool bLinkAtLoad = false;
    Bytes onDisk;
};

// What a load or a save gives: on failure, Reason() is the message to show (a fixed text such
// as "…/OVER.AFS Not Found!" or a sentence naming the file and why), with what callers act on
// beside it.
struct GameDataOutcome : Outcome {
    GameDataOutcome(Outcome outcome = {}) : Outcome(std::move(outcome)) {}
    // What lies behind a reason that is a fixed text not saying it ("OVER.AFS Not Found!" for
    // an over archive that is there but is no archive): "…/OVER.AFS: the file is empty", for
    // the command line to add. Empty otherwise.
    std::string sCause;
    // A save refused because a file changed since the load (loading again is the way on).
    bool bChangedSinceLoad = false;
};

class clsWE7GameData {
public:
    clsWE7GameData();
    clsWE7GameData(const clsWE7GameData&) = delete;
    clsWE7GameData& operator=(const clsWE7GameData&) = delete;

    // Loads the game folder (a trailing "/" is optional), or the game's disc image: its files
    // are then read from their extents inside the image and saved there in place, each at its
    // own size, with nothing written outside them; their paths read "IMAGE:/NAME" and Folder()
    // "IMAGE:/". On failure the data set keeps what it held before.
    GameDataOutcome LoadGameData(const std::string& sFolder);
    // Publishes the records' working copies (PublishRecords), then writes the tables into the
    // over archive (editions 0 and 1) and the executable image into the executable. Checks
    // first that every file can be opened for writing and still holds what the load read; on
    // failure nothing is written (or what was written is put back) and the reason says which
    // file and why. With a group, the save is the group's next step (platform/in_place_writes.h).
    GameDataOutcome SaveGameData(ChangeGroup* pGroup = nullptr);
    // Puts the working copies of the player and formation records into the images in memory
    // (their Save); nothing is written to disk.
    void PublishRecords() {
        m_formation.Save();
        m_player.Save();
    }

    // "UNREGISTERED" for 0, "RANDOM_PLAYER" for 32752, the stored full name of a player id
    // 1 .. PlayerCount, empty text otherwise.
    std::string GetPlayerFullName(std::int16_t nID) const;
    // Writes the 46-byte full-name field of a player id at once; nothing for other ids.
    void SetPlayerFullName(std::int16_t nID, std::string_view sText);

    bool IsLoaded() const { return m_loaded; }
    // What the last load found beside the game files and undid (or left alone), one line per
    // journal; an empty message when nothing was found.
    const JournalRecovery& LoadNotice() const { return m_loadNotice; }

    // --- the data set as the editor reads it ---
    std::int32_t GameVersion() const { return m_nGameVersion; }  // −1 before a load
    const GameLayout& Layout() const { return m_layout; }
    const std::string& Folder() const { return m_sFolder; }           // ends in "/"
    const std::string& ExecutablePath() const { return m_sExecutablePath; }
    // Where the executable's bytes lie: the file itself, or its extent inside the disc image.
    const FileExtent& ExecutableExtent() const { return m_executableAt.extent; }
    // The data archive's full path; just the folder when none was found (then the editor's
    // pictures and voices stay empty).
    const std::string& DataArchivePath() const { return m_sDataArchivePath; }
    bool HasDataArchive() const { return !m_sDataArchivePath.empty() && m_sDataArchivePath.back() != '/'; }
    // Where the data archive's bytes lie: the file to open and the archive's start in it (the
    // archive file itself at 0, or the disc image at the archive's extent). Archive paths are
    // resolved from there: ResolveArchivePath(extent.sFile, extent.lOffset, path).
    const FileExtent& DataArchiveExtent() const { return m_dataArchiveAt; }
    const std::string& OverArchivePath() const { return m_sOverArchivePath; }  // empty in edition 2
    const clsAfsFile& OverArchive() const { return m_overArchive; }

    std::span<std::uint8_t> ExecutableImage() { return m_executable; }
    ByteView ExecutableImage() const { return m_executable; }
    // The over archive's OverEntry1 (editions 0 and 1; empty in edition 2).
    std::span<std::uint8_t> PlayerDataImage() { return m_playerData; }
    ByteView PlayerDataImage() const { return m_playerData; }
    // The image holding the player tables, squads and shirt numbers: PlayerDataImage in
    // editions 0 and 1, ExecutableImage in edition 2.
    std::span<std::uint8_t> DatabaseImage() { return m_nGameVersion == 2 ? ExecutableImage() : PlayerDataImage(); }
    ByteView DatabaseImage() const { return m_nGameVersion == 2 ? ExecutableImage() : PlayerDataImage(); }

    const TeamNameTable& TeamNames() const { return m_teamNames; }
    // Index → hair-style code (HairStyleCount entries from the game, the rest 0) and code →
    // index (the last index wins when two share a code).
    const std::array<std::uint8_t, 256>& HairStyleCodes() const { return m_hairStyleCodes; }
    const std::array<std::uint8_t, 256>& HairStyleIndex() const { return m_hairStyleIndex; }

    // The three records, made anew by every successful load. The objects stay the same (a
    // reference taken once stays valid); their state is replaced.
    clsWE7PlayerData& PlayerData() { return m_player; }
    clsWE7TeamData& TeamData() { return m_team; }
    clsWE7TeamFormation& TeamFormation() { return m_formation; }

private:
    bool m_loaded = false;
    JournalRecovery m_loadNotice;
    std::int32_t m_nGameVersion = -1;
    GameLayout m_layout;
    std::string m_sFolder;
    std::string m_sExecutablePath;
    std::string m_sDataArchivePath;
    FileExtent m_dataArchiveAt;
    std::string m_sOverArchivePath;
    clsAfsFile m_overArchive;
    GameFileAtLoad m_executableAt;  // where they lie and their files' lengths, checked before a save
    GameFileAtLoad m_overArchiveAt;
    Bytes m_executable;
    Bytes m_playerData;
    TeamNameTable m_teamNames;
    std::array<std::uint8_t, 256> m_hairStyleCodes{};
    std::array<std::uint8_t, 256> m_hairStyleIndex{};
    clsWE7PlayerData m_player;
    clsWE7TeamData m_team;
    clsWE7TeamFormation m_formation;
};

// Index → code and code → index as the data set builds them from the game's list.
std::array<std::uint8_t, 256> BuildHairStyleIndex(const std::array<std::uint8_t, 256>& codes, std::int32_t nCount);

}  // namespace vantrel
