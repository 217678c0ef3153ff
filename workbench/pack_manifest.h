// The manifest that `unpack` writes into every folder it makes and `pack` reads back: one line
// per sub-file in index order, so that names that are equal, empty or not safe on disk still
// map back to their index, and the reserved spaces, dates and header copy words survive.
//
// The file is UTF-8 text. Its first line is the format line; lines starting with "#" are
// comments; every other line holds seven fields separated by tabs:
//
//   index  file  space  size  date  copy  name
//
//   index  0, 1, 2 … in the order of the lines
//   file   the file in this folder that holds the sub-file; a name ending in "/" is a
//          subfolder that holds a nested archive
//   space  the reserved space in bytes; empty: the smallest that holds the file
//   size   for a nested archive, the size its entry records; empty: the packed archive's length
//          (a file's stored size is its length, or space − 2047 where that is larger)
//   date   "YYYY-MM-DD HH:MM:SS" as the six stored fields are (kept as they are even when out
//          of range); empty: no date
//   copy   the header copy word of the name entry; empty: taken from the new table (unpack
//          writes it only where the archive's word differs from that)
//   name   the stored name: text in the code page, "\\" for a backslash and "\xHH" for a byte
//          that text cannot carry (controls, NULs inside the 32 bytes, bytes the code page
//          does not round-trip)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel {

inline constexpr const char* kPackManifestName = "afsvantrel-manifest.txt";
inline constexpr const char* kPackManifestFormat = "afsvantrel pack manifest 1";

struct ManifestEntry {
    std::string file;                  // name in the folder (no trailing "/")
    bool folder = false;               // a subfolder holding a nested archive
    std::optional<std::int64_t> space;
    std::optional<std::int64_t> size;  // nested archives only
    std::int16_t date[6] = {};         // year, month, day, hour, minute, second as stored
    std::optional<std::uint32_t> copy;
    Bytes name;                        // up to 32 bytes, trailing NULs left out
};

// The manifest's text.
std::string FormatManifest(const std::vector<ManifestEntry>& entries);

// Reads a manifest's text; a failure with the reason ("line 3: bad size x") when a line cannot
// be read, an index is out of order, a file name would lead outside the folder or a name is
// longer than 32 bytes.
Outcome ParseManifest(const std::string& text, std::vector<ManifestEntry>& entries);

// The stored name bytes as a manifest writes them, and back (false when the text holds a bad
// escape).
std::string EscapeStoredName(ByteView name);
bool UnescapeStoredName(const std::string& text, Bytes& name);

}  // namespace vantrel
