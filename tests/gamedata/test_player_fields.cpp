// The players CSV: strict parsing within what the game can hold, the checks every row passes
// before anything changes, the formula guard of the export, fields written and read by their
// captions, the read-only Teams column, and round trips that change no byte.
#include <gtest/gtest.h>

#include <map>

#include "gamedata/game_data.h"
#include "gamedata/player_captions.h"
#include "gamedata/player_fields.h"
#include "testkit/game_folder.h"
#include "tests/support/outcome_assert.h"

namespace vantrel {
namespace {

using testkit::SyntheticGameFolder;

// A successful ParseCsv replaces what rows and lines held instead of appending, which is why the
// same vectors can serve two parses here. A refused parse returns false and explains itself in
// error, with lines and columns counted from 1.
TEST(PlayersCsvParser, AcceptsStandardQuotingAndRefusesMalformedQuoting) {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    std::string error;
    ASSERT_TRUE(ParseCsv("\xEF\xBB\xBFId,FullName\r\n5,\"A,\"\"B\"\"\nC\"\n\n6,\"\"\n", rows, lines, error)) << error;
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Id", "FullName"}, {"5", "A,\"B\"\nC"}, {"6", ""}}));
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 5}));
    // Read a byte at a time, every cell is cut between reads and reads the same.
    const std::string csv = "Id,FullName\r\n12345,Abcdef\r\n6,\"x,y\"\n";
    std::size_t at = 0;
    // A source returns how many bytes it put in the buffer, and 0 at the end of the file. Handing
    // out one byte per call also splits the \r\n pairs and the quotes across reads, so the parser
    // has to carry its state from one read to the next.
    const CsvSource dribble = [&](char* buffer, std::size_t size) -> std::int64_t {
        if (at == csv.size() || size == 0) return 0;
        buffer[0] = csv[at++];
        return 1;
    };
    ASSERT_TRUE(ParseCsv(dribble, {}, rows, lines, error)) << error;
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Id", "FullName"}, {"12345", "Abcdef"}, {"6", "x,y"}}));

    const struct {
        const char* csv;
        const char* error;
    } bad[] = {
        {"Id,FullName\n1,\"ab\"cd\n", "line 2, column 2: text after the closing quote of a quoted cell"},
        {"Id,FullName\n1,ab\"cd\n", "line 2, column 2: a quote inside a cell that does not begin with one"},
        {"Id,FullName\n1,\"a\nb\n", "line 2: a quoted cell is not closed"},
        {"Id,FullName\r1,x\n", "line 1, column 2: a carriage return that does not end the line"},
        {"Id,FullName\n1,\"x\" \n", "line 2, column 2: text after the closing quote of a quoted cell"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(ParseCsv(c.csv, rows, lines, error)) << c.csv;
        EXPECT_EQ(error, c.error) << c.csv;
    }
}

TEST(PlayersCsvParser, StopsAtItsLimitsWithoutReadingFurther) {
    CsvLimits limits;
    limits.MaxRows = 3;
    limits.MaxCells = 2;
    limits.MaxCellBytes = 4;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    std::string error;
    const struct {
        std::string csv;
        const char* error;
    } cases[] = {
        {"a,b\n1,2\n3,4\n5,6\n", "line 4: more than 3 rows"},
        {"a,b,c\n", "line 1: more than 2 cells"},
        {"a,12345\n", "line 1, column 2: a cell of more than 4 bytes, more than any field holds"},
        {"a,\"12\n345\"\n", "line 2, column 2: a cell of more than 4 bytes, more than any field holds"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseCsv(c.csv, rows, lines, error, limits)) << c.csv;
        EXPECT_EQ(error, c.error) << c.csv;
    }
    EXPECT_TRUE(ParseCsv("a,b\n1,2\n\n\n3,4\n", rows, lines, error, limits)) << error;  // blank lines are no rows

    // A cell that never ends is refused after its limit: the source is asked for little more.
    std::int64_t served = 0;
    // This source fills whatever buffer it is given and never reports an end, so a parser that
    // collected the whole cell before checking its length would not return. served adds up the
    // bytes handed out, which bounds how far ahead the parser may read.
    const CsvSource endless = [&](char* buffer, std::size_t size) {
        std::fill_n(buffer, size, 'x');
        served += static_cast<std::int64_t>(size);
        return static_cast<std::int64_t>(size);
    };
    EXPECT_FALSE(ParseCsv(endless, limits, rows, lines, error));
    EXPECT_LE(served, 65536);
    // A source that fails is told apart from the end of the file.
    const CsvSource failing = [](char*, std::size_t) { return std::int64_t{-1}; };
    EXPECT_FALSE(ParseCsv(failing, limits, rows, lines, error));
    EXPECT_EQ(error, "line 1: the file cannot be read");
}

TEST(PlayersCsvFormulaGuard, GuardsWhatASpreadsheetWouldRunAndComesOffExactly) {
    // The guard is one apostrophe, added when the first character after any leading apostrophes is
    // =, +, -, @, a tab or a carriage return. Stored text such as '=A must therefore gain a second
    // one: written unchanged, it would lose its own apostrophe on the way back. 'A and a lone '
    // start no formula, so neither direction touches them.
    const struct {
        const char* text;
        const char* exported;
    } cases[] = {
        {"=HYPERLINK(1)", "'=HYPERLINK(1)"}, {"+1", "'+1"}, {"-X", "'-X"},     {"@SUM", "'@SUM"},
        {"\tA", "'\tA"},                     {"\rA", "'\rA"}, {"'=A", "''=A"}, {"''-A", "'''-A"},
        {"'A", "'A"},                        {"A=B", "A=B"}, {"", ""},        {"'", "'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithFormulaGuard(c.text), c.exported) << c.text;
        EXPECT_EQ(WithoutFormulaGuard(c.exported), c.text) << c.text;
    }
}

class PlayersCsvImport : public ::testing::Test {
protected:
    // The fatal assertion keeps a test body from running on a game that did not load.
    void SetUp() override { ASSERT_TRUE(Succeeded(data.LoadGameData(folder.Path()))); }
    // Returns a copy, so an image taken before an import can be compared with the one after it.
    Bytes Image() const { return Bytes(data.DatabaseImage().begin(), data.DatabaseImage().end()); }
    // Player ids start at 1 and each full name has a fixed field of 46 bytes, so player 8's begins
    // 7 * 46 = 322 bytes after FullNamesAt. The span points into the live image, and writing to it
    // changes the game data.
    std::span<std::uint8_t> FullNameField(int id) { return data.DatabaseImage().subspan(data.Layout().FullNamesAt + (id - 1) * 46, 46); }
    // Puts raw bytes in the field without going through SetFullName, so a test can store values of
    // its own choosing. The field is zeroed first so that nothing of a longer old name remains;
    // name must not exceed 46 bytes.
    void StoreFullName(int id, const Bytes& name) {
        auto f = FullNameField(id);
        std::fill(f.begin(), f.end(), std::uint8_t{0});
        std::copy(name.begin(), name.end(), f.begin());
    }
    // Returns the number of player rows read, whether or not they changed anything, or -1 when the
    // file is refused. The error is cleared first so that a message from an earlier call cannot
    // satisfy a later check.
    int Import(const std::string& csv, CsvImportCounts* counts = nullptr) {
        error.clear();
        return ImportPlayersCsv(data, csv, error, counts);
    }

    SyntheticGameFolder folder{0, testkit::NoDataArchive()};
    clsWE7GameData data;
    std::string error;
};

TEST_F(PlayersCsvImport, TheExportOfOddStoredValuesImportsAgainUnchanged) {
    // A call name above the editor's limit, formula-like names, a name of the five bytes
    // Windows-1252 leaves unassigned, and a name that fills its field.
    auto call = data.DatabaseImage().subspan(data.Layout().CallNameEntriesAt + (7 - 1) * 4, 4);
    WriteInt16LE(call, 0, 22191);
    StoreFullName(8, {'=', 'C', 'M', 'D', '(', ')'});
    StoreFullName(9, {'\'', '@', 'X'});
    StoreFullName(10, {0x81, 0x8D, 0x8F, 0x90, 0x9D});
    // With all 46 bytes used there is no NUL to end the name, so the reader has to stop at the end
    // of the field.
    StoreFullName(11, Bytes(46, 0xC9));
    data.PlayerData().Init(12);
    data.PlayerData().SetBackName("-BACK");
    // Player 0 is made current before this image and again before the final one, so both are taken
    // in the same state.
    data.PlayerData().Init(0);
    const Bytes before = Image();
    const std::string csv = ExportPlayersCsv(data);
    EXPECT_NE(csv.find("\r\n8,'=CMD(),"), std::string::npos);
    EXPECT_NE(csv.find("\r\n9,''@X,"), std::string::npos);
    EXPECT_NE(csv.find("\r\n7,"), std::string::npos);
    CsvImportCounts counts;
    // Every one of the 2744 players has a row and is read, yet no cell counts as changed, because
    // each value reads back as what is already stored.
    ASSERT_EQ(Import(csv, &counts), 2744) << error;
    EXPECT_EQ(counts.Players, 0);
    EXPECT_EQ(counts.Cells, 0);
    data.PlayerData().Init(0);
    EXPECT_EQ(Image(), before);

    // The guard comes off a changed name as well.
    ASSERT_EQ(Import("Id,FullName,BackName\n20,'=1+1,'+B\n", &counts), 1) << error;
    data.PlayerData().Init(20);
    EXPECT_EQ(data.PlayerData().GetFullName(), "=1+1");
    EXPECT_EQ(data.PlayerData().GetBackName(), "+B");
    EXPECT_EQ(counts.Players, 1);
    EXPECT_EQ(counts.Cells, 2);
}

TEST_F(PlayersCsvImport, CountsThePlayersAndCellsThatChanged) {
    data.PlayerData().Init(5);
    const std::string speed5 = std::to_string(data.PlayerData().GetTopSpeed());
    // Chosen to differ from player 5's speed, whatever the synthetic data holds.
    const std::string other = speed5 == "50" ? "51" : "50";
    CsvImportCounts counts;
    // Player 5 changes one cell, its back name, while players 6 and 7 change two each: 1 + 2 + 2 =
    // 5. The sum relies on 6 and 7 not having the speed in other already. A leading plus is part
    // of a number, so +50 is stored as 50.
    ASSERT_EQ(Import("Id,TopSpeed,BackName\n5," + speed5 + ",NEW\n6," + other + ",NEW\n7,+" + other + ",NEW\n", &counts), 3) << error;
    EXPECT_EQ(counts.Rows, 3);
    EXPECT_EQ(counts.Players, 3);
    EXPECT_EQ(counts.Cells, 5);  // player 5's speed already read as its value
    // The row still counts in the result though it changes nothing, and Cells drops from 5 to 0
    // because the counts start afresh with each import.
    ASSERT_EQ(Import("Id,BackName\n5,NEW\n", &counts), 1);
    EXPECT_EQ(counts.Cells, 0);
}

TEST_F(PlayersCsvImport, RefusesWhatCannotBeStoredAsGivenAndChangesNothing) {
    const Bytes before = Image();
    // Strings with a NUL inside are built with an explicit length, since the literal alone would
    // end at the NUL. Ids are compared as numbers, so +7 repeats 7. Control bytes appear in
    // messages as \x00 or \x1B, which keeps them from reaching a terminal raw. In the case with
    // three rows the first two are valid, and still nothing of them may be stored.
    const struct {
        std::string csv, error;
    } cases[] = {
        {"Id,FullName\n5,\xC5\x81UKASZ \xE6\x9D\xB1\xE4\xBA\xAC\n",
         "line 2, column 2 (FullName): FullName holds 46 bytes of the code page WINDOWS-1252, which has no \"\xC5\x81\" \"\xE6\x9D\xB1\" "
         "\"\xE4\xBA\xAC\": \"\xC5\x81UKASZ \xE6\x9D\xB1\xE4\xBA\xAC\""},
        {"Id,BackName\n5,ABCDEFGHIJKLMNOPQRST\n",
         "line 2, column 2 (BackName): BackName holds 16 bytes: \"ABCDEFGHIJKLMNOPQRST\" takes 20, \"QRST\" does not fit"},
        {"Id,FullName\n5,A\n6,B\n5,C\n", "line 4, column 1 (Id): player 5 is on line 2 already"},
        {"Id,TopSpeed\n7,50\n+7,50\n", "line 3, column 1 (Id): player 7 is on line 2 already"},
        {std::string("Id,TopSpeed\n5,5\0\x1B[2J\n", 20), "line 2, column 2 (TopSpeed): \"5\\x00\\x1B[2J\" is not a number"},
        {std::string("Id,FullName\n5,A\0B\n", 18), "line 2, column 2 (FullName): FullName holds 46 bytes and ends at a NUL: \"A\\x00B\""},
        {std::string("Id,Top\x1BSpeed\n", 14), "line 1, column 2: unknown column Top\\x1BSpeed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Import(c.csv), -1) << c.csv;
        EXPECT_EQ(error, c.error) << c.csv;
    }
    data.PlayerData().Init(0);
    EXPECT_EQ(Image(), before);
}

TEST_F(PlayersCsvImport, HoldsNoMoreRowsThanTheEditionHasPlayers) {
    std::string csv = "Id,TopSpeed\n";
    // With the header this makes 2746 lines. The limit of 2745 rows is the header and 2744
    // players, so the last line is the first one too many.
    for (int id = 1; id <= 2745; ++id) csv += std::to_string(id) + ",50\n";
    EXPECT_EQ(Import(csv), -1);
    EXPECT_EQ(error, "line 2746: more than 2745 rows");
    // Each cell within what its column's field can hold; the header within the longest field.
    const struct {
        std::string csv;
        const char* error;
    } cases[] = {
        {"Id,TopSpeed\n1," + std::string(25, '0') + "\n", "line 2, column 2: a cell of more than 24 bytes, more than its field holds"},
        {"Id,BackName\n1," + std::string(66, 'B') + "\n", "line 2, column 2: a cell of more than 65 bytes, more than its field holds"},
        {"Id,FullName,X\n1,F,x\n", "line 1, column 3: unknown column X"},
        {"Id," + std::string(186, 'C') + "\n", "line 1, column 2: a cell of more than 185 bytes, more than any field holds"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Import(c.csv), -1) << c.csv;
        EXPECT_EQ(error, c.error) << c.csv;
    }
    // Both cells sit exactly on their limits: the plus, 22 zeros and the 5 make 24 bytes, and the
    // name has 185. The parser lets them through, the speed is accepted as 5, and the refusal
    // comes from column 3, whose field holds only 46 bytes.
    EXPECT_EQ(Import("Id,TopSpeed,FullName\n1,+" + std::string(22, '0') + "5," + std::string(185, 'F') + "\n"), -1);
    EXPECT_EQ(error.substr(0, 30), "line 2, column 3 (FullName): F");  // read whole, refused by the field
}


// The cells of one row of an export, by column name.
std::map<std::string, std::string> ExportedRow(const std::string& csv, int id) {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    std::string error;
    EXPECT_TRUE(ParseCsv(csv, rows, lines, error)) << error;
    // Stays empty when no row has the id, and looking up a missing column then yields an empty
    // string. The header row is walked too but cannot match, as its first cell is no number.
    std::map<std::string, std::string> cells;
    for (const auto& row : rows)
        if (row[0] == std::to_string(id))
            for (std::size_t c = 0; c < row.size(); ++c) cells[rows[0][c]] = row[c];
    return cells;
}

TEST_F(PlayersCsvImport, LabelledExportWritesCaptionsWhereTheyReadBackAndImportsUnchanged) {
    clsWE7TeamData& teams = data.TeamData();
    // Team names a caption cannot stand for: two alike but for case, one that reads as a
    // number, an empty one; and one a spreadsheet would run as a formula.
    teams.SetTeamFullName(3, "KOREA");
    teams.SetTeamFullName(4, "Korea");
    teams.SetTeamFullName(6, "2002");
    teams.SetTeamFullName(7, "");
    teams.SetTeamFullName(8, "=SUM(A1)");
    // Nationality is a team number, and shown is the cell expected in the export. Teams 3, 6 and 7
    // fall back to their numbers because their names could not be read back to one team; team 8
    // keeps its name behind the guard. The nullptr stands for team 9's own name.
    const struct {
        int id, nationality;
        const char* shown;
    } players[] = {{30, 3, "3"}, {31, 6, "6"}, {32, 7, "7"}, {33, 8, "'=SUM(A1)"}, {34, 9, nullptr}};
    clsWE7PlayerData& p = data.PlayerData();
    for (const auto& c : players) {
        p.Init(static_cast<std::int16_t>(c.id));
        p.SetNationality(c.nationality);
    }
    p.Init(35);
    p.SetDominantFoot(1);
    p.SetPosition2(11);
    p.SetFacialHairColor(62);
    p.SetFacialHair(0);
    p.SetSunglass(2);
    p.SetEyeBrowAngle(0);
    p.SetHairColor(4);
    p.Init(0);
    const Bytes before = Image();

    const std::string csv = ExportPlayersCsv(data, true);
    for (const auto& c : players)
        EXPECT_EQ(ExportedRow(csv, c.id)["Nationality"], c.shown ? c.shown : teams.GetTeamFullName(9)) << c.id;
    auto row = ExportedRow(csv, 35);
    // Word captions are written; a number caption only where it is the value itself ("2" of
    // Sunglass); the other number lists keep their numbers ("+1" of Eyebrow Angle is value 0).
    const std::map<std::string, std::string> expected{{"DominantFoot", "Left"}, {"Position2", "None"}, {"FacialHairColor", "As Hair Color"},
                                                      {"FacialHair", "No"},     {"Sunglass", "2"},     {"EyeBrowAngle", "0"},
                                                      {"HairColor", "4"},       {"TopSpeed", row["TopSpeed"]}};
    for (const auto& [field, value] : expected) EXPECT_EQ(row[field], value) << field;
    // A character other than a digit proves that a caption was written here, whichever position
    // the player has.
    EXPECT_NE(row["Position1"].find_first_not_of("0123456789"), std::string::npos);

    CsvImportCounts counts;
    ASSERT_EQ(Import(csv, &counts), 2744) << error;
    EXPECT_EQ(counts.Cells, 0);
    data.PlayerData().Init(0);
    EXPECT_EQ(Image(), before);

    // Edited by name, without case; numbers still work in the same columns.
    ASSERT_EQ(Import("Id,DominantFoot,Nationality,Position1,EyeColor2,Injury\n35,right,korea ,wing,dark green 2,2\n"), -1);
    EXPECT_EQ(error, "line 2, column 3 (Nationality): \"korea \" is neither a number nor an item of its list");
    // The guard comes off before the list is searched, so '=sum(a1) finds team 8 despite its case.
    // "dark green 2" is matched as a whole caption and gives 3, whereas the bare 2 for Injury is
    // taken as the value.
    ASSERT_EQ(Import("Id,DominantFoot,Nationality,Position1,EyeColor2,Injury\n35,right,'=sum(a1),wing,dark green 2,2\n", &counts), 1)
        << error;
    p.Init(35);
    EXPECT_EQ(p.GetDominantFoot(), 0);
    EXPECT_EQ(p.GetNationality(), 8);
    EXPECT_EQ(p.GetPosition1(), 10);
    EXPECT_EQ(p.GetEyeColor2(), 3);
    EXPECT_EQ(p.GetInjury(), 2);
}

TEST_F(PlayersCsvImport, RefusesACaptionThatMatchesNoItemOrTwo) {
    data.TeamData().SetTeamFullName(3, "KOREA");
    data.TeamData().SetTeamFullName(4, "Korea");
    // Taken after the teams are renamed, so a later difference could come only from an import.
    const Bytes before = Image();
    // An empty cell does not mean "None", even in a list that has that item. A column with a list
    // still checks the range of a plain number, as with 3 for Sleeves. The valid row of player 5
    // in the first case must not be stored when the row after it fails.
    const struct {
        std::string csv, error;
    } cases[] = {
        {"Id,DominantFoot\n5,Right\n6,Middle\n", "line 3, column 2 (DominantFoot): \"Middle\" is neither a number nor an item of its list"},
        {"Id,TopSpeed,Nationality\n5,50,korea\n",
         "line 2, column 3 (Nationality): \"korea\" matches two items of its list, 3 \"KOREA\" and 4 \"Korea\"; give the number"},
        {"Id,Position2\n5,\n", "line 2, column 2 (Position2): \"\" is neither a number nor an item of its list"},
        {"Id,Sleeves\n5,Always\n", "line 2, column 2 (Sleeves): \"Always\" is neither a number nor an item of its list"},
        {"Id,Sleeves\n5,3\n", "line 2, column 2 (Sleeves): Sleeves takes 0 .. 2, not 3"},
        {"Id,TopSpeed\n5,Fast\n", "line 2, column 2 (TopSpeed): \"Fast\" is not a number"},  // no list: numbers only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Import(c.csv), -1) << c.csv;
        EXPECT_EQ(error, c.error) << c.csv;
    }
    data.PlayerData().Init(0);
    EXPECT_EQ(Image(), before);
}

TEST_F(PlayersCsvImport, TheTeamsColumnTellsEverySquadPlaceAndIsSkippedOnImport) {
    clsWE7TeamData& teams = data.TeamData();
    teams.SetTeamPlayerID(2, 4, 40);
    // Shirt numbers are stored one below what is shown: 9 is exported as No. 10 and 0 as No. 1.
    // Slots are shown as stored.
    teams.SetTeamShirtNumber(2, 4, 9);
    teams.SetTeamPlayerID(70, 0, 40);
    teams.SetTeamShirtNumber(70, 0, 0);
    const std::string csv = ExportPlayersCsv(data);
    EXPECT_TRUE(csv.substr(0, csv.find("\r\n")).ends_with(",Cap,Teams"));
    auto row = ExportedRow(csv, 40);
    const std::string places = row["Teams"];
    // Searched for, not compared whole, because the synthetic squads may list player 40 elsewhere
    // too. The "; " before team 70 shows that its place follows another.
    EXPECT_NE(places.find(teams.GetTeamFullName(2) + " (slot 4, No. 10)"), std::string::npos) << places;
    EXPECT_NE(places.find("; " + teams.GetTeamFullName(70) + " (slot 0, No. 1)"), std::string::npos) << places;
    const Bytes before = Image();
    CsvImportCounts counts;
    // Whatever the column holds (edited, quoted, long) changes nothing.
    ASSERT_EQ(Import("Id,Teams,TopSpeed\n40,\"anything, \"\"at all\"\"\"," + row["TopSpeed"] + "\n41," + std::string(5000, 'x') + "," +
                         ExportedRow(csv, 41)["TopSpeed"] + "\n",
                     &counts),
              2)
        << error;
    EXPECT_EQ(counts.Cells, 0);
    data.PlayerData().Init(0);
    EXPECT_EQ(Image(), before);
}

}  // namespace
}  // namespace vantrel
