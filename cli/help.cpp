// What each command does: a one-line description for the list of commands ("afsvantrel
// --help") and a few lines for "afsvantrel COMMAND --help". The manual page is made from these
// at build time, so that the three never disagree (the README's table says the same at more
// length).
#include <map>

#include "cli/command.h"
#include "gamedata/player_fields.h"
#include "workbench/pack_manifest.h"

namespace vantrel::cli {

namespace {

// One entry of the table below. The entries there are filled by position inside braces, brief
// first and then summary; both are strings, so changing the order of the fields would swap the two
// texts of every command without any complaint from the compiler.
struct CommandHelp {
    // main prints it indented under the command's usage and adds the full stop itself, so one
    // written here would show twice; a line break would put the rest of the text at the left
    // margin.
    std::string brief;    // one line, no full stop
    // main prints this after the usage and an empty line, and ends it with a line break of its
    // own. The breaks between the lines are written into the text, as main does not wrap it, and
    // the last line goes without one.
    std::string summary;  // lines of at most 100 characters
};

// The player fields the player commands take, as lines of at most 100 characters.
std::string PlayerFieldList() {
    // text collects the whole list, while line repeats only its last line, so that its width can
    // be measured. Both start with the 7 characters of "Fields:", which count towards the first
    // line. The table entries put a line break before the list, because the count starts at the
    // left margin.
    std::string text = "Fields:", line = text;
    // The names are asked for and not written out here, so the help follows a change in the fields
    // by itself.
    for (const std::string& field : PlayerFieldNames()) {
        // The 1 is the space before the name, and a line of exactly 100 still fits: at 89
        // characters a 10-character name gives 89 + 1 + 10 = 100 and stays, at 90 it gives 101 and
        // moves down. The sizes are bytes, which equal characters as long as the names are plain
        // ASCII.
        if (line.size() + 1 + field.size() > 100) {
            // With the space added before each name, this one indents further lines by two, which
            // sets them apart from the "Fields:" line.
            text += "\n ";
            // Starts as the one space already written, not empty, so that the indent is counted:
            // after a 40-character name the line is 1 + 1 + 40 = 42 long.
            line = " ";
        }
        // A name is never split. One of more than 98 characters would pass the limit even alone on
        // a further line, where two spaces come first.
        text += " " + field;
        // Must grow by just what text grew by, or the width test of the next round measures the
        // wrong length.
        line += " " + field;
    }
    // Ends without a line break, since main adds one after the summary and the entries that use
    // the list put it last. With no fields the result is "Fields:" alone.
    return text;
}

// The one source of both texts, keyed by the command's name exactly as main compares it, with
// case. The reference stays good until the program ends, and being const it keeps callers from
// adding entries. main still runs a command whose name is missing here; only its help texts are
// empty.
const std::map<std::string, CommandHelp>& HelpTable() {
    // Built once, on the first call, even with several threads calling, so the field list and the
    // manifest name are put into the texts a single time. main gets here just for a command's help
    // or the list of commands, so it does not build the table to run a command. The map sorts by
    // name, which leaves the order of the entries below free. Each name belongs here once: of two
    // entries with one key the map keeps a single one, without a warning.
    static const std::map<std::string, CommandHelp> table = {
        {"list",
         {"List every sub-file of an archive and of its nested archives",
          "One tab-separated line per sub-file of the file and of every nested archive: path, name, size,\n"
          "space, offset, type and date, under a header line."}},
        {"extract",
         {"Copy one sub-file out of an archive", "Copies one sub-file, named by its archive path (\"1/0/3\"), to OUTFILE."}},
        {"export",
         {"Write every sub-file of an archive into a folder",
          "Writes every sub-file of the archive at PATH (the file itself by default) into DIR under its\n"
          "own name made safe; nested archives as single files."}},
        {"import",
         {"Write a file over a sub-file, inside its reserved space",
          "Writes INFILE into the sub-file's reserved space and rewrites the name block; a file that does\n"
          "not fit changes nothing."}},
        {"import-folder",
         {"Import every file of a folder that matches a sub-file",
          "Imports every file of DIR whose name matches a sub-file of the archive at PATH."}},
        {"regenerate",
         {"Write an archive anew with new reserved spaces",
          "Sets new reserved spaces (--space PATH=BYTES, carried up every enclosing archive), then writes\n"
          "the whole nest anew into OUTFILE, never over ARCHIVE. For IMAGE:PATH, --in-place puts the new nest into the\n"
          "disc image in place of PATH instead, as iso-replace does. Spaces are rounded up to whole 2048-byte\n"
          "blocks (said on standard error); one smaller than its sub-file is refused unless --allow-cut."}},
        {"diff",
         {"Write the patch that turns one copy of an archive, disc image or game folder into another",
          "Compares OLD and NEW (two archives, or two disc images holding the same files) sub-file by\n"
          "sub-file, through every nested archive, and writes what differs to PATCH.zip: each change's\n"
          "place, the digests of its old and new bytes, and the new bytes. A nested archive whose count or\n"
          "names changed is recorded whole. Two game folders of one edition give the changed player and\n"
          "team fields, each with its old value, and the changed sub-files of the archives in the folders\n"
          "(the over archive aside), named by the file in the folder and the archive path."}},
        {"apply",
         {"Apply a patch made by diff to another copy",
          "Checks every change of PATCH.zip against TARGET first: a place already changed is skipped, one\n"
          "holding other bytes is a conflict, and a patch with conflicts is refused with nothing written\n"
          "unless --force. Changes are written in place when they fit, through a regeneration (into the\n"
          "disc image, for an image) when they do not; a game folder's fields through one save.\n"
          "All of it is one change: a failure or a kill part-way leaves every file of TARGET as it was.\n"
          "--dry-run prints the plan and writes nothing."}},
        {"iso-list",
         {"List the files of a disc image",
          "Every file of a disc image (ISO 9660), one tab-separated line each under a header line: its path\n"
          "in the image, its length and the byte offset of its extent."}},
        {"iso-replace",
         {"Replace a file of a disc image with one of any length",
          "Replaces the file PATH of a disc image with NEWFILE of any length: in its own sectors when it\n"
          "fits, else at the end of the image; every other file keeps its sectors. --beyond-dvd lets the\n"
          "image grow past a single-layer DVD."}},
        {"resolve",
         {"Print the offset an archive path reaches",
          "The absolute offset an archive path reaches in FILE (for IMAGE:PATH, from the start of PATH)."}},
        {"media",
         {"Tell what a media container holds",
          "What the media pack recognises at the offset: kind (its number, then its name), count and the\n"
          "items."}},
        {"media-export",
         {"Write the pictures, sounds or texts of a media container",
          "Writes item INDEX: a picture as a bitmap file (PNG when OUT ends in \".png\"), a sound as a WAV\n"
          "file, texts as lines (OUT \"-\" prints them). \"all DIR\" writes every item into DIR as\n"
          "NNN.png (NNN.bmp with --bmp), NNN.wav or NNN.txt; pictures of a container that names them as\n"
          "NNN_NAME.png."}},
        {"media-import",
         {"Put pictures back into a picture container",
          "Replaces picture INDEX of the container at the offset with a PNG or bitmap file of its size, in\n"
          "place through the ordinary import (--out NEW.BIN writes the new container there instead).\n"
          "\"all DIR\" takes the files media-export all wrote, skipping those that show their picture\n"
          "unchanged. Colours that do not fit are reduced (--dither dithers); a container that outgrows\n"
          "its reserved space says how much it needs and changes nothing."}},
        {"adx2wav", {"Decode an ADX stream into a WAV file", "Decodes the ADX stream at the offset into a WAV file."}},
        {"inflate", {"Unpack a compressed wrapper", "Unpacks a compressed wrapper; prints the decompressed length."}},
        {"deflate",
         {"Pack a file into a compressed wrapper",
          "Packs a file into a compressed wrapper with the given tag; prints the compressed length."}},
        {"spf-import", {"Import the ADX sounds of a folder into SPF files", "Imports every NAME.ADX of FOLDER into NAME.SPF."}},
        {"ces2wav", {"Decode a CES sound into a WAV file", "Decodes a CES sound, bare or inside a compressed wrapper, into a WAV file."}},
        {"wav2ces",
         {"Encode a WAV file into a CES sound", "Encodes a 16-bit PCM WAV into the CES file, which serves as the template; a wrapped CES file\n"
          "is written back wrapped."}},
        {"ces-import",
         {"Encode the WAV files of a folder into CES sounds",
          "Encodes every NAME.WAV of FOLDER with its NAME.CES into the subfolder OK."}},
        {"game-info",
         {"Describe what a game folder holds",
          "What the game folder holds, one \"key value\" line each: edition, executable, over-archive,\n"
          "data-archive, players, hair-styles, boots-models, team-names."}},
        {"player",
         {"Print a player's fields",
          "FIELD<TAB>VALUE lines for the player's names and every attribute.\n" + PlayerFieldList()}},
        {"player-set",
         {"Change a player's fields",
          "Sets the player's fields (FIELD=VALUE) through the player record and saves; a bad field or\n"
          "value changes nothing.\n" +
              PlayerFieldList()}},
        {"players-export",
         {"Write every player as a CSV row", "Every player as one CSV row (UTF-8) under a header of the field names; a name a spreadsheet\n"
          "would run as a formula is written behind an apostrophe. The last column, Teams, tells the\n"
          "squads holding the player (team, slot, shirt number). --labels writes the fields the editor\n"
          "shows as lists by the list's caption (\"Left\", \"Wing\", the nationality's team name) where\n"
          "the caption reads back as the same value, else by number."}},
        {"players-import",
         {"Set players' fields from a CSV file",
          "Sets every value of the CSV (an \"Id\" column and any player fields) and saves once; a bad\n"
          "row or value names its line and column and changes nothing. Prints the players and cells\n"
          "changed. A field the editor shows as a list takes a number or the list's caption, without\n"
          "case; a caption matching no item, or two, is refused. The Teams column is skipped.\n" +
              PlayerFieldList()}},
        {"squads-export",
         {"Write every squad slot as a CSV row",
          "Every squad slot of teams 0 .. 132 as one CSV row: Team, TeamName, Slot (from 0), Player,\n"
          "PlayerName, Number (the shirt number as shown) and Kickers (the kicker roles the slot holds,\n"
          "by caption, joined by \"; \"). The names are read-only."}},
        {"squads-import",
         {"Set squad slots from a CSV file",
          "Sets the slots the CSV names (Team and Slot, with any of Player, Number and Kickers; the names\n"
          "are skipped) and saves once; a bad row or value names its line and column and changes\n"
          "nothing, as a role named on two slots of a team, or taken from its slot without another, does.\n"
          "Prints the teams and cells changed."}},
        {"find",
         {"Find players by a part of their name",
          "The players whose full or back name holds TEXT, without case or accents: id, full name, back\n"
          "name and the squads holding them (team, slot, shirt number). None found exits 1."}},
        {"teams",
         {"List the teams", "One tab-separated row per team: id, name, short name, name width and squad slots."}},
        {"squad", {"List a team's squad", "The team's squad: slot, player, shirt number and name."}},
        {"team-set",
         {"Change a team's names, squad and kickers",
          "Changes the team's names, squad slots, shirt numbers and kickers and saves; every argument is\n"
          "checked before anything is written."}},
        {"formation", {"Print a team's formation", "The ten formation slots of a team: slot, role and place."}},
        {"formation-set",
         {"Change a team's formation", "Sets the team's formation template, then roles and places, and saves."}},
        {"unpack",
         {"Unpack an archive into folders, nested archives included",
          "Writes every sub-file of the archive into DIR (new or empty); a nested archive becomes a folder\n"
          "with its own sub-files, at any depth. Each folder receives " +
              std::string(kPackManifestName) +
              ", which lists\nits sub-files in index order with their names, reserved spaces and dates. A sub-file that cannot be\n"
              "read whole fails the unpack, unless --keep-partial keeps what can be read (zeros for the rest)."}},
        {"pack",
         {"Build an archive from a folder",
          "Builds a new archive from DIR: in the order and with the names, dates and reserved spaces of its\n" +
              std::string(kPackManifestName) +
              ", or without one from its files in natural name order with the smallest\n"
              "spaces and their modification dates. A subfolder (named like an archive) becomes a nested archive."}},
    };
    // Hands out the table itself and not a copy, so iterators from separate calls belong to the
    // same map and may be compared.
    return table;
}

}  // namespace

// Gives the text for "afsvantrel COMMAND --help", or an empty string for a name without an entry;
// main then shows the usage alone. The caller gets a copy that it may keep or change.
std::string CommandSummary(const std::string& name) {
    // find is used because operator[] would add an empty entry for an unknown name, which a const
    // map does not allow.
    const auto it = HelpTable().find(name);
    return it == HelpTable().end() ? std::string() : it->second.summary;
}

// Gives the one-line text for the list of commands, where main asks for it once per registered
// command. A name without an entry gives an empty string, so the command still appears in the
// list, with just the full stop that main adds below its usage.
std::string CommandBrief(const std::string& name) {
    const auto it = HelpTable().find(name);
    return it == HelpTable().end() ? std::string() : it->second.brief;
}

}  // namespace vantrel::cli
