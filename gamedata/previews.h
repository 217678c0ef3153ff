// The face and boots previews of the editor: which game pictures make a player's face and
// boots, how they are recoloured, and the bitmap files they are cached in.
//
// Faces. A player either has one of the game's prebuilt faces (picture 2 of a media pack in the
// face archive) or a montage of three face parts (picture 0 of packs in the face-part archive):
// eyebrows and eyes, nose and cheeks, mouth and chin. Both are 256-colour pictures whose indices
// mean the colours of the skin palette chosen, so they are drawn with that palette in place of
// their own. The prebuilt faces lie in four groups, one per skin colour.
//
// Boots. A boots pack holds three sheets of three models each (170 × 256 pixels a model, side by
// side) and, from entry 3 on, nine 256-entry palettes: entry 3 the fixed palette of models 5 and
// up, entries 4–11 the colours 1–8. Models 1–4 are coloured in five index ranges (base, two line
// colours, tongue, studs), each range taken from the palette of the colour chosen for it.
//
// Every picture made is an 8-bit bitmap file (palette of 1024 bytes at byte 54, bottom-up rows
// from byte 1078) in the temporary folder, named after what it shows, and is reused while it
// exists: a face or a pair of boots is decoded and recoloured once. A picture whose layout is
// not that of such a bitmap (another width, depth or row count) is never recoloured or put into
// a montage; the preview then shows nothing.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel {

class clsAfsFile;
class clsMediaPack;

inline constexpr int kSkinColourCount = 4;
inline constexpr std::int64_t kPaletteBytes = 1024;      // 256 entries of 4 bytes
inline constexpr std::int64_t kBitmapPaletteAt = 54;     // after the two headers
inline constexpr std::int64_t kBitmapPixelsAt = 1078;    // after a 256-entry palette
inline constexpr std::int32_t kMontageWidth = 64;
inline constexpr std::int32_t kMontageHeight = 128;
inline constexpr std::int64_t kMontageFileSize = kBitmapPixelsAt + kMontageWidth * kMontageHeight;  // 9270
inline constexpr std::int32_t kBootsWidth = 170;         // one model of a sheet
inline constexpr std::int32_t kBootsHeight = 256;
inline constexpr std::int32_t kModelsPerSheet = 3;
inline constexpr std::int32_t kBootsColourCount = 8;     // colours 1–8; 0 is the fixed palette
inline constexpr std::int32_t kColouredBootsModels = 4;  // models 1–4 take the five colours

// Where the skin palettes lie: the file holding the skin-palette pack and, for skin position k
// (0–3), the position of the picture whose palette is skin colour k + 1. An empty path means
// the palettes were not found.
struct SkinPalettePlaces {
    std::string path;
    std::array<std::int64_t, kSkinColourCount> offsets{};
    // Where `path` ends for these reads: the data archive's extent end when the palettes lie in
    // the data archive itself (inside a disc image), none for a cache file of their own.
    std::int64_t end = std::numeric_limits<std::int64_t>::max();
};

// Where the boots palettes lie: the file holding the boots pack and the positions of its entries
// 3–11 (colour number c is entry 3 + c). An empty path means the pack was not found.
struct BootsPackPlace {
    std::string path;
    std::array<std::int64_t, 1 + kBootsColourCount> offsets{};
};

// Everything the previews read, gathered by the editor window at each load.
struct PreviewSources {
    std::string dataArchive;                       // the game's data archive
    std::int64_t dataArchiveEnd = std::numeric_limits<std::int64_t>::max();  // where its extent ends
    const clsAfsFile* faceArchive = nullptr;       // prebuilt faces
    const clsAfsFile* facePartArchive = nullptr;   // montage face parts
    std::string faceCacheBase;                     // cache file names begin with these
    std::string bootsCacheBase;                    // (the boots pack itself is this file)
    SkinPalettePlaces skinPalettes;
    BootsPackPlace bootsPack;
    std::array<std::int32_t, kSkinColourCount> faceCountBySkin{};  // group sizes G0–G3
};

// Skin colour position k (0–3, -1 for none) and the prebuilt-face group it uses: positions 0, 1,
// 2, 3 are groups 2, 3, 1, 0; none is group 0.
int SkinGroup(int k);
// Prebuilt faces that lie before the group of position k.
std::int32_t FacesBeforeGroup(int k, const std::array<std::int32_t, kSkinColourCount>& counts);
// The highest face type position k allows: its group's size − 1 (0 with no skin colour, and
// never below 0).
std::int32_t HighestFaceType(int k, const std::array<std::int32_t, kSkinColourCount>& counts);

// The positions of the montage lists that choose the three parts (-1: no item chosen).
struct MontageChoice {
    int eyebrowType = 0;   // "A"–"J"
    int eyebrowAngle = 0;  // "+1"–"+3"
    int cheekType = 0;     // "A"–"D"
    int noseType = 0;      // "A"–"E"
    int chinType = 0;      // "A", "B"
    int mouthType = 0;     // "A", "B"
    int lipsSize = 0;      // "-1"–"+3"
};
struct MontageParts {
    std::int32_t p0 = 0;  // eyebrows and eyes, 0–119
    std::int32_t p1 = 0;  // nose and cheeks, 120–199
    std::int32_t p2 = 0;  // mouth, lips and chin, 200–279
};
// The part numbers for the lists' positions and skin group g; nothing when a list has no item
// chosen (the positions would then name another player's parts).
std::optional<MontageParts> MontagePartNumbers(const MontageChoice& choice, int g);

// Cache file names: the base followed by the numbers in decimal.
std::string PrebuiltFaceFile(const std::string& faceBase, std::int32_t n);
std::string FacePartFile(const std::string& faceBase, int i, std::int32_t p);
std::string MontageFaceFile(const std::string& faceBase, const MontageParts& parts);
std::string BootsSheetFile(const std::string& bootsBase, std::int32_t sheet);
// Model m is the 0-based position (model number m + 1); colours are the numbers 1–8 of base,
// line 1, line 2, tongue and studs, used for models 1–4 only.
std::string BootsFile(const std::string& bootsBase, std::int32_t m, const std::array<int, 5>& colours);

// Copies the palette of skin position k, ready to be written into a bitmap (linear order, blue
// before red), into buffer[position … position + 1023]. A failure, copying nothing, when the
// palettes are not known, k is not 0–3, the palette does not lie inside its file or the buffer
// cannot hold it.
Outcome ReadSkinPalette(const SkinPalettePlaces& places, std::span<std::uint8_t> buffer, std::size_t position, int k);

// Copies entries first … first + count − 1 of the linear-order palette of boots colour c (pack
// entry 3 + c) into the same entries of a 256-entry palette. A failure, copying nothing, when
// the pack is not known, c is not 0–8, the range is not inside 0–255 or the palette cannot be
// read.
Outcome CopyBootsPaletteSlice(const BootsPackPlace& place, std::span<std::uint8_t> palette, std::int32_t first,
                              std::int32_t count, int c);

// True when the file is an uncompressed 8-bit bitmap with a 40-byte information header whose
// 256-entry palette lies at byte 54, before its pixels: the layout the recolouring writes into.
bool HasBitmapPaletteLayout(const std::string& file);
// Overwrites the 1024 palette bytes at byte 54 of such a bitmap file; a failure (the file
// untouched) when it does not have that layout.
Outcome WriteBitmapPalette(const std::string& file, ByteView palette);

// The 9270-byte montage bitmap built from the three face part files (64 pixels wide, 8 bits,
// bottom-up): the headers of part 0 with the montage's size, rows 0–45 from rows 18–63 of
// part 2, rows 46–73 from rows 4–31 of part 1, rows 74–127 from rows 10–63 of part 0, and the
// skin palette given. A part file that does not exist leaves its bytes zero; nothing is made
// when a part file exists but is not a 64-pixel-wide 8-bit bitmap with the rows needed.
std::optional<Bytes> AssembleMontage(const std::array<std::string, 3>& partFiles, ByteView palette);

// What the face preview shows: face type f (0 the montage), the skin positions of the two skin
// lists (they normally agree; the montage and the group follow the Montage Face page's, the
// prebuilt face's palette the Appearance page's) and the montage lists.
struct FaceChoice {
    std::int32_t faceType = 0;
    int faceSkin = -1;
    int appearanceSkin = -1;
    MontageChoice montage;
};
// Makes (once) and returns the bitmap file of the face; empty when there is nothing to draw.
std::string FacePreviewFile(const PreviewSources& sources, clsMediaPack& reader, const FaceChoice& choice);

// What the boots preview shows: the model position (-1 none) and the five colour numbers 1–8
// (0 where a colour list has no item chosen).
struct BootsChoice {
    int model = -1;
    std::array<int, 5> colours{};
};
// Makes (once) and returns the bitmap file of the boots; empty when there is nothing to draw.
std::string BootsPreviewFile(const PreviewSources& sources, clsMediaPack& reader, const BootsChoice& choice);

}  // namespace vantrel
