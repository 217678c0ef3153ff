// The face and boots previews' files: cache names, the skin and boots palettes, the montage
// assembled byte for byte, the prebuilt faces of every skin group, the cut-out boots, reuse of
// existing cache files, and part pictures of another layout that must draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/afs_file.h"
#include "gamedata/previews.h"
#include "media/bitmap.h"
#include "media/media_pack.h"
#include "testkit/afs_builder.h"
#include "testkit/game_pictures.h"
#include "testkit/picture_builder.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// Face counts per skin group, indexed by group number and not by the position in the skin list:
// group 0 has 23 faces, group 2 has 166.
constexpr std::array<std::int32_t, 4> kEuropean = {23, 41, 166, 79};
// Small groups keep the synthetic face archive quick to build.
constexpr std::array<std::int32_t, 4> kSmallGroups = {3, 4, 5, 6};

// The palette a bitmap file carries: a linear RGBA palette with red and blue exchanged.
Bytes BitmapPalette(Bytes rgba) {
    // The parameter is a copy, so the exchange in place leaves the caller's palette as it was. 256
    // entries of 4 bytes make the 1024 bytes that PaletteOf cuts out of a bitmap file.
    SwapRedBlue(rgba, 256);
    return rgba;
}

Bytes PaletteOf(const Bytes& bitmapFile) {
    return Bytes(bitmapFile.begin() + kBitmapPaletteAt, bitmapFile.begin() + kBitmapPixelsAt);
}

// Rows w wide from a top-down image, cut at x.
Bytes Cut(const Bytes& image, int imageWidth, int x, int w, int h) {
    // One byte per pixel and no padding between rows. x + w must not exceed imageWidth, or a row
    // would run on into the next one: with a 510-wide sheet, x 170 and w 170, row 1 takes bytes
    // 680 to 849.
    Bytes out;
    for (int y = 0; y < h; ++y)
        out.insert(out.end(), image.begin() + y * imageWidth + x, image.begin() + y * imageWidth + x + w);
    return out;
}

// A game folder's worth of pictures, laid out as the editor finds them at a load: the data
// archive holding the face archive (sub-file 0), the face-part archive (1) and the skin-palette
// pack (2); the boots pack copied to the boots cache base; the places of the palettes.
struct PreviewWorld {
    // The folder comes before the override that points into it, so it is built first and removed
    // last. sources keeps pointers to faces and parts of this same object, so a copied world would
    // still refer to the archives of the first.
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    clsAfsFile faces, parts;
    clsMediaPack reader;
    PreviewSources sources;

    // A caller may pass another face archive, but faceCountBySkin stays kSmallGroups, so a test
    // with fewer faces must choose one that its archive really holds.
    explicit PreviewWorld(const AfsBuilder& faceArchive = FaceArchive(kSmallGroups)) {
        AfsBuilder data;
        data.AddArchive("FACE.AFS", faceArchive);
        data.AddArchive("PARTS.AFS", FacePartArchive());
        data.Add("skin.bin", SkinPalettePack());
        sources.dataArchive = dir.File("DATA.AFS");
        WriteFile(sources.dataArchive, data.Build());
        clsAfsFile top;
        // The outer directory is read first, because the nested archives are opened by their start
        // offset within the same data archive file. The order of the Add calls above sets the
        // numbers 0, 1 and 2 used here.
        EXPECT_TRUE(top.LoadAFSInfo(sources.dataArchive, 0));
        EXPECT_TRUE(faces.LoadAFSInfo(sources.dataArchive, static_cast<std::int32_t>(top.GetFileStartOffset(0))));
        EXPECT_TRUE(parts.LoadAFSInfo(sources.dataArchive, static_cast<std::int32_t>(top.GetFileStartOffset(1))));
        sources.faceArchive = &faces;
        sources.facePartArchive = &parts;
        sources.faceCacheBase = dir.File("WE7E_FACE.TMP");
        sources.bootsCacheBase = dir.File("WE7E_BOOT.TMP");
        sources.faceCountBySkin = kSmallGroups;

        // The editor keeps where the palettes lie in the packs' inflated copies.
        clsMediaPack loader;
        EXPECT_EQ(loader.LoadInfo(sources.dataArchive, top.GetFileStartOffset(2)), kMediaPictures);
        // The palettes are stored by skin list position k, not by skin group. Each call returns
        // the file that holds the picture and fills in the offset, so the path is simply assigned
        // again on each pass.
        for (int k = 0; k < 4; ++k)
            sources.skinPalettes.path = loader.ExtractFileInfo(kSkinPalettePictures[static_cast<std::size_t>(k)],
                                                              sources.skinPalettes.offsets[static_cast<std::size_t>(k)]);
        WriteFile(sources.bootsCacheBase, BootsPack());
        clsMediaPack boots;
        EXPECT_EQ(boots.LoadInfo(sources.bootsCacheBase, 0), kMediaPictures);
        // Boots colour c is picture 3 + c of the pack, so offsets[0] belongs to picture 3 and
        // offsets[8] to picture 11.
        for (int c = 0; c <= 8; ++c) sources.bootsPack.path = boots.ExtractFileInfo(3 + c, sources.bootsPack.offsets[static_cast<std::size_t>(c)]);
    }

    std::string Face(const FaceChoice& choice) { return FacePreviewFile(sources, reader, choice); }
    std::string Boots(const BootsChoice& choice) { return BootsPreviewFile(sources, reader, choice); }
};

// Face type 0 asks for the montage, while the prebuilt faces in these tests use types from 1 up.
// Both skin fields get the same value; a test that needs them to differ changes appearanceSkin
// afterwards.
FaceChoice Montage(const MontageChoice& m, int skin) {
    FaceChoice c;
    c.faceType = 0;
    c.faceSkin = c.appearanceSkin = skin;
    c.montage = m;
    return c;
}

}  // namespace

// The number follows the base without a separator, so the digits themselves keep the kinds apart.
// A part name starts with its part, 0, 1 or 2, then the number: part 1, number 120 gives 1120. A
// boots name starts with the model plus one, so model 1 with colours 1 to 5 gives 212345, while
// model 5 carries no colours and is just 6.
TEST(PreviewNames, CacheFilesAreTheBaseFollowedByTheirNumbers) {
    const std::string f = "WE7E_FACE.TMP", b = "WE7E_BOOT.TMP";
    const struct {
        std::string name, expected;
    } cases[] = {
        {PrebuiltFaceFile(f, 65), "WE7E_FACE.TMP65"},
        {FacePartFile(f, 0, 7), "WE7E_FACE.TMP07"},
        {FacePartFile(f, 1, 120), "WE7E_FACE.TMP1120"},
        {FacePartFile(f, 2, 279), "WE7E_FACE.TMP2279"},
        {MontageFaceFile(f, {1, 122, 203}), "WE7E_FACE.TMP0_1_122_203"},
        {BootsSheetFile(b, 0), "WE7E_BOOT.TMP0"},
        {BootsFile(b, 1, {1, 2, 3, 4, 5}), "WE7E_BOOT.TMP212345"},
        {BootsFile(b, 3, {8, 8, 8, 8, 8}), "WE7E_BOOT.TMP488888"},
        {BootsFile(b, 5, {1, 2, 3, 4, 5}), "WE7E_BOOT.TMP6"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name, c.expected);
}

// List positions 0, 1, 2 and 3 map to groups 2, 3, 1 and 0. The faces before a group are the sum
// of the lower groups' counts, and the highest type is the group's own count less one: position 0
// is group 2, with 23 + 41 = 64 faces before it and 166 - 1 = 165 as highest. Positions -1 and 4
// give 0 throughout, not group 0's highest of 22.
TEST(PreviewNames, SkinGroupsAndTheirFaceTypes) {
    const struct {
        int k, group, before, highest;
    } cases[] = {
        {0, 2, 23 + 41, 165}, {1, 3, 23 + 41 + 166, 78}, {2, 1, 23, 40}, {3, 0, 0, 22}, {-1, 0, 0, 0}, {4, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(SkinGroup(c.k), c.group);
        EXPECT_EQ(FacesBeforeGroup(c.k, kEuropean), c.before);
        EXPECT_EQ(HighestFaceType(c.k, kEuropean), c.highest);
    }
    // Other counts give another limit: position 3 is group 0, whose 22 faces end at type 21.
    EXPECT_EQ(HighestFaceType(3, {22, 35, 122, 75}), 21);
}

// The choices run in the order eyebrow type, eyebrow angle, cheek, nose, chin, mouth, lips. The
// ranges match the sizes of the lists times four groups: 10 × 3 × 4 = 120 numbers from 0, 4 × 5 ×
// 4 = 80 from 120, and 2 × 2 × 5 × 4 = 80 from 200, so the last choices in group 3 reach 119, 199
// and 279.
TEST(PreviewNames, MontagePartsFollowTheLists) {
    const auto first = MontagePartNumbers({0, 0, 0, 0, 0, 0, 0}, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->p0, 0);
    EXPECT_EQ(first->p1, 120);
    EXPECT_EQ(first->p2, 200);
    const auto last = MontagePartNumbers({9, 2, 3, 4, 1, 1, 4}, 3);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->p0, 119);
    EXPECT_EQ(last->p1, 199);
    EXPECT_EQ(last->p2, 279);
    // A list with nothing selected, -1, gives no part numbers at all, whether it is the first or
    // the last one. Callers that dereference the result directly must therefore pass complete
    // choices.
    EXPECT_FALSE(MontagePartNumbers({-1, 0, 0, 0, 0, 0, 0}, 0));
    EXPECT_FALSE(MontagePartNumbers({0, 0, 0, 0, 0, 0, -1}, 0));
}

TEST(Previews, MontageIsAssembledByteForByteFromThePartFiles) {
    PreviewWorld w;
    const MontageChoice m = {3, 1, 2, 4, 1, 0, 3};
    const int k = 1;  // group 3
    const std::string file = w.Face(Montage(m, k));
    const MontageParts p = *MontagePartNumbers(m, 3);
    ASSERT_EQ(file, MontageFaceFile(w.sources.faceCacheBase, p));

    // The montage as the layout describes it, from the three part files' bytes.
    const Bytes part0 = ReadFile(FacePartFile(w.sources.faceCacheBase, 0, p.p0));
    const Bytes part1 = ReadFile(FacePartFile(w.sources.faceCacheBase, 1, p.p1));
    const Bytes part2 = ReadFile(FacePartFile(w.sources.faceCacheBase, 2, p.p2));
    // 1078 bytes of headers and palette plus 64 × 64 pixels make 5174, which is just where the
    // copy from part 0 ends: 1718 + 3456.
    ASSERT_GE(part0.size(), 1078u + 4096u);
    // The whole file is 1078 bytes before the pixels plus 64 × 128 = 8192 pixels.
    Bytes expected(9270, 0);
    // Part 0 lends its 54 header bytes, which describe a smaller picture. The file size at 2, the
    // width at 18, the height at 22 and the pixel byte count at 34 are then set for the full face.
    std::copy_n(part0.begin(), 54, expected.begin());
    WriteUInt32LE(expected, 2, 9270);
    WriteInt32LE(expected, 18, 64);
    WriteInt32LE(expected, 22, 128);
    WriteUInt32LE(expected, 34, 8192);
    // A bitmap with a positive height stores its bottom row first, so the chin and mouth part
    // leads and the eyebrow part ends the file. In rows of 64 bytes, part 2 skips 18 rows and
    // gives 46, part 1 skips 4 and gives 28, and part 0 skips 10 and gives 54, which makes 128
    // rows.
    std::copy_n(part2.begin() + 2230, 2944, expected.begin() + 1078);
    std::copy_n(part1.begin() + 1334, 1792, expected.begin() + 4022);
    std::copy_n(part0.begin() + 1718, 3456, expected.begin() + 5814);
    const Bytes palette = BitmapPalette(SkinPalette(k));
    // The 1024 palette bytes fill 54 to 1077, right up to the first pixel.
    std::copy(palette.begin(), palette.end(), expected.begin() + 54);
    EXPECT_EQ(ReadFile(file), expected);

    // The three parts line up into the one face they were cut from.
    FaceFeatures f;
    // These are the numbers of m in its own order, so a part picked by the wrong list would show
    // up as a different face.
    f.eyebrowType = 3;
    f.eyebrowAngle = 1;
    f.cheekType = 2;
    f.noseType = 4;
    f.chinType = 1;
    f.mouthType = 0;
    f.lipsSize = 3;
    EXPECT_EQ(BitmapImage(ReadFile(file)), FaceImage(f));
}

TEST(Previews, PrebuiltFaceOfEachSkinGroupIsRecolouredWithItsSkin) {
    PreviewWorld w;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        FaceChoice c;
        c.faceType = 2;
        c.faceSkin = c.appearanceSkin = k;
        const std::string file = w.Face(c);
        // The archive number counts through all groups: position 0 is group 2 with 3 + 4 = 7 faces
        // before it, so type 2 is face 9, while position 3 is group 0 and gives face 2.
        const std::int32_t n = 2 + FacesBeforeGroup(k, kSmallGroups);
        ASSERT_EQ(file, PrebuiltFaceFile(w.sources.faceCacheBase, n));
        const Bytes bytes = ReadFile(file);
        EXPECT_EQ(BitmapImage(bytes), PrebuiltFaceImage(n));
        EXPECT_EQ(PaletteOf(bytes), BitmapPalette(SkinPalette(k)));
    }
}

// When the two skin lists disagree a prebuilt face comes from the Montage Face page's group
// and takes its palette from the Appearance page's skin; a montage follows the Montage Face
// page in both.
TEST(Previews, WhenTheSkinListsDisagreeEachFaceFollowsItsOwnPage) {
    for (const auto& [faceSkin, appearanceSkin] : std::vector<std::pair<int, int>>{{0, 3}, {2, 1}, {3, 0}}) {
        SCOPED_TRACE(faceSkin);
        // A new world for each pair starts with an empty cache. The name of a prebuilt face holds
        // its number but not the appearance skin, so a file already there would keep the palette
        // it was made with.
        PreviewWorld w;
        FaceChoice c;
        c.faceType = 1;
        c.faceSkin = faceSkin;
        c.appearanceSkin = appearanceSkin;
        // For the pair 2 and 1 this is face 1 + 3 = 4, taken from group 1 and coloured with skin
        // palette 1.
        const std::int32_t n = 1 + FacesBeforeGroup(faceSkin, kSmallGroups);
        const std::string file = w.Face(c);
        ASSERT_EQ(file, PrebuiltFaceFile(w.sources.faceCacheBase, n));
        const Bytes bytes = ReadFile(file);
        EXPECT_EQ(BitmapImage(bytes), PrebuiltFaceImage(n));
        EXPECT_EQ(PaletteOf(bytes), BitmapPalette(SkinPalette(appearanceSkin)));

        FaceChoice montage = Montage({1, 0, 2, 1, 0, 1, 2}, faceSkin);
        // Montage sets both skins to faceSkin, so the second one must be overridden here for the
        // lists to disagree.
        montage.appearanceSkin = appearanceSkin;
        const std::string made = w.Face(montage);
        ASSERT_EQ(made, MontageFaceFile(w.sources.faceCacheBase, *MontagePartNumbers(montage.montage, SkinGroup(faceSkin))));
        EXPECT_EQ(PaletteOf(ReadFile(made)), BitmapPalette(SkinPalette(faceSkin)));
    }
}

TEST(Previews, ColouredBootsTakeFiveSlicesAndLaterModelsTheFixedPalette) {
    PreviewWorld w;
    const std::string coloured = w.Boots({1, {1, 2, 3, 4, 5}});
    ASSERT_EQ(coloured, w.sources.bootsCacheBase + "212345");
    const Bytes bytes = ReadFile(coloured);
    // The sheet is three places of 170 pixels wide, and model 1 stands at x 170.
    EXPECT_EQ(BitmapImage(bytes), Cut(BootsSheetImage(0), 510, 170, 170, 256));
    Bytes expected(1024);
    const struct {
        int first, count, colour;
    } slices[] = {{0, 48, 1}, {48, 64, 2}, {112, 64, 3}, {176, 48, 4}, {224, 32, 5}};
    // The slices cover all 256 entries without a gap: 48 + 64 + 64 + 48 + 32. Each keeps its
    // position in the palette, so colour 2 supplies entries 48 to 111, which are bytes 192 to 447.
    // Red and blue are exchanged once, after the five are joined.
    for (const auto& s : slices) {
        const Bytes source = BootsColourPalette(s.colour);
        std::copy_n(source.begin() + 4 * s.first, 4 * s.count, expected.begin() + 4 * s.first);
    }
    EXPECT_EQ(PaletteOf(bytes), BitmapPalette(expected));

    // Model 5 is the third place of the second sheet, x 340. The colours passed with it change
    // neither the name nor the palette, which is colour 0 of the pack.
    const std::string fixed = w.Boots({5, {1, 2, 3, 4, 5}});
    ASSERT_EQ(fixed, w.sources.bootsCacheBase + "6");
    EXPECT_TRUE(FileExists(BootsSheetFile(w.sources.bootsCacheBase, 1)));
    EXPECT_EQ(BitmapImage(ReadFile(fixed)), Cut(BootsSheetImage(1), 510, 340, 170, 256));
    EXPECT_EQ(PaletteOf(ReadFile(fixed)), BitmapPalette(BootsColourPalette(0)));
}

TEST(Previews, SecondSelectionDrawsFromTheCacheWithoutDecodingAgain) {
    PreviewWorld w;
    const FaceChoice prebuilt = [] {
        FaceChoice c;
        c.faceType = 1;
        c.faceSkin = c.appearanceSkin = 0;
        return c;
    }();
    const FaceChoice montage = Montage({0, 2, 1, 1, 0, 1, 2}, 0);
    const BootsChoice boots = {0, {3, 3, 6, 7, 8}};
    const std::string files[] = {w.Face(prebuilt), w.Face(montage), w.Boots(boots)};
    // Stop on an empty name, since the files are read and rewritten by name below.
    for (const std::string& f : files) ASSERT_FALSE(f.empty());

    // With the game's pictures and palettes gone and the cached files marked, the second
    // selection still finds every file, unchanged: nothing is decoded or recoloured again.
    DeleteFileAt(w.sources.dataArchive);
    // The boots base is itself the pack; the cached boots files have digits after that name and
    // stay.
    DeleteFileAt(w.sources.bootsCacheBase);
    DeleteFileAt(w.sources.skinPalettes.path);
    DeleteFileAt(w.sources.bootsPack.path);
    std::vector<Bytes> marked;
    for (const std::string& f : files) {
        marked.push_back(ReadFile(f));
        // The last byte is a pixel, so the mark leaves header and palette readable. An exclusive
        // or with a nonzero value changes any byte, and a file made anew would lose the mark.
        marked.back().back() ^= 0x5A;
        WriteFile(f, marked.back());
    }
    const std::string again[] = {w.Face(prebuilt), w.Face(montage), w.Boots(boots)};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again[i], files[i]);
        EXPECT_EQ(ReadFile(again[i]), marked[i]);
    }
}

TEST(Previews, WithoutPalettesFacesAreBlackAndBootsKeepTheSheetColours) {
    PreviewWorld w;
    // Both palette sources must be taken away before the first selection, because a file already
    // in the cache would keep its colours.
    w.sources.skinPalettes = {};
    w.sources.bootsPack.path = w.dir.File("no such pack");
    const std::string face = w.Face(Montage({1, 1, 1, 1, 1, 1, 1}, 2));
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(PaletteOf(ReadFile(face)), Bytes(1024, 0));
    const std::string boots = w.Boots({2, {1, 1, 1, 1, 1}});
    ASSERT_FALSE(boots.empty());
    EXPECT_EQ(PaletteOf(ReadFile(boots)), PaletteOf(ReadFile(BootsSheetFile(w.sources.bootsCacheBase, 0))));
}

TEST(Previews, WithoutATemporaryFolderNothingIsMade) {
    PreviewWorld w;
    w.sources.faceCacheBase.clear();
    w.sources.bootsCacheBase.clear();
    EXPECT_EQ(w.Face(Montage({1, 1, 1, 1, 1, 1, 1}, 0)), "");
    EXPECT_EQ(w.Boots({0, {1, 1, 1, 1, 1}}), "");
    // Skin 0 is group 2, hence the 2. With an empty base the name is relative, so this looks in
    // the working directory for a file that was made by mistake.
    EXPECT_FALSE(FileExists(MontageFaceFile("", *MontagePartNumbers({1, 1, 1, 1, 1, 1, 1}, 2))));
}

TEST(Previews, PicturesOfAnotherLayoutDrawNothing) {
    // A montage part that is not a 64-pixel-wide 8-bit picture with the rows the montage takes.
    const struct {
        const char* what;
        PictureDesc part;
    } parts[] = {
        {"16 colours", TestPicture(64, 64, 16)},
        {"32 wide", TestPicture(32, 64, 256)},
        {"too few rows", TestPicture(64, 40, 256)},
    };
    for (const auto& c : parts) {
        SCOPED_TRACE(c.what);
        PreviewWorld w;
        const MontageChoice m = {0, 0, 0, 0, 0, 0, 0};
        // Skin 0 stands for group 2, so p names the very parts that Face will ask for below.
        const MontageParts p = *MontagePartNumbers(m, SkinGroup(0));
        clsMediaPack odd;
        const std::string pack = w.dir.File("odd.bin");
        WriteFile(pack, List10600({RawPicture(c.part)}));
        ASSERT_EQ(odd.LoadInfo(pack, 0), kMediaPictures);
        // The odd picture is placed under the cache name of part 2 before the montage is asked
        // for, so it is used in place of the game's own. Part 2 needs 18 + 46 = 64 rows, which 40
        // rows cannot give.
        ASSERT_TRUE(odd.SaveImage(0, FacePartFile(w.sources.faceCacheBase, 2, p.p2)));
        EXPECT_EQ(w.Face(Montage(m, 0)), "");
        EXPECT_FALSE(FileExists(MontageFaceFile(w.sources.faceCacheBase, p)));
    }

    // A prebuilt face of 16 colours: its palette has no room for a skin palette.
    AfsBuilder faces;
    for (int n = 0; n < 3; ++n)
        faces.Add("f", List10600({RawPicture(TestPicture(8, 8, 256)), RawPicture(TestPicture(8, 8, 256)),
                                  RawPicture(TestPicture(64, 128, 16))}));
    // The archive holds three faces, enough for group 0 alone. Skin 3 is that group, so type 1 is
    // face 1 and the refusal comes from its picture, not from a missing entry.
    PreviewWorld w(faces);
    FaceChoice c;
    c.faceType = 1;
    c.faceSkin = c.appearanceSkin = 3;  // group 0
    EXPECT_EQ(w.Face(c), "");
    EXPECT_FALSE(FileExists(PrebuiltFaceFile(w.sources.faceCacheBase, 1)));

    // Boots sheets too narrow for the model's place, or of 16 colours.
    const struct {
        const char* what;
        PictureDesc sheet;
        // Model 2 needs x 340 to 509, beyond a sheet 340 wide. Model 0 would fit on the other
        // sheet, so there the 16 colours alone decide.
        int model;
    } sheets[] = {{"narrow", TestPicture(340, 256, 256), 2}, {"16 colours", TestPicture(512, 256, 16), 0}};
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.what);
        PreviewWorld b;
        WriteFile(b.sources.bootsCacheBase, List10600({RawPicture(s.sheet)}));
        EXPECT_EQ(b.Boots({s.model, {1, 2, 3, 4, 5}}), "");
        EXPECT_FALSE(FileExists(BootsFile(b.sources.bootsCacheBase, s.model, {1, 2, 3, 4, 5})));
    }
}

TEST(PreviewPalettes, ReadsStayInsideTheBufferAndTheRanges) {
    PreviewWorld w;
    // 1030 bytes are a palette of 1024 plus 6, so offset 6 ends exactly at the end of the buffer
    // and offset 7 is one byte too far.
    Bytes buffer(1030, 0xEE);
    EXPECT_FALSE(ReadSkinPalette(w.sources.skinPalettes, buffer, 7, 0));  // would end past the buffer
    EXPECT_EQ(buffer, Bytes(1030, 0xEE));
    EXPECT_FALSE(ReadSkinPalette(w.sources.skinPalettes, buffer, 0, 4));
    EXPECT_FALSE(ReadSkinPalette(w.sources.skinPalettes, buffer, 0, -1));
    ASSERT_TRUE(ReadSkinPalette(w.sources.skinPalettes, buffer, 6, 2));
    // The skin palette arrives with red and blue already exchanged, ready for a bitmap file.
    EXPECT_TRUE(std::equal(buffer.begin() + 6, buffer.end(), BitmapPalette(SkinPalette(2)).begin()));

    SkinPalettePlaces beyond = w.sources.skinPalettes;
    // Only 10 bytes are left to read from this offset, so the whole palette is refused.
    beyond.offsets[0] = FileLength(beyond.path) - 10;
    EXPECT_FALSE(ReadSkinPalette(beyond, buffer, 0, 0));
    // The file ends (as the data archive's extent inside a disc image does) inside the palette.
    SkinPalettePlaces cut = w.sources.skinPalettes;
    // The same palette was read at this offset above; now the limit falls 64 bytes into it,
    // although the file itself goes on.
    cut.end = cut.offsets[2] + 64;
    EXPECT_FALSE(ReadSkinPalette(cut, buffer, 6, 2));

    Bytes palette(1024, 0);
    // The arguments are first entry, count and colour. 250 + 7 passes the 256 entries, -1 starts
    // before them, and colour 9 is past the last one, 8.
    EXPECT_FALSE(CopyBootsPaletteSlice(w.sources.bootsPack, palette, 250, 7, 1));
    EXPECT_FALSE(CopyBootsPaletteSlice(w.sources.bootsPack, palette, -1, 2, 1));
    EXPECT_FALSE(CopyBootsPaletteSlice(w.sources.bootsPack, palette, 0, 8, 9));
    EXPECT_EQ(palette, Bytes(1024, 0));
    ASSERT_TRUE(CopyBootsPaletteSlice(w.sources.bootsPack, palette, 250, 6, 8));
    // Entry 250 starts at byte 1000. Unlike the skin palette, a boots slice is copied with red and
    // blue in their stored order.
    EXPECT_TRUE(std::equal(palette.begin() + 1000, palette.end(), BootsColourPalette(8).begin() + 1000));
    EXPECT_EQ(Bytes(palette.begin(), palette.begin() + 1000), Bytes(1000, 0));
}
