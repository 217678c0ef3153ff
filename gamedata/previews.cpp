/*
 * Turns a choice of face or boots into the path of an 8-bit bitmap ready to draw, or into an empty
 * string. The file name is worked out from the choice first and an existing file is returned at
 * once; otherwise a picture is decoded through the caller's media reader, given its palette and
 * kept under that name. Since existence is the whole cache test, a face or pair of boots that
 * fails to take its palette is deleted again. Palettes are red-first as read from a pack and
 * blue-first inside a bitmap, with SwapRedBlue between the two.
 */
#include "gamedata/previews.h"

#include <algorithm>

#include "archive/afs_file.h"
#include "media/bitmap.h"
#include "media/media_pack.h"
#include "media/picture_info.h"
#include "platform/binary_file.h"
#include "platform/whole_file.h"

namespace vantrel {

namespace {

// Skin position k → its group of prebuilt faces.
constexpr std::array<int, kSkinColourCount> kGroupOfSkin = {2, 3, 1, 0};

// The rows each part gives the montage, counted from the bottom: rows first … first + count − 1
// of the part land on rows at … of the montage.
struct PartRows {
    std::int32_t first;
    std::int32_t count;
    std::int32_t at;
};
// The counts 46 + 28 + 54 add up to kMontageHeight, and each `at` is the sum of the counts below
// it (0, 46, 74), so a changed count must also move the parts above it.
constexpr std::array<PartRows, 3> kPartRows = {{{10, 54, 74}, {4, 28, 46}, {18, 46, 0}}};

// Reads the 256-entry palette of the raw picture at `position` of an open file, in linear order
// and as stored (red before blue).
bool ReadPictureLinearPalette(BinaryFile& file, std::int64_t position, std::span<std::uint8_t, kPaletteBytes> out) {
    // The palette's place is relative to the picture, so `position` may point into a nested
    // archive. The range is tested against the file before the read, and `out` may be partly
    // filled when the result is false.
    PictureInfo info{};
    if (position < 0 || !ReadPictureInfo(info, file, position)) return false;
    const std::int64_t at = position + GetInfoValue(info, kInfoPaletteOffset);
    if (!RangeFits(static_cast<std::uint64_t>(file.Length()), at, kPaletteBytes)) return false;
    if (!file.ReadAt(at, out.data(), kPaletteBytes)) return false;
    ReorderPalette256(out);
    return true;
}

// A missing archive counts as one without sub-files, so callers need no null test of their own.
bool InRange(const clsAfsFile* archive, std::int32_t n) { return archive != nullptr && archive->InRange(n); }

// Loads the pack at sub-file n of an archive inside the data archive; true when it holds
// pictures.
bool LoadPicturePack(const PreviewSources& sources, clsMediaPack& reader, const clsAfsFile* archive, std::int32_t n) {
    if (!InRange(archive, n)) return false;
    return reader.LoadInfo(sources.dataArchive, archive->GetFileStartOffset(n), sources.dataArchiveEnd) == kMediaPictures;
}

std::string PrebuiltFacePreview(const PreviewSources& sources, clsMediaPack& reader, const FaceChoice& choice) {
    // The face number counts through the groups in order. With group sizes 10, 20, 30, 40 and skin
    // position 1 (group 3), 60 faces lie before the group, so face type 5 is sub-file 65.
    const std::int32_t n = choice.faceType + FacesBeforeGroup(choice.faceSkin, sources.faceCountBySkin);
    const std::string file = PrebuiltFaceFile(sources.faceCacheBase, n);
    if (FileExists(file)) return file;
    if (!InRange(sources.faceArchive, n)) return {};
    if (LoadPicturePack(sources, reader, sources.faceArchive, n) && reader.GetSubPicCount() > 2 &&
        reader.SaveImage(2, file)) {
        // Without skin palettes the face keeps an all-zero palette and is drawn black.
        Bytes palette(kPaletteBytes, 0);
        ReadSkinPalette(sources.skinPalettes, palette, 0, choice.appearanceSkin);
        // A bitmap still carrying the pack's own palette would be returned by the existence test
        // above on the next call, so it is removed.
        if (!WriteBitmapPalette(file, palette)) DeleteFileAt(file);
    }
    // Reached whether or not the load worked, so the reader carries no temporary file into its
    // next use. The existence test then tells how the steps above ended.
    reader.DeleteTemporaryFile();
    return FileExists(file) ? file : std::string();
}

std::string MontageFacePreview(const PreviewSources& sources, clsMediaPack& reader, const FaceChoice& choice) {
    // The skin group enters the part numbers and through them the cache name, so the same features
    // in another skin colour give another file.
    const std::optional<MontageParts> parts = MontagePartNumbers(choice.montage, SkinGroup(choice.faceSkin));
    if (!parts) return {};
    const std::string file = MontageFaceFile(sources.faceCacheBase, *parts);
    if (FileExists(file)) return file;

    const std::array<std::int32_t, 3> numbers = {parts->p0, parts->p1, parts->p2};
    std::array<std::string, 3> partFiles;
    // Parts are cached one by one, so a montage that differs in one feature decodes just the part
    // it lacks. A part the archive does not have is passed over, and its rows stay zero in
    // AssembleMontage.
    for (int i = 0; i < 3; ++i) {
        partFiles[i] = FacePartFile(sources.faceCacheBase, i, numbers[i]);
        if (FileExists(partFiles[i]) || !InRange(sources.facePartArchive, numbers[i])) continue;
        if (LoadPicturePack(sources, reader, sources.facePartArchive, numbers[i])) reader.SaveImage(0, partFiles[i]);
        reader.DeleteTemporaryFile();
    }

    Bytes palette(kPaletteBytes, 0);
    ReadSkinPalette(sources.skinPalettes, palette, 0, choice.faceSkin);
    // Built in memory and put in place as a whole, since the existence test above takes a file of
    // this name as finished.
    const std::optional<Bytes> montage = AssembleMontage(partFiles, palette);
    if (!montage || !ReplaceWholeFile(file, *montage, ReplacingFile::Sync::NoFlush)) return {};
    return file;
}

}  // namespace

int SkinGroup(int k) { return k >= 0 && k < kSkinColourCount ? kGroupOfSkin[static_cast<std::size_t>(k)] : 0; }

std::int32_t FacesBeforeGroup(int k, const std::array<std::int32_t, kSkinColourCount>& counts) {
    std::int32_t before = 0;
    // With sizes 10, 20, 30, 40, position 0 (group 2) has 10 + 20 = 30 faces before it and
    // position 3 (group 0) has none. A negative size adds nothing.
    for (int g = 0; g < SkinGroup(k); ++g) before += std::max(0, counts[static_cast<std::size_t>(g)]);
    return before;
}

std::int32_t HighestFaceType(int k, const std::array<std::int32_t, kSkinColourCount>& counts) {
    // Tested here because SkinGroup turns an invalid position into group 0, whose size would then
    // give a limit although no skin colour is chosen.
    if (k < 0 || k >= kSkinColourCount) return 0;
    return std::max(0, counts[static_cast<std::size_t>(SkinGroup(k))] - 1);
}

std::optional<MontageParts> MontagePartNumbers(const MontageChoice& c, int g) {
    // Tested before the sums, because a -1 would just take one step off and still give a plausible
    // number. Upper ends are not tested here.
    for (const int position : {c.eyebrowType, c.eyebrowAngle, c.cheekType, c.noseType, c.chinType, c.mouthType, c.lipsSize})
        if (position < 0) return std::nullopt;
    MontageParts parts;
    // The skin group fills the steps of four between neighbouring items. Eyebrow type 2 at angle 1
    // for group 3 gives 8 + 40 + 3 = 51; the last items, 9 and 2, give 36 + 80 + 3 = 119, just
    // below the start of p1.
    parts.p0 = 4 * c.eyebrowType + 40 * c.eyebrowAngle + g;
    parts.p1 = 120 + 4 * c.noseType + 20 * c.cheekType + g;
    // Two chin types fill a lip step of 8, and five lip sizes fill a mouth step of 40. The last
    // items with group 3 give 200 + 4 + 40 + 32 + 3 = 279.
    parts.p2 = 200 + 4 * c.chinType + 40 * c.mouthType + 8 * c.lipsSize + g;
    return parts;
}

std::string PrebuiltFaceFile(const std::string& faceBase, std::int32_t n) { return faceBase + std::to_string(n); }

std::string FacePartFile(const std::string& faceBase, int i, std::int32_t p) {
    return faceBase + std::to_string(i) + std::to_string(p);
}

std::string MontageFaceFile(const std::string& faceBase, const MontageParts& parts) {
    // The underscores keep numbers of different lengths apart: parts 51, 120 and 200 end the name
    // in "0_51_120_200".
    return faceBase + "0_" + std::to_string(parts.p0) + "_" + std::to_string(parts.p1) + "_" + std::to_string(parts.p2);
}

std::string BootsSheetFile(const std::string& bootsBase, std::int32_t sheet) { return bootsBase + std::to_string(sheet); }

std::string BootsFile(const std::string& bootsBase, std::int32_t m, const std::array<int, 5>& colours) {
    // A colour is a single digit, so no separator is needed: m = 1 with colours 1 to 5 ends in
    // "212345". Models 5 to 9 have their number alone, which stays clear of the sheet numbers 0 to
    // 2.
    std::string name = bootsBase + std::to_string(m + 1);
    if (m < kColouredBootsModels)
        for (const int c : colours) name += std::to_string(c);
    return name;
}

Outcome ReadSkinPalette(const SkinPalettePlaces& places, std::span<std::uint8_t> buffer, std::size_t position, int k) {
    if (places.path.empty()) return Outcome::Failure("the skin palettes are not known");
    if (k < 0 || k >= kSkinColourCount) return Outcome::Failure("there is no skin colour " + std::to_string(k));
    if (!RangeFits(buffer.size(), static_cast<std::int64_t>(position), kPaletteBytes))
        return Outcome::Failure("the palette does not fit where it is to go");
    BinaryFile file(places.path, BinaryFile::Mode::Read);
    if (!file.IsOpen()) return Outcome::Failure("cannot open " + places.path + ": " + LastFileError());
    file.LimitTo(places.end);
    // Read into a local array first, so that a failure leaves the caller's buffer as it was. Both
    // face previews ignore the result and rely on this for their zero palette.
    std::array<std::uint8_t, kPaletteBytes> palette{};
    if (!ReadPictureLinearPalette(file, places.offsets[static_cast<std::size_t>(k)], palette))
        return Outcome::Failure("the palette of skin colour " + std::to_string(k) + " does not lie inside " + places.path);
    SwapRedBlue(palette, 256);
    std::copy(palette.begin(), palette.end(), buffer.begin() + static_cast<std::ptrdiff_t>(position));
    return Outcome::Success();
}

Outcome CopyBootsPaletteSlice(const BootsPackPlace& place, std::span<std::uint8_t> palette, std::int32_t first,
                              std::int32_t count, int c) {
    if (place.path.empty()) return Outcome::Failure("the boots palettes are not known");
    if (c < 0 || c > kBootsColourCount) return Outcome::Failure("there is no boots colour " + std::to_string(c));
    // Compared as 256 - first rather than first + count, so that large arguments cannot overflow a
    // sum. A first entry of 224 allows a count of up to 32.
    if (palette.size() < static_cast<std::size_t>(kPaletteBytes) || first < 0 || count < 0 || count > 256 - first)
        return Outcome::Failure("the palette entries asked for are not inside 0-255");
    BinaryFile file(place.path, BinaryFile::Mode::Read);
    if (!file.IsOpen()) return Outcome::Failure("cannot open " + place.path + ": " + LastFileError());
    std::array<std::uint8_t, kPaletteBytes> source{};
    if (!ReadPictureLinearPalette(file, place.offsets[static_cast<std::size_t>(c)], source))
        return Outcome::Failure("the palette of boots colour " + std::to_string(c) + " does not lie inside " + place.path);
    // An entry is four bytes, so first 48 with count 64 copies bytes 192 to 447.
    std::copy_n(source.begin() + 4 * first, 4 * count, palette.begin() + 4 * first);
    return Outcome::Success();
}

bool HasBitmapPaletteLayout(const std::string& file) {
    BinaryFile in(file, BinaryFile::Mode::Read);
    std::uint8_t head[kBitmapPaletteAt];
    if (!in.IsOpen() || !in.ReadAt(0, head, sizeof head)) return false;
    const ByteView h(head, sizeof head);
    // In an 8-bit bitmap a colour count of 0 stands for the full 256, so both values pass. The
    // pixel offset may lie beyond byte 1078 but not before it, or a new palette would overwrite
    // pixels.
    const std::uint32_t colours = ReadUInt32LE(h, 46);
    return ReadUInt16LE(h, 0) == kBitmapType && ReadInt32LE(h, 14) == kBitmapInfoHeaderSize &&
           ReadUInt16LE(h, 28) == 8 && ReadUInt32LE(h, 30) == 0 && (colours == 0 || colours == 256) &&
           ReadUInt32LE(h, 10) >= kBitmapPixelsAt && in.Length() >= kBitmapPixelsAt;
}

Outcome WriteBitmapPalette(const std::string& file, ByteView palette) {
    if (palette.size() != static_cast<std::size_t>(kPaletteBytes)) return Outcome::Failure("the palette is not 256 entries");
    // Tested before the file is opened for writing, so a file of another kind is left alone. A
    // write that fails midway can leave a mixed palette; the callers here delete the file then.
    if (!HasBitmapPaletteLayout(file)) return Outcome::Failure(file + " is no 8-bit bitmap with its palette at byte 54");
    BinaryFile out(file, BinaryFile::Mode::Write);
    if (!out.IsOpen() || !out.WriteAt(kBitmapPaletteAt, palette.data(), kPaletteBytes))
        return Outcome::Failure("cannot write " + file + ": " + LastFileError());
    return Outcome::Success();
}

std::optional<Bytes> AssembleMontage(const std::array<std::string, 3>& partFiles, ByteView palette) {
    Bytes montage(static_cast<std::size_t>(kMontageFileSize), 0);
    for (std::size_t i = 0; i < partFiles.size(); ++i) {
        if (!FileExists(partFiles[i])) continue;
        Bitmap part;
        // Parts 0 and 2 need 64 rows, part 1 needs 32. A negative height, the mark of rows stored
        // from the top, fails the same test, so rows can be counted from the bottom.
        const PartRows rows = kPartRows[i];
        // The rows are copied as whole 64-byte rows, so only parts of exactly that row length
        // and with every row needed are taken.
        if (!LoadBitmapFile(partFiles[i], 0, 0, 0, 0, part) || part.info.biBitCount != 8 || part.info.biCompression != 0 ||
            part.info.biWidth != kMontageWidth || part.info.biHeight < rows.first + rows.count ||
            part.pixels.size() < static_cast<std::size_t>(kMontageWidth) * static_cast<std::size_t>(rows.first + rows.count))
            return std::nullopt;
        // For part 0, 54 × 64 = 3456 bytes from pixel 640 land at byte 1078 + 64 × 74 = 5814 and
        // end at 9270, exactly the file size.
        std::copy_n(part.pixels.begin() + kMontageWidth * rows.first, kMontageWidth * rows.count,
                    montage.begin() + kBitmapPixelsAt + kMontageWidth * rows.at);
        if (i == 0) {
            // Both headers are taken as they stand in the file, so fields not rewritten below,
            // such as the bit depth, come from part 0.
            BinaryFile in(partFiles[0], BinaryFile::Mode::Read);
            if (!in.IsOpen() || !in.ReadAt(0, montage.data(), kBitmapPaletteAt)) return std::nullopt;
        }
    }
    // Part 0's headers describe the montage once its size is put in; the pixels always start
    // right after the palette. Without part 0 there is no bitmap signature and nothing draws.
    const std::span<std::uint8_t> out(montage);
    WriteUInt32LE(out, 2, static_cast<std::uint32_t>(kMontageFileSize));
    WriteUInt32LE(out, 10, static_cast<std::uint32_t>(kBitmapPixelsAt));
    WriteInt32LE(out, 18, kMontageWidth);
    WriteInt32LE(out, 22, kMontageHeight);
    WriteUInt32LE(out, 34, static_cast<std::uint32_t>(kMontageWidth * kMontageHeight));
    // A palette of another size is passed over; the entries then stay zero and the montage is
    // black.
    if (palette.size() == static_cast<std::size_t>(kPaletteBytes))
        std::copy(palette.begin(), palette.end(), montage.begin() + kBitmapPaletteAt);
    return montage;
}

std::string FacePreviewFile(const PreviewSources& sources, clsMediaPack& reader, const FaceChoice& choice) {
    // Without a temporary folder there is nowhere to keep the pictures.
    if (sources.faceCacheBase.empty()) return {};
    if (choice.faceType != 0) return PrebuiltFacePreview(sources, reader, choice);
    return MontageFacePreview(sources, reader, choice);
}

std::string BootsPreviewFile(const PreviewSources& sources, clsMediaPack& reader, const BootsChoice& choice) {
    const int m = choice.model;
    if (m < 0 || sources.bootsCacheBase.empty()) return {};
    const std::string file = BootsFile(sources.bootsCacheBase, m, choice.colours);
    if (FileExists(file)) return file;
    // Position 4 is cut from sheet 1 at x = 170. The sheet file stays, so its other models and
    // other colourings need no further decoding.
    const std::string sheet = BootsSheetFile(sources.bootsCacheBase, m / kModelsPerSheet);
    if (!FileExists(sheet) && reader.LoadInfo(sources.bootsCacheBase, 0) == kMediaPictures)
        reader.SaveImage(m / kModelsPerSheet, sheet);
    if (!SaveBitmapRegion(sheet, file, (m % kModelsPerSheet) * kBootsWidth, 0, kBootsWidth, kBootsHeight)) return {};
    // A cut-out that cannot take its palette is not kept: its name would promise colours it
    // does not have.
    const auto discard = [&file] {
        DeleteFileAt(file);
        return std::string();
    };
    if (!HasBitmapPaletteLayout(file)) return discard();
    // Opened just to learn whether there is a pack; CopyBootsPaletteSlice opens it again by path.
    BinaryFile pack(sources.bootsPack.path, BinaryFile::Mode::Read);
    if (!pack.IsOpen()) return file;  // the boots keep the sheet's palette
    pack.Close();

    // Start from the sheet's own colours (back in stored red-first order), so that a colour
    // whose palette cannot be read keeps them instead of turning black.
    std::array<std::uint8_t, kPaletteBytes> palette{};
    bool read = false;
    {
        // This scope ends before WriteBitmapPalette opens the same file for writing.
        BinaryFile in(file, BinaryFile::Mode::Read);
        read = in.IsOpen() && in.ReadAt(kBitmapPaletteAt, palette.data(), kPaletteBytes);
    }
    if (!read) return discard();
    SwapRedBlue(palette, 256);
    if (m >= kColouredBootsModels) {
        CopyBootsPaletteSlice(sources.bootsPack, palette, 0, 256, 0);
    } else {
        // Index ranges of base, line 1, line 2, tongue and studs.
        constexpr std::array<std::array<std::int32_t, 2>, 5> kRanges = {{{0, 48}, {48, 64}, {112, 64}, {176, 48}, {224, 32}}};
        // The ranges cover the 256 entries once each. Results are not looked at: a failed slice
        // copies nothing, so its range keeps the sheet's colours while the others change.
        for (std::size_t r = 0; r < kRanges.size(); ++r)
            CopyBootsPaletteSlice(sources.bootsPack, palette, kRanges[r][0], kRanges[r][1], choice.colours[r]);
    }
    SwapRedBlue(palette, 256);
    if (!WriteBitmapPalette(file, palette)) return discard();
    return file;
}

}  // namespace vantrel
