/*
 * Builds disc images from small file trees with the image tool and checks that the reader's
 * listing leads back to the same bytes. MakeImage writes the tree and the image, OpenDiscImage
 * fills a DiscImage, FindDiscImageFile picks an entry, and ReadExtent reads that entry's range
 * straight from the image file, so offsets and sizes are proved by content. Damaged copies have to
 * be refused with a matching reason and an empty listing. The last tests cover telling an image
 * from an archive and splitting "image:/inner" paths.
 */
#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>

#include "archive/disc_image.h"
#include "platform/binary_file.h"
#include "testkit/afs_builder.h"
#include "testkit/disc_image_builder.h"
#include "testkit/host_system.h"

namespace vantrel {
namespace {

using testkit::DiscImageOptions;
using testkit::TempDir;

// One file of the tree. The path serves both as the suffix of the host folder and as the path
// expected in the listing, so it starts with "/".
struct ImageContent {
    std::string sPath;  // inside the image
    Bytes data;
};

// A small game-disc-like tree: files at the top, in a folder and two levels down.
std::vector<ImageContent> SampleContent() {
    // The sizes cover extents of several sectors (5000 bytes take three of 2048), a single byte,
    // and no bytes at all. DATA_E.AFS is looked up by name in the cut-off case below, so keep it
    // large and under that name.
    return {
        {"/SLES_519.12", testkit::Pattern(5000, 3)},
        {"/DATA_E.AFS", testkit::Pattern(70000, 9)},
        {"/MODULES/IOP.IRX", testkit::Pattern(1, 5)},
        {"/MODULES/SUB/EMPTY.BIN", {}},
        {"/README", testkit::Pattern(700, 1)},  // plain ISO 9660 stores "README.;1"
    };
}

// Call it once per TempDir: files left in "tree" by an earlier call would go into the next image
// too. The checks are EXPECT, since googletest's ASSERT macros cannot be used in a function that
// returns a value.
std::string MakeImage(const TempDir& dir, DiscImageOptions options, const std::vector<ImageContent>& content) {
    const std::string sTree = dir.File("tree");
    for (const auto& c : content) {
        // The paths are joined as strings because operator/ of std::filesystem::path would drop
        // sTree when the right side starts with "/".
        std::filesystem::create_directories(std::filesystem::path(sTree + c.sPath).parent_path());
        EXPECT_TRUE(testkit::WriteFile(sTree + c.sPath, c.data));
    }
    const std::string sImage = dir.File("GAME.ISO");
    EXPECT_TRUE(testkit::BuildDiscImage(sTree, sImage, options)) << "the image tool failed";
    return sImage;
}

// Reads through BinaryFile and not through the image reader, so a wrong offset shows up as wrong
// bytes. For an empty file this is a read of zero bytes, which must succeed as well.
Bytes ReadExtent(const std::string& sImage, const DiscImageFile& f) {
    Bytes bytes(static_cast<std::size_t>(f.lSize));
    BinaryFile file(sImage, BinaryFile::Mode::Read);
    EXPECT_TRUE(file.ReadAt(f.lOffset, bytes.data(), f.lSize));
    return bytes;
}

struct NameCase {
    const char* label;
    DiscImageOptions options;
};

class DiscImageNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DiscImageNames, ListsEveryFileWithTheExtentThatHoldsItsBytes) {
    TempDir dir;
    const auto content = SampleContent();
    const std::string sImage = MakeImage(dir, GetParam().options, content);
    DiscImage image;
    const Outcome opened = OpenDiscImage(sImage, image);
    ASSERT_TRUE(opened) << opened.Reason();
    // Equal counts, together with a successful lookup of each distinct path below, mean that the
    // listing holds nothing extra, such as the folders MODULES and SUB.
    ASSERT_EQ(image.files.size(), content.size());
    for (const auto& c : content) {
        const DiscImageFile* f = FindDiscImageFile(image, c.sPath);
        ASSERT_NE(f, nullptr) << c.sPath;
        EXPECT_EQ(f->sPath, c.sPath);
        EXPECT_EQ(f->lSize, static_cast<std::int64_t>(c.data.size()));
        // Extents start on a sector boundary, and a sector is 2048 bytes.
        EXPECT_EQ(f->lOffset % 2048, 0);
        EXPECT_EQ(ReadExtent(sImage, *f), c.data) << c.sPath;
    }
}

// The first two flags ask for Joliet and Rock Ridge. The labels become part of the test names, so
// they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Names, DiscImageNames,
                         ::testing::Values(NameCase{"Plain", {}}, NameCase{"Joliet", {true, false}},
                                           NameCase{"RockRidge", {false, true}}, NameCase{"Both", {true, true}},
                                           // xorriso adds Rock Ridge unasked: these have none.
                                           NameCase{"PlainIso9660Alone", {false, false, true}},
                                           NameCase{"JolietAlone", {true, false, true}}),
                         [](const auto& info) { return std::string(info.param.label); });

// Guards the exact limit: an extent whose end equals the image size is valid, and only one
// reaching further is to be refused.
TEST(DiscImage, AFileEndingAtTheImagesLastByteIsListedAndReadable) {
    for (const DiscImageOptions options : {DiscImageOptions{false, false, true}, DiscImageOptions{true, true}}) {
        TempDir dir;
        // Without the empty file, which the tools place after the others.
        auto content = SampleContent();
        std::erase_if(content, [](const ImageContent& c) { return c.data.empty(); });
        const std::string sImage = MakeImage(dir, options, content);
        DiscImage image;
        Outcome opened = OpenDiscImage(sImage, image);
        ASSERT_TRUE(opened) << opened.Reason();
        // Cut the image's padding off right after the last byte of the file that lies last.
        const DiscImageFile last = *std::max_element(image.files.begin(), image.files.end(), [](const auto& a, const auto& b) {
            return a.lOffset + a.lSize < b.lOffset + b.lSize;
        });
        ASSERT_GT(last.lSize, 0);
        // None of the sizes left is a multiple of 2048, so the image now ends in the middle of a
        // sector. A reader that insisted on whole sectors would fail here.
        std::filesystem::resize_file(sImage, static_cast<std::uintmax_t>(last.lOffset + last.lSize));
        // Fills the same object again. `last` is a copy and not a reference, so it outlives the
        // old list, and the unchanged count shows that the second listing replaced the first.
        opened = OpenDiscImage(sImage, image);
        ASSERT_TRUE(opened) << opened.Reason();
        EXPECT_EQ(image.files.size(), content.size());
        const DiscImageFile* f = FindDiscImageFile(image, last.sPath);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->lOffset + f->lSize, image.lImageSize);
        const auto it = std::find_if(content.begin(), content.end(), [&](const auto& c) { return c.sPath == last.sPath; });
        ASSERT_NE(it, content.end());
        EXPECT_EQ(ReadExtent(sImage, *f), it->data);
        // The combined "image:/path" form has to accept the same limit as the listing does.
        FileExtent extent;
        const Outcome located = LocateFile(sImage + ":" + last.sPath, extent);
        ASSERT_TRUE(located) << located.Reason();
        EXPECT_EQ(extent.lOffset + extent.lSize, image.lImageSize);
    }
}

TEST(DiscImage, LongAndLowerCaseNamesComeFromJolietOrRockRidge) {
    // Both kinds of names, and Joliet's alone (xorriso always adds Rock Ridge).
    for (const DiscImageOptions options : {DiscImageOptions{true, true}, DiscImageOptions{true, false, true}}) {
        SCOPED_TRACE(options.bRockRidge ? "Joliet and Rock Ridge" : "Joliet alone");
        TempDir dir;
        const std::string sImage = MakeImage(dir, options, {{"/Saves/long name of a file.afs", testkit::Pattern(10)}});
        DiscImage image;
        const Outcome opened = OpenDiscImage(sImage, image);
        ASSERT_TRUE(opened) << opened.Reason();
        ASSERT_EQ(image.files.size(), 1u);
        // Plain ISO 9660 names hold neither spaces nor lower-case letters, so an exact match
        // proves that the extended names were used.
        EXPECT_EQ(image.files[0].sPath, "/Saves/long name of a file.afs");
        // Found without regard to case, with or without the leading "/".
        EXPECT_NE(FindDiscImageFile(image, "saves/LONG NAME OF A FILE.AFS"), nullptr);
        EXPECT_EQ(FindDiscImageFile(image, "/Saves"), nullptr);  // folders are not files
    }
}

TEST(DiscImage, DamagedImagesAreRefusedWithAReason) {
    struct Case {
        const char* label;
        // Changes the finished image in place. A failed ASSERT inside one of these functions
        // leaves only that function, and the test goes on.
        std::function<void(const std::string& sImage)> damage;
        const char* reasonPart;
    };
    // The two far sector numbers also catch 32-bit arithmetic: 0xF0000000 * 2048 is 0x78000000000,
    // whose low 32 bits are zero, so a truncated offset would seem to lie inside the image.
    const std::vector<Case> cases = {
        {"not an image", [](const std::string& s) { testkit::WriteFile(s, testkit::Pattern(40000)); },
         "no ISO 9660"},
        {"empty file", [](const std::string& s) { testkit::WriteFile(s, {}); }, "no ISO 9660"},
        {"bad descriptor type",
         [](const std::string& s) {
             BinaryFile f(s, BinaryFile::Mode::Write);
             const std::uint8_t bad = 0x7F;
             // Byte 32768 is the type of the first volume descriptor. The "CD001" after it stays
             // intact, so the refusal must come from the type and not from a missing signature.
             f.WriteAt(16 * 2048, &bad, 1);
         },
         "volume descriptor"},
        {"last file cut off",
         [](const std::string& s) {
             // The large file's extent is the last one: cut the image inside it.
             DiscImage image;
             const Outcome opened = OpenDiscImage(s, image);
             ASSERT_TRUE(opened) << opened.Reason();
             const DiscImageFile* f = FindDiscImageFile(image, "/DATA_E.AFS");
             // Keeps 35000 of the file's 70000 bytes while its directory record still states the
             // full size.
             std::filesystem::resize_file(s, static_cast<std::uintmax_t>(f->lOffset + f->lSize / 2));
         },
         "past its end"},
        {"folder containing itself",
         [](const std::string& s) {
             // MODULES now leads back to the root, so a walk that did not notice the repeat would
             // never end.
             ASSERT_TRUE(testkit::PointRootEntryAt(s, "MODULES", static_cast<std::uint32_t>(testkit::RootSector(s))));
         },
         "contains itself"},
        {"folder extent far past the end",
         [](const std::string& s) { ASSERT_TRUE(testkit::PointRootEntryAt(s, "MODULES", 0x7FFFFFF0u)); },
         "past its end"},
        {"folder sector above 2^31",  // negative where sector numbers are read as signed
         [](const std::string& s) { ASSERT_TRUE(testkit::PointRootEntryAt(s, "MODULES", 0xF0000000u)); },
         "past its end"},
        {"record running past its sector",  // the root holds enough files to fill its first sector
         [](const std::string& s) { ASSERT_TRUE(testkit::StretchRootRecordPastItsSector(s)); },
         "a record of the folder / runs past the end of its sector"},
    };
    // Files enough to fill the root folder's first sector and more.
    std::vector<ImageContent> content = SampleContent();
    // A record takes 33 bytes plus the name, so "FILE100.BIN;1" needs at least 46, and 60 of them
    // at least 2760, more than one sector of 2048.
    for (int n = 0; n < 60; ++n) content.push_back({"/FILE" + std::to_string(100 + n) + ".BIN", {}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string sImage = MakeImage(dir, {}, content);
        c.damage(sImage);
        DiscImage image;
        const Outcome opened = OpenDiscImage(sImage, image);
        EXPECT_FALSE(opened) << opened.Reason();
        EXPECT_NE(opened.Reason().find(c.reasonPart), std::string::npos) << opened.Reason();
        // A refusal found halfway through the walk must not leave a partial listing behind.
        EXPECT_TRUE(image.files.empty());
    }
}

// What the main window opens as an image and what as an archive file: the archive signature at
// the start wins over "CD001" at sector 16.
TEST(DiscImage, OpensAsDiscImageOnlyWhatStartsLikeOneAndNotLikeAnArchive) {
    TempDir dir;
    const std::string sImage = MakeImage(dir, {}, SampleContent());
    Bytes archive = testkit::AfsBuilder().Add("big.bin", testkit::Pattern(40000, 4)).Build();
    const Bytes plain = archive;
    // The signature follows the descriptor's type byte, hence the + 1: 32769.
    const std::size_t at = 16 * 2048 + 1;
    ASSERT_GT(archive.size(), at + 5);
    std::copy_n("CD001", 5, archive.begin() + static_cast<std::ptrdiff_t>(at));
    // Ends right after the signature, at 32774 bytes, with zeros before it: the probe needs no
    // more than these five bytes.
    Bytes marked(at + 5, 0);
    std::copy_n("CD001", 5, marked.begin() + static_cast<std::ptrdiff_t>(at));
    const struct {
        const char* label;
        Bytes bytes;  // none: the image built above
        bool image;
    } cases[] = {
        {"a disc image", {}, true},
        {"an archive file", plain, false},
        {"an archive with CD001 at sector 16", archive, false},
        {"other bytes with CD001 at sector 16", marked, true},
        {"a file shorter than sector 16", testkit::Pattern(100), false},
    };
    for (const auto& c : cases) {
        // Empty bytes stand for the built image; the other cases overwrite one probe file in turn.
        const std::string sFile = c.bytes.empty() ? sImage : dir.File("probe.bin");
        if (!c.bytes.empty()) {
            ASSERT_TRUE(testkit::WriteFile(sFile, c.bytes));
        }
        EXPECT_EQ(OpensAsDiscImage(sFile), c.image) << c.label;
    }
    EXPECT_FALSE(OpensAsDiscImage(dir.File("missing.iso")));
}

TEST(DiscImage, ImagePathsSplitOnlyWhereTheImageExists) {
    TempDir dir;
    const std::string sImage = dir.File("GAME.ISO");
    // Ten arbitrary bytes are enough, as the split depends on the file being there and not on its
    // content.
    ASSERT_TRUE(testkit::WriteFile(sImage, testkit::Pattern(10)));
    std::string sFile, sInner;
    ASSERT_TRUE(SplitDiscImagePath(sImage + ":/DATA_E.AFS", sFile, sInner));
    EXPECT_EQ(sFile, sImage);
    EXPECT_EQ(sInner, "/DATA_E.AFS");
    ASSERT_TRUE(SplitDiscImagePath(sImage + ":/A/B.AFS", sFile, sInner));
    EXPECT_EQ(sInner, "/A/B.AFS");
    EXPECT_FALSE(SplitDiscImagePath(sImage, sFile, sInner));                      // a plain file
    EXPECT_FALSE(SplitDiscImagePath(dir.File("MISSING.ISO:/X"), sFile, sInner));  // no such image
    // A folder whose name ends in ":" holding a file is a plain path, not an image.
    std::filesystem::create_directories(dir.File("disc:"));
    // Splitting at the ":" would name a file "disc", which does not exist here.
    ASSERT_TRUE(testkit::WriteFile(dir.File("disc:/X.AFS"), {}));
    EXPECT_FALSE(SplitDiscImagePath(dir.File("disc:/X.AFS"), sFile, sInner));
}

}  // namespace
}  // namespace vantrel
