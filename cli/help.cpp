// What each command does, for "afsvantrel COMMAND --help" (the README's table says the same
// at more length).
#include <map>

#include "cli/command.h"
#include "workbench/pack_manifest.h"

namespace vantrel::cli {

std::string CommandSummary(const std::string& name) {
    static const std::map<std::string, std::string> summaries = {
        {"list", "One tab-separated line per sub-file of the file and of every nested archive: path, name, size,\n"
                 "space, offset, type and date, under a header line."},
        {"extract", "Copies one sub-file, named by its archive path (\"1/0/3\"), to OUTFILE."},
        {"export", "Writes every sub-file of the archive at PATH (the file itself by default) into DIR under its\n"
                   "own name made safe; nested archives as single files."},
        {"import", "Writes INFILE into the sub-file's reserved space and rewrites the name block; a file that does\n"
                   "not fit changes nothing."},
        {"import-folder", "Imports every file of DIR whose name matches a sub-file of the archive at PATH."},
        {"regenerate", "Sets new reserved spaces (--space PATH=BYTES, carried up every enclosing archive), then writes\n"
                       "the whole nest anew into OUTFILE, never over ARCHIVE. For IMAGE:PATH, --in-place puts the new nest into the\n"
                       "disc image in place of PATH instead, as iso-replace does."},
        {"iso-list", "Every file of a disc image (ISO 9660), one tab-separated line each under a header line: its path\n"
                     "in the image, its length and the byte offset of its extent."},
        {"iso-replace", "Replaces the file PATH of a disc image with NEWFILE of any length: in its own sectors when it\n"
                        "fits, else at the end of the image; every other file keeps its sectors. --beyond-dvd lets the\n"
                        "image grow past a single-layer DVD."},
        {"resolve", "The absolute offset an archive path reaches in FILE (for IMAGE:PATH, from the start of PATH)."},
        {"media", "What the media pack recognises at the offset: kind, count and the items."},
        {"media-export", "Writes item INDEX: a picture as a bitmap file (PNG when OUT ends in \".png\"), a sound as a WAV\n"
                         "file, texts as lines (OUT \"-\" prints them). \"all DIR\" writes every item into DIR as\n"
                         "NNN.png (NNN.bmp with --bmp), NNN.wav or NNN.txt; pictures of a container that names them as\n"
                         "NNN_NAME.png."},
        {"media-import", "Replaces picture INDEX of the container at the offset with a PNG or bitmap file of its size, in\n"
                         "place through the ordinary import (--out NEW.BIN writes the new container there instead).\n"
                         "\"all DIR\" takes the files media-export all wrote, skipping those that show their picture\n"
                         "unchanged. Colours that do not fit are reduced (--dither dithers); a container that outgrows\n"
                         "its reserved space says how much it needs and changes nothing."},
        {"adx2wav", "Decodes the ADX stream at the offset into a WAV file."},
        {"inflate", "Unpacks a compressed wrapper; prints the decompressed length."},
        {"deflate", "Packs a file into a compressed wrapper with the given tag; prints the compressed length."},
        {"spf-import", "Imports every NAME.ADX of FOLDER into NAME.SPF."},
        {"ces2wav", "Decodes a CES sound into a WAV file."},
        {"wav2ces", "Encodes a 16-bit PCM WAV into the CES file, which serves as the template."},
        {"ces-import", "Encodes every NAME.WAV of FOLDER with its NAME.CES into the subfolder OK."},
        {"game-info", "What the game folder holds, one \"key value\" line each: edition, executable, over-archive,\n"
                      "data-archive, players, hair-styles, boots-models, team-names."},
        {"player", "FIELD<TAB>VALUE lines for the player's names and every attribute."},
        {"player-set", "Sets the player's fields (FIELD=VALUE) through the player record and saves; a bad field or\n"
                       "value changes nothing."},
        {"players-export", "Every player as one CSV row (UTF-8) under a header of the field names."},
        {"players-import", "Sets every value of the CSV (an \"Id\" column and any player fields) and saves once; a bad\n"
                           "row or value names its line and column and changes nothing."},
        {"teams", "One tab-separated row per team: id, name, short name, name width and squad slots."},
        {"squad", "The team's squad: slot, player, shirt number and name."},
        {"team-set", "Changes the team's names, squad slots, shirt numbers and kickers and saves; every argument is\n"
                     "checked before anything is written."},
        {"formation", "The ten formation slots of a team: slot, role and place."},
        {"formation-set", "Sets the team's formation template, then roles and places, and saves."},
        {"unpack", "Writes every sub-file of the archive into DIR (new or empty); a nested archive becomes a folder\n"
                   "with its own sub-files, at any depth. Each folder receives " + std::string(kPackManifestName) +
                       ", which lists\nits sub-files in index order with their names, reserved spaces and dates. A sub-file that cannot be\n"
                       "read whole fails the unpack, unless --keep-partial keeps what can be read (zeros for the rest)."},
        {"pack", "Builds a new archive from DIR: in the order and with the names, dates and reserved spaces of its\n" +
                     std::string(kPackManifestName) + ", or without one from its files in natural name order with the smallest\n"
                 "spaces and their modification dates. A subfolder (named like an archive) becomes a nested archive."},
    };
    const auto it = summaries.find(name);
    return it == summaries.end() ? std::string() : it->second;
}

}  // namespace vantrel::cli
