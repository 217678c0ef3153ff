// The manifest of a patch: what a patch changes, as the JSON text "manifest.json" inside the
// patch's zip holds it (docs/patches.md describes the whole file).
//
// Each change names one sub-file (or one whole file) by where it lies: the file ("" for the
// archive the patch is applied to, "/DATA_E.AFS" for a file inside a disc image), the archive
// path of the sub-file inside it as resolve takes it ("1/2/0"; "" for the whole file), its stored
// name, the SHA-256 digest and length of the bytes the patch was made from and of the bytes it
// makes, the reserved space those bytes had, and the zip entry that holds them.
//
// A game folder's patch holds no changes of bytes but the changed fields of players and teams
// by id, each with its old and new value, for the edition it was made from.
//
// The reader trusts nothing: every field is checked for its type and range, a path that is not
// a plain path of the kind expected (empty parts, ".", "..", a backslash, control characters) and
// two changes of one place, or of a place inside another's, are refused with a reason.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "patch/sha256.h"
#include "platform/outcome.h"

namespace vantrel {

// The manifest's name inside the zip, and the most it may take once inflated.
inline constexpr const char* kPatchManifestEntry = "manifest.json";
inline constexpr std::int64_t kMaxPatchManifestBytes = 64 << 20;
// The longest bytes a change may carry: a sub-file of an archive and a file of a disc image both
// have 32-bit lengths.
inline constexpr std::int64_t kMaxPatchEntryBytes = 0xFFFFFFFFLL;

enum class PatchKind { Archive, DiscImage, GameFolder };

// A game-data change: one field of one player or team (patch/game_fields.h names them), with
// the value the patch was made from and the one it makes.
struct FieldChange {
    std::string sTable;  // "player" or "team"
    std::int32_t nId = 0;
    std::string sField;
    std::string sOld, sNew;
    // "player 12 TopSpeed".
    std::string Where() const;
};

struct PatchChange {
    std::string sFile;      // "" or "/PATH/IN/IMAGE"
    std::string sPath;      // "" (the whole file) or "1/2/0"
    std::string sName;      // the stored name, escaped as the pack manifest escapes it
    Sha256Digest oldDigest{};
    std::int64_t lOldSize = 0;
    Sha256Digest newDigest{};
    std::int64_t lNewSize = 0;
    std::int64_t lNewSpace = 0;  // the reserved space of the new bytes (0 for a whole file)
    std::string sEntry;          // the zip entry holding the new bytes
    // How the change is shown: "FILE:PATH (NAME)", the parts that are there.
    std::string Where() const;
};

struct PatchManifest {
    PatchKind kind = PatchKind::Archive;
    std::vector<PatchChange> changes;  // archives and disc images
    std::int32_t nEdition = -1;         // a game folder's: its GameVersion
    std::vector<FieldChange> fields;    // a game folder's
};

std::string FormatPatchManifest(const PatchManifest& manifest);
// A failure, saying why, for a text that is no sound manifest of this version.
Outcome ParsePatchManifest(const std::string& text, PatchManifest& manifest);

}  // namespace vantrel
