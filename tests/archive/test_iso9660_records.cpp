// The listing of a disc image from its directory records: the same files, extents and names as
// the ISO 9660 library gives on images of both writers, whole names where the library cuts
// them, and damaged records refused within the image's own size.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "archive/disc_image.h"
#include "testkit/afs_builder.h"
#include "testkit/disc_image_builder.h"
#include "testkit/disc_image_tools.h"
#include "testkit/iso9660_image.h"
#include "testkit/iso9660_library_listing.h"

namespace vantrel {
namespace {

using testkit::ContinuationEntry;
using testkit::DirectoryRecord;
using testkit::ImageMaker;
using testkit::Join;
using testkit::kBareRootSector;
using testkit::NameEntry;
using testkit::SuspEntry;
using testkit::TempDir;

std::string Listing(const std::vector<DiscImageFile>& files) {
    std::ostringstream out;
    for (const DiscImageFile& f : files) out << f.sPath << '\t' << f.lSize << '\t' << f.lOffset << '\n';
    return out.str();
}

// The image of `sTree` made by `maker`, opened.
Outcome BuildAndOpen(const TempDir& dir, const std::string& sTree, ImageMaker maker, testkit::DiscImageOptions options,
                     DiscImage& image) {
    const std::string sImage = dir.File("image.iso");
    std::filesystem::remove(sImage);
    if (!testkit::BuildDiscImageWith(maker, sTree, sImage, options, {"-input-charset", "utf-8"}))
        return Outcome::Failure("the image tool failed");
    return OpenDiscImage(sImage, image);
}

Outcome OpenBytes(const TempDir& dir, const Bytes& bytes, DiscImage& image) {
    const std::string sImage = dir.File("crafted.iso");
    EXPECT_TRUE(testkit::WriteFile(sImage, bytes));
    return OpenDiscImage(sImage, image);
}

TEST(Iso9660Records, ListsWhatTheIsoLibraryListsOnImagesOfBothWriters) {
    TempDir dir;
    const std::string sTree = dir.File("tree");
    std::vector<std::string> files = {"/SLES_519.12", "/DATA_E.AFS", "/README", "/empty.bin", "/café über.afs",
                                      "/Ünïcødé Ordner/Straße.bin", "/MODULES/SUB/lower case name.irx",
                                      // deeper than ISO 9660's eight levels: relocated with Rock Ridge
                                      "/A/B/C/D/E/F/G/H/I/J/K/deep.bin"};
    // Enough records for a folder of several sectors.
    for (int n = 0; n < 150; ++n) files.push_back("/MANY/FILE" + std::to_string(1000 + n) + ".BIN");
    std::uint8_t seed = 1;
    for (const std::string& f : files) {
        std::filesystem::create_directories(std::filesystem::path(sTree + f).parent_path());
        ASSERT_TRUE(testkit::WriteFile(sTree + f, f == "/empty.bin" ? Bytes{} : testkit::Pattern(100 + seed * 37, seed)));
        ++seed;
    }
    const struct {
        const char* label;
        ImageMaker maker;
        testkit::DiscImageOptions options;
    } cases[] = {
        {"genisoimage plain", ImageMaker::Genisoimage, {false, false, true}},
        {"genisoimage Joliet", ImageMaker::Genisoimage, {true, false, true}},
        {"genisoimage Rock Ridge", ImageMaker::Genisoimage, {false, true, true}},
        {"genisoimage both", ImageMaker::Genisoimage, {true, true, true}},
        {"xorriso plain", ImageMaker::Xorriso, {}},
        {"xorriso Joliet", ImageMaker::Xorriso, {true, false}},
        {"xorriso both", ImageMaker::Xorriso, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DiscImage image;
        const Outcome opened = BuildAndOpen(dir, sTree, c.maker, c.options, image);
        ASSERT_TRUE(opened) << opened.Reason();
        std::vector<DiscImageFile> library;
        const Outcome listed = testkit::ListWithIsoLibrary(image.sImageFile, library);
        ASSERT_TRUE(listed) << listed.Reason();
        EXPECT_EQ(Listing(image.files), Listing(library));
        // Joliet names are the names written (genisoimage leaves out folders past eight levels
        // without Rock Ridge, and moves them in the other trees with it).
        if (c.options.bJoliet && (c.options.bRockRidge || c.maker == ImageMaker::Xorriso)) {
            for (const std::string& f : files) EXPECT_NE(FindDiscImageFile(image, f), nullptr) << f;
        }
    }
}

// Where the library cuts a name (a Rock Ridge name continued in a continuation area, a Joliet
// name whose UTF-8 is longer than its UCS-2) or cannot read it (a character past U+FFFF), the
// listing has it whole.
TEST(Iso9660Records, NamesComeWholeWhereTheyContinueOrTakeMoreBytesInUtf8) {
    TempDir dir;
    const std::string sTree = dir.File("tree");
    const std::string sLong = "/" + std::string(240, 'n') + ".bin";
    const std::string sJapanese = "/日本語";
    std::filesystem::create_directories(sTree);
    ASSERT_TRUE(testkit::WriteFile(sTree + sLong, testkit::Pattern(10)));
    ASSERT_TRUE(testkit::WriteFile(sTree + sJapanese, testkit::Pattern(20)));
    const struct {
        ImageMaker maker;
        testkit::DiscImageOptions options;
        std::string sPath;
    } cases[] = {
        {ImageMaker::Genisoimage, {false, true, true}, sLong},   // its "NM" goes on in a "CE" area
        {ImageMaker::Genisoimage, {true, false, true}, sJapanese},  // Joliet alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sPath);
        DiscImage image;
        const Outcome opened = BuildAndOpen(dir, sTree, c.maker, c.options, image);
        ASSERT_TRUE(opened) << opened.Reason();
        EXPECT_NE(FindDiscImageFile(image, c.sPath), nullptr) << Listing(image.files);
    }

    // Crafted: a name continued twice, the second area pointing at itself (read a bounded number
    // of times), and a Joliet name with a surrogate pair.
    const std::uint32_t nArea = kBareRootSector + 1;
    Bytes area = Join({NameEntry("second", 1), ContinuationEntry(nArea, 512, 34)});  // 39 bytes
    area.resize(512, 0);
    const Bytes looping = Join({NameEntry("x", 1), ContinuationEntry(nArea, 512, 34)});  // 34 bytes
    area.insert(area.end(), looping.begin(), looping.end());
    area.resize(2048, 0);
    const Bytes folder = Join({testkit::SelfAndParent(kBareRootSector, 2048),
                               DirectoryRecord(nArea + 1, 5, 0, "A.BIN;1", Join({NameEntry("first-", 1), ContinuationEntry(nArea, 0, 39)}))});
    DiscImage image;
    Outcome opened = OpenBytes(dir, testkit::ImageWithRootFolder(folder, false, 2, area), image);
    ASSERT_TRUE(opened) << opened.Reason();
    ASSERT_EQ(image.files.size(), 1u);
    // 32 areas at most: the second and 31 of the one that points at itself.
    EXPECT_EQ(image.files[0].sPath, "/first-second" + std::string(31, 'x'));
    EXPECT_EQ(image.files[0].lOffset, std::int64_t(nArea + 1) * 2048);

    const Bytes smile = {0xD8, 0x3D, 0xDE, 0x00, 0x00, '.', 0x00, 'b', 0x00, 'i', 0x00, 'n'};
    const Bytes joliet = Join({testkit::SelfAndParent(kBareRootSector, 2048),
                               DirectoryRecord(kBareRootSector + 1, 3, 0, std::string_view(reinterpret_cast<const char*>(smile.data()), smile.size()))});
    opened = OpenBytes(dir, testkit::ImageWithRootFolder(joliet, true, 1), image);
    ASSERT_TRUE(opened) << opened.Reason();
    ASSERT_EQ(image.files.size(), 1u);
    EXPECT_EQ(image.files[0].sPath, "/\xF0\x9F\x98\x80.bin");
}

// Records no writer of the tests makes, listed as the library lists them.
TEST(Iso9660Records, CraftedRecordsAreListedAsTheIsoLibraryListsThem) {
    const std::uint32_t nData = kBareRootSector + 1;
    const struct {
        const char* label;
        Bytes records;
        const char* listing;
    } cases[] = {
        {"a file in two extents: one line for each",
         Join({DirectoryRecord(nData, 2048, 0x80, "BIG.BIN;1"), DirectoryRecord(nData + 1, 100, 0, "BIG.BIN;1")}),
         "/BIG.BIN\t2048\t40960\n/BIG.BIN\t100\t43008\n"},
        {"Rock Ridge names, one in two entries",
         Join({DirectoryRecord(nData, 1, 0, "A.;1", NameEntry("readme")),
               DirectoryRecord(nData, 2, 0, "B.;1", Join({NameEntry("two ", 1), NameEntry("parts")}))}),
         "/readme\t1\t40960\n/two parts\t2\t40960\n"},
        {"a relocated record keeps its ISO 9660 name", DirectoryRecord(nData, 1, 0, "MOVED.;1", Join({NameEntry("moved"), SuspEntry("RE", {})})),
         "/MOVED\t1\t40960\n"},
        {"a bad SP entry: no Rock Ridge", DirectoryRecord(nData, 1, 0, "PLAIN.BIN;1", Join({SuspEntry("SP", {0, 0, 0}), NameEntry("rock")})),
         "/PLAIN.BIN\t1\t40960\n"},
        {"a name up to its NUL; an empty name is no file",
         Join({DirectoryRecord(nData, 1, 0, std::string_view("AB\0C", 4)), DirectoryRecord(nData, 1, 0, std::string_view("\0X", 2))}),
         "/AB\t1\t40960\n"},
        {"a record of length 0 ends its sector; the next sector is read",
         [] {
             Bytes b = DirectoryRecord(nData, 1, 0, "FIRST.;1");
             b.push_back(0);
             b.resize(2048 - 68, 0xEE);  // past the 0 (after "." and ".."): not records
             const Bytes second = DirectoryRecord(nData, 2, 0, "SECOND.;1");
             b.insert(b.end(), second.begin(), second.end());
             return b;
         }(),
         "/FIRST\t1\t40960\n/SECOND\t2\t40960\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const Bytes folder = Join({testkit::SelfAndParent(kBareRootSector, 4096), c.records});
        DiscImage image;
        const Outcome opened = OpenBytes(dir, testkit::ImageWithRootFolder(folder, false, 2), image);
        ASSERT_TRUE(opened) << opened.Reason();
        EXPECT_EQ(Listing(image.files), c.listing);
        std::vector<DiscImageFile> library;
        ASSERT_TRUE(testkit::ListWithIsoLibrary(dir.File("crafted.iso"), library));
        EXPECT_EQ(Listing(library), c.listing);
    }
}

// Damaged records are refused with a reason, and what they claim never makes the reading
// outgrow the image: loops, folders that claim the image many times over, continuation areas
// that do, folders nested without end.
TEST(Iso9660Records, DamagedRecordsAreRefusedWithinTheImagesSize) {
    const std::uint32_t nNext = kBareRootSector + 1;
    const auto self = [](std::uint32_t n) { return testkit::SelfAndParent(n, 2048); };
    const auto sectors = [](std::initializer_list<Bytes> each) {
        Bytes all;
        for (Bytes s : each) {
            s.resize(2048, 0);
            all.insert(all.end(), s.begin(), s.end());
        }
        return all;
    };
    Bytes shortRecord = DirectoryRecord(nNext, 1, 0, "SHORT.;1");
    shortRecord[0] = 20;
    Bytes longName = DirectoryRecord(nNext, 1, 0, "NAME.;1");
    longName[32] = 200;
    // Records of 74 bytes fill the root's first sector; the last one runs on into the next.
    const Bytes fill = DirectoryRecord(nNext, 1, 0, "FILL.BIN;1", Bytes(30, 'x'));
    Bytes pastSector = self(kBareRootSector);
    while (pastSector.size() + fill.size() <= 2048) pastSector = Join({pastSector, fill});
    pastSector = Join({pastSector, fill});
    std::vector<Bytes> many;
    for (std::uint32_t n = 0; n < 40; ++n) many.push_back(DirectoryRecord(nNext + n, 60 * 2048, 0x02, "F" + std::to_string(n)));
    Bytes manyFolders = self(kBareRootSector);
    for (const Bytes& m : many) manyFolders.insert(manyFolders.end(), m.begin(), m.end());
    Bytes manyContinuations = self(kBareRootSector);
    for (int n = 0; n < 120; ++n) {
        const Bytes r = DirectoryRecord(nNext, 1, 0, "C" + std::to_string(n) + ".;1", ContinuationEntry(nNext, 0, 2048));
        if (manyContinuations.size() % 2048 + r.size() > 2048) manyContinuations.resize((manyContinuations.size() / 2048 + 1) * 2048, 0);
        manyContinuations.insert(manyContinuations.end(), r.begin(), r.end());
    }
    Bytes nested;
    for (std::uint32_t n = 0; n < 70; ++n)
        nested = Join({nested, sectors({Join({self(nNext + n), DirectoryRecord(nNext + n + 1, 2048, 0x02, "D")})})});
    // Folders of 200-byte Rock Ridge names, 25 deep: a path of 5 000 bytes.
    Bytes longNames;
    for (std::uint32_t n = 0; n < 25; ++n)
        longNames = Join({longNames, sectors({Join({self(nNext + n), DirectoryRecord(nNext + n + 1, 2048, 0x02, "D", NameEntry(std::string(200, 'L')))})})});
    const struct {
        const char* label;
        Bytes folder;
        std::uint32_t nExtra;
        bool bJoliet;
        const char* reason;
        Bytes after;  // the sectors after the root folder
    } cases[] = {
        {"a record shorter than its fixed part", Join({self(kBareRootSector), shortRecord}), 1, false, "runs past the end of its sector", {}},
        {"a name longer than its record", Join({self(kBareRootSector), longName}), 1, false, "runs past the end of its sector", {}},
        {"a record past its sector", pastSector, 1, false, "runs past the end of its sector", {}},
        {"a folder containing itself", Join({self(kBareRootSector), DirectoryRecord(kBareRootSector, 2048, 0x02, "LOOP")}), 1, false,
         "contains itself", {}},
        {"two folders containing each other", Join({self(kBareRootSector), DirectoryRecord(nNext, 2048, 0x02, "A")}), 0, false,
         "contains itself",
         sectors({Join({self(nNext), DirectoryRecord(nNext + 1, 2048, 0x02, "B")}),
                  Join({self(nNext + 1), DirectoryRecord(nNext, 2048, 0x02, "A")})})},
        {"a folder of no bytes", Join({self(kBareRootSector), DirectoryRecord(nNext, 0, 0x02, "EMPTY")}), 1, false, "cannot be read", {}},
        {"a file past the image's end", Join({self(kBareRootSector), DirectoryRecord(nNext, 4096, 0, "BIG.;1")}), 1, false, "past its end", {}},
        {"folders claiming the image many times over", manyFolders, 100, false, "claim more than the image holds", {}},
        {"continuation areas claiming the image many times over", manyContinuations, 1, false,
         "continuation areas claim more than the image holds", {}},
        {"folders nested without end", Join({self(kBareRootSector), DirectoryRecord(nNext, 2048, 0x02, "D")}), 0, false,
         "nest deeper than 64", nested},
        {"a path longer than any file system takes", Join({self(kBareRootSector), DirectoryRecord(nNext, 2048, 0x02, "D")}), 1, false,
         "path longer than 4096 bytes", longNames},
        {"a Joliet name of an odd length", Join({self(kBareRootSector), DirectoryRecord(nNext, 1, 0, "ODD")}), 1, true, "cannot be read", {}},
        {"a Joliet name with a lone surrogate",
         Join({self(kBareRootSector), DirectoryRecord(nNext, 1, 0, std::string_view("\xD8\x3D\x00\x41", 4))}), 1, true, "cannot be read", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        DiscImage image;
        const Outcome opened = OpenBytes(dir, testkit::ImageWithRootFolder(c.folder, c.bJoliet, c.nExtra, c.after), image);
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.Reason().find(c.reason), std::string::npos) << opened.Reason();
        EXPECT_TRUE(image.files.empty());
    }
}

}  // namespace
}  // namespace vantrel
