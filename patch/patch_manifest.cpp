/*
 * Turns a PatchManifest into JSON text and back, refusing text that breaks the manifest's rules.
 * The writer puts the struct down as it stands; the reader goes through format, version and kind,
 * then a game folder's fields, then the changes of bytes. Helpers for one value or one change
 * return false on bad input, and those given `why` leave the reason there for the parser's failure
 * message. Rules that span several changes are checked last, when the list is complete. The result
 * grows in a local manifest and reaches the caller at the very end.
 */
#include "patch/patch_manifest.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <nlohmann/json.hpp>

#include "workbench/archive_list.h"

namespace vantrel {
namespace {

using nlohmann::json;

// Reading compares both for equality, so changing either one makes patches written before
// unreadable.
constexpr const char* kFormat = "afsvantrel-patch";
constexpr int kVersion = 1;
// A path inside a disc image or an archive path cannot be longer than this in any real file.
constexpr std::size_t kMaxPathText = 4096;

// The longest field name and value a field change may carry: a name is at most 46 bytes of the
// code page, four UTF-8 bytes each.
constexpr std::size_t kMaxFieldText = 256;

// The writer and the reader both take the words from here, so the two cannot drift apart.
const char* KindName(PatchKind kind) {
    switch (kind) {
        case PatchKind::DiscImage: return "disc-image";
        case PatchKind::GameFolder: return "game-folder";
        case PatchKind::Archive: break;
    }
    return "archive";
}


// "/A/B.AFS": "/"-separated plain names, none empty, "." or "..", no backslash or control byte
// (a file of a disc image, or of a game folder).
bool IsImagePath(const std::string& path) {
    if (path.size() < 2 || path.size() > kMaxPathText || path[0] != '/') return false;
    std::size_t from = 1;
    // The bound is `<=` so that a "/" at the end yields one more, empty part: for "/A/" the last
    // round starts at 3, the length, and refuses it. "/A/B.AFS" gives "A" and "B.AFS" and leaves
    // `from` at 9, past the length 8.
    while (from <= path.size()) {
        const std::size_t to = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, to - from);
        if (part.empty() || part == "." || part == "..") return false;
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // be refused as control characters.
        for (const char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7F) return false;
        from = to + 1;
    }
    return true;
}

// "" or decimal indexes below 2^31 separated by "/", at most as deep as a nest is ever loaded.
bool IsArchivePath(const std::string& path) {
    if (path.empty()) return true;
    if (path.size() > kMaxPathText) return false;
    int depth = 0;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t to = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, to - from);
        // Ten digits at most keep std::stoll below from overflowing and throwing. The empty test
        // also refuses "1//2" and "1/".
        if (part.empty() || part.size() > 10 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        // An index has one spelling: if "01" passed beside "1", the duplicate check, which
        // compares text, would take them for two places.
        if (std::stoll(part) > 0x7FFFFFFF || (part.size() > 1 && part[0] == '0')) return false;
        // One index more than kMaxNestingDepth is let through: "1/2/0" counts 3, so it needs a
        // constant of at least 2.
        if (++depth > kMaxNestingDepth + 1) return false;
        from = to + 1;
    }
    return true;
}

// An entry name of the patch's own making: "data/" and letters, digits, "_", "-" or ".".
bool IsEntryName(const std::string& name) {
    // Six is "data/" and one character more. The set below has no "/", so a name cannot go a
    // folder deeper.
    if (name.size() < 6 || name.size() > 64 || name.compare(0, 5, "data/") != 0) return false;
    return std::all_of(name.begin() + 5, name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == '.';
    });
}

// The comma in the return stores the reason and yields false, the way the readers below fail too.
// `out` keeps its old value then.
bool GetText(const json& o, const char* key, std::string& out, std::string& why) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return why = std::string("\"") + key + "\" is missing or not a text", false;
    out = it->get<std::string>();
    return true;
}

// A whole number 0 .. `max` (never read past the range JSON gave it).
bool GetWhole(const json& o, const char* key, std::int64_t max, std::int64_t& out) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return false;
    // The parser keeps numbers without a minus sign as unsigned, so they are compared before the
    // conversion: 18446744073709551615 taken as signed would be -1. A number too large for 64 bits
    // is parsed as floating point and has failed the integer test above.
    if (it->is_number_unsigned()) {
        if (it->get<std::uint64_t>() > static_cast<std::uint64_t>(max)) return false;
    } else if (it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > max) {
        return false;
    }
    out = it->get<std::int64_t>();
    return true;
}

bool GetSize(const json& o, const char* key, std::int64_t& out, std::string& why) {
    const auto it = o.find(key);
    // GetWhole tests the type again; testing it here gives a wrong type and a number out of range
    // their own reasons.
    if (it == o.end() || !it->is_number_integer())
        return why = std::string("\"") + key + "\" is missing or not a whole number", false;
    if (!GetWhole(o, key, kMaxPatchEntryBytes, out)) return why = std::string("\"") + key + "\" is out of range", false;
    return true;
}

bool GetDigest(const json& o, const char* key, Sha256Digest& out, std::string& why) {
    std::string text;
    if (!GetText(o, key, text, why)) return false;
    if (!ParseSha256Hex(text, out)) return why = std::string("\"") + key + "\" is not a SHA-256 digest", false;
    return true;
}

bool ReadField(const json& o, FieldChange& f, std::string& why) {
    if (!o.is_object()) return why = "a field change is not an object", false;
    if (!GetText(o, "table", f.sTable, why) || !GetText(o, "field", f.sField, why) || !GetText(o, "old", f.sOld, why) ||
        !GetText(o, "new", f.sNew, why))
        return false;
    std::int64_t id = 0;
    // The bound of 65535 also makes the cast to 32 bits below lossless.
    if (!GetWhole(o, "id", 0xFFFF, id)) return why = "\"id\" is missing or not an id", false;
    f.nId = static_cast<std::int32_t>(id);
    if (f.sTable != "player" && f.sTable != "team") return why = "the table \"" + f.sTable + "\" is unknown", false;
    // Lengths count UTF-8 bytes, not characters. The field's name is not looked up here, so an
    // unknown one passes this reader.
    if (f.sField.empty() || f.sField.size() > 32 || f.sOld.size() > kMaxFieldText || f.sNew.size() > kMaxFieldText)
        return why = "a field or value of " + f.sTable + " " + std::to_string(f.nId) + " is too long", false;
    return true;
}

bool ReadChange(const json& o, PatchKind kind, PatchChange& c, std::string& why) {
    if (!o.is_object()) return why = "a change is not an object", false;
    if (!GetText(o, "file", c.sFile, why) || !GetText(o, "path", c.sPath, why) || !GetText(o, "name", c.sName, why) ||
        !GetDigest(o, "old_sha256", c.oldDigest, why) || !GetSize(o, "old_size", c.lOldSize, why) ||
        !GetDigest(o, "new_sha256", c.newDigest, why) || !GetSize(o, "new_size", c.lNewSize, why) ||
        !GetSize(o, "new_space", c.lNewSpace, why) || !GetText(o, "data", c.sEntry, why))
        return false;
    // An archive's patch applies to the archive itself and must leave "file" empty. The other
    // kinds need a path, and IsImagePath refuses an empty one.
    if (kind == PatchKind::Archive ? !c.sFile.empty() : !IsImagePath(c.sFile))
        return why = "the file \"" + c.sFile + "\" is not a plain path of a " + KindName(kind), false;
    if (!IsArchivePath(c.sPath)) return why = "the archive path \"" + c.sPath + "\" is not one", false;
    if (c.sName.size() > 4 * 32) return why = "the name of " + c.sPath + " is too long", false;
    if (!IsEntryName(c.sEntry)) return why = "the entry \"" + c.sEntry + "\" is not one of a patch", false;
    // A sub-file of 3000 bytes with a space of 2048 is refused, one of 2048 in 2048 passes. A
    // whole file has no reserved space, so its value is not compared.
    if (!c.sPath.empty() && c.lNewSpace < c.lNewSize) return why = "the space of " + c.Where() + " is smaller than its bytes", false;
    return true;
}

}  // namespace

std::string FieldChange::Where() const { return sTable + " " + std::to_string(nId) + " " + sField; }

// With all parts it gives "/DATA_E.AFS:1/2/0 (NAME)". The colon is left out when there is no file
// before the path.
std::string PatchChange::Where() const {
    std::string s = sFile;
    if (!sPath.empty()) s += (s.empty() ? "" : ":") + sPath;
    if (s.empty()) s = "the whole archive";
    if (!sName.empty()) s += " (" + sName + ")";
    return s;
}

// Nothing is validated here: a manifest with two changes of one place is written, and
// ParsePatchManifest then refuses it.
std::string FormatPatchManifest(const PatchManifest& manifest) {
    json changes = json::array();
    for (const PatchChange& c : manifest.changes)
        changes.push_back({{"file", c.sFile},
                           {"path", c.sPath},
                           {"name", c.sName},
                           {"old_sha256", Sha256Hex(c.oldDigest)},
                           {"old_size", c.lOldSize},
                           {"new_sha256", Sha256Hex(c.newDigest)},
                           {"new_size", c.lNewSize},
                           {"new_space", c.lNewSpace},
                           {"data", c.sEntry}});
    json doc = {{"format", kFormat}, {"version", kVersion}, {"kind", KindName(manifest.kind)}, {"changes", changes}};
    // The reader requires these two keys for a game folder and does not look at them for the other
    // kinds.
    if (manifest.kind == PatchKind::GameFolder) {
        json fields = json::array();
        for (const FieldChange& f : manifest.fields)
            fields.push_back({{"table", f.sTable}, {"id", f.nId}, {"field", f.sField}, {"old", f.sOld}, {"new", f.sNew}});
        doc["edition"] = manifest.nEdition;
        doc["fields"] = fields;
    }
    // dump throws on a string that is not valid UTF-8. The caller must take an empty result as
    // failure; a written manifest is never empty, as it ends in a newline.
    try {
        return doc.dump(1) + "\n";
    } catch (const json::exception&) {
        return {};  // a name that is not UTF-8 text
    }
}

Outcome ParsePatchManifest(const std::string& text, PatchManifest& manifest) {
    manifest = {};
    const auto fail = [&](const std::string& why) {
        // The kind is stored in `manifest` before the changes are read, so a later failure has to
        // clear it again.
        manifest = {};
        return Outcome::Failure("The patch's manifest is damaged: " + why + ".");
    };
    if (static_cast<std::int64_t>(text.size()) > kMaxPatchManifestBytes) return fail("it is too long");
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, which
    // the next line catches.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("it is not a JSON object");
    std::string why, format, kind;
    // Tested before the version, so that some other JSON is called no patch rather than a patch of
    // another version.
    if (!GetText(doc, "format", format, why) || format != kFormat) return fail("it is no patch of this program");
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<std::int64_t>() != kVersion)
        return fail("it is of another version than " + std::to_string(kVersion));
    if (!GetText(doc, "kind", kind, why)) return fail(why);
    if (kind == KindName(PatchKind::Archive))
        manifest.kind = PatchKind::Archive;
    else if (kind == KindName(PatchKind::DiscImage))
        manifest.kind = PatchKind::DiscImage;
    else if (kind == KindName(PatchKind::GameFolder))
        manifest.kind = PatchKind::GameFolder;
    else
        return fail("the kind \"" + kind + "\" is unknown");
    const auto changes = doc.find("changes");
    if (changes == doc.end() || !changes->is_array()) return fail("\"changes\" is missing or not a list");
    PatchManifest read;
    read.kind = manifest.kind;
    if (read.kind == PatchKind::GameFolder) {
        std::int64_t edition = 0;
        if (!GetWhole(doc, "edition", 2, edition)) return fail("\"edition\" is missing or not 0, 1 or 2");
        read.nEdition = static_cast<std::int32_t>(edition);
        const auto fields = doc.find("fields");
        if (fields == doc.end() || !fields->is_array()) return fail("\"fields\" is missing or not a list");
        // The table is part of the key because a player and a team may share an id: "player" 12
        // and "team" 12 may both change a field of the same name.
        std::set<std::tuple<std::string, std::int32_t, std::string>> seen;
        for (const json& o : *fields) {
            FieldChange f;
            if (!ReadField(o, f, why)) return fail(why);
            if (!seen.emplace(f.sTable, f.nId, f.sField).second) return fail(f.Where() + " is changed twice");
            read.fields.push_back(std::move(f));
        }
    }
    // This runs for all three kinds, so a game folder's manifest needs a "changes" list too, if
    // only an empty one.
    for (const json& o : *changes) {
        PatchChange c;
        if (!ReadChange(o, read.kind, c, why)) return fail(why);
        read.changes.push_back(std::move(c));
    }
    // No two changes of one place or of places inside each other, no entry used twice: each
    // change is then checked and applied on its own.
    std::set<std::pair<std::string, std::string>> places;
    // All places are collected before the parents are looked up, so a parent is found wherever it
    // stands in the list.
    for (const PatchChange& c : read.changes)
        if (!places.emplace(c.sFile, c.sPath).second) return fail(c.Where() + " is changed twice");
    for (const PatchChange& c : read.changes) {
        // A change of the whole file has no parent, and without this skip it would find itself in
        // the last test of the loop.
        if (c.sPath.empty()) continue;
        // Every parent: "1/2" and "1" for "1/2/0" (an archive path never starts with "/").
        for (std::size_t cut = c.sPath.rfind('/'); cut != std::string::npos && cut > 0; cut = c.sPath.rfind('/', cut - 1))
            if (places.count({c.sFile, c.sPath.substr(0, cut)}) != 0) return fail(c.Where() + " lies inside another change");
        // The loop above ends at the first index and does nothing for a path such as "3", so a
        // change of the whole file, stored under "", needs a lookup of its own.
        if (places.count({c.sFile, std::string()}) != 0) return fail(c.Where() + " lies inside another change");
    }
    std::vector<std::string> entries;
    for (const PatchChange& c : read.changes) entries.push_back(c.sEntry);
    // adjacent_find compares neighbours only, so equal names must first be sorted together.
    std::sort(entries.begin(), entries.end());
    if (std::adjacent_find(entries.begin(), entries.end()) != entries.end()) return fail("two changes share one entry");
    manifest = std::move(read);
    return Outcome::Success();
}

}  // namespace vantrel
