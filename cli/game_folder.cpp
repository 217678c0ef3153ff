/*
 * Loads and saves game data, checks ids and keys, and carries out whole CSV exports and imports.
 * Both CSV runs load the game before the overwrite check, because the list of game files comes
 * from the loaded data. An export makes its text in memory and then replaces the output file; an
 * import lets a callback change the data from the CSV and saves once after it succeeds. The two
 * runs give 0 for success, 2 for wrong usage or CSV content and 1 for other failures.
 */
#include "cli/game_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "platform/binary_file.h"
#include "platform/whole_file.h"

namespace vantrel::cli {

bool LoadGame(const std::string& sFolder, clsWE7GameData& data) {
    const GameDataOutcome loaded = data.LoadGameData(sFolder);
    // Printed before the outcome is looked at, so a notice is not lost when the load itself fails.
    if (!data.LoadNotice().sMessage.empty()) std::cerr << data.LoadNotice().sMessage << '\n';
    if (!loaded) {
        std::cerr << loaded.Reason() << '\n';
        if (!loaded.sCause.empty()) std::cerr << loaded.sCause << ".\n";
        return false;
    }
    if (!data.TeamNames().Derived) std::cerr << data.TeamNames().Problem << '\n';
    return true;
}

bool SaveGame(clsWE7GameData& data) {
    const GameDataOutcome saved = data.SaveGameData();
    if (saved) return true;
    std::cerr << kCantWriteMessage << ' ' << saved.Reason() << '\n';
    return false;
}

std::vector<std::string> GameFiles(const clsWE7GameData& data) {
    std::vector<std::string> files = {data.ExecutableExtent().sFile};
    if (!data.OverArchive().Path().empty()) files.push_back(data.OverArchive().Path());
    if (data.HasDataArchive()) files.push_back(data.DataArchiveExtent().sFile);
    return files;
}

// The length test comes first, so the dot and at least one character after it exist before they
// are read. For the name "slot", "slot.7" gives 7 and "slot." is refused. Only digits may follow,
// since ParseNumber alone would also take a sign, leading blanks or "0x". The range of the index
// is left to the caller.
bool IndexedKey(const std::string& sKey, const std::string& sName, long long& nIndex) {
    if (sKey.size() <= sName.size() + 1 || sKey.compare(0, sName.size(), sName) != 0 || sKey[sName.size()] != '.') return false;
    const std::string digits = sKey.substr(sName.size() + 1);
    return digits.find_first_not_of("0123456789") == std::string::npos && ParseNumber(digits, nIndex);
}

bool ParseTeam(const std::string& sText, std::int32_t& nTeamID) {
    long long n = 0;
    // The range is checked on the wide number, so the cast below cannot cut a large id down to a
    // valid one; nTeamID stays untouched on failure.
    if (!ParseNumber(sText, n) || n < 0 || n >= kTeamCount) {
        std::cerr << "No team " << sText << " (teams are 0 .. " << kTeamCount - 1 << ").\n";
        return false;
    }
    nTeamID = static_cast<std::int32_t>(n);
    return true;
}

bool ParseFormationTeam(const std::string& sText, std::int32_t& nTeamID) {
    if (!ParseTeam(sText, nTeamID)) return false;
    if (nTeamID < kFormationTeamCount) return true;
    std::cerr << "Team " << sText << " has no formation (teams 0 .. " << kFormationTeamCount - 1 << " have one).\n";
    return false;
}

int RunCsvExport(const Args& args, const std::string& usage, const CsvExport& make, const std::string& noun) {
    if (args.size() != 2) return UsageError(usage);
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    if (WritesOverAnInput(args[1], GameFiles(data))) return 1;
    int count = 0;
    const std::string csv = make(data, count);
    if (!ReplaceWholeFile(args[1], ByteView(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size())))
        return Failed("Cannot write " + args[1] + ": " + LastFileError() + ".");
    std::cout << count << ' ' << noun << '\n';
    return 0;
}

int RunCsvImport(const Args& args, const std::string& usage, const CsvImport& import, const std::string& noun) {
    if (args.size() != 2) return UsageError(usage);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(OpenReadStream(args[1]), std::fclose);
    if (!in) return Failed("Cannot read " + args[1] + ": " + std::strerror(errno) + ".");
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    // The game's files are written, never read as the CSV (also when named through a link).
    for (const std::string& file : GameFiles(data))
        if (WritesOverAnInput(file, {args[1]})) return 1;
    std::string error, readError;
    CsvImportCounts counts;
    // Gives the byte count, 0 at the end of the file and -1 on an error. Bytes read before an
    // error are handed over first, and the reason is kept at once because later calls may change
    // errno.
    const CsvSource source = [&](char* buffer, std::size_t size) -> std::int64_t {
        const std::size_t n = std::fread(buffer, 1, size, in.get());
        if (n == 0 && std::ferror(in.get())) {
            readError = std::strerror(errno);
            return -1;
        }
        return static_cast<std::int64_t>(n);
    };
    if (import(data, source, error, &counts) < 0) {
        // A read error is told apart from bad CSV content here: it exits 1, the other 2.
        if (!readError.empty()) return Failed("Cannot read " + args[1] + ": " + readError + "; nothing written.");
        return BadArgument(args[1] + ": " + error + "; nothing written.");
    }
    if (!SaveGame(data)) return 1;
    std::cout << counts.Players << ' ' << noun << " changed, " << counts.Cells << " cells\n";
    return 0;
}

bool CheckPlayerId(const clsWE7GameData& data, long long nID, const std::string& sText) {
    if (nID >= 1 && nID <= data.Layout().PlayerCount) return true;
    std::cerr << "No player " << sText << " (players are 1 .. " << data.Layout().PlayerCount << ").\n";
    return false;
}

}  // namespace vantrel::cli
