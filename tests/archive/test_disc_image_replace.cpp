#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "archive/disc_image.h"
#include "archive/disc_image_replace.h"
#include "archive/udf_bridge.h"
#include "platform/binary_file.h"
#include "platform/journal.h"
#include "platform/text_case.h"
#include "testkit/afs_builder.h"
#include "testkit/disc_image_tools.h"
#include "testkit/small_disk.h"
#include "testkit/udf_reader.h"
#include "testkit/host_system.h"

namespace vantrel {
namespace {

using testkit::DiscImageOptions;
using testkit::ImageMaker;
using testkit::ListedFile;
using testkit::TempDir;

constexpr std::int64_t kSector = 2048;

// Files of a game-disc-like tree; the writers lay them out one after another, so the one to
// replace can be taken first, in the middle or last by its extent.
std::vector<std::pair<std::string, Bytes>> SampleTree() {
    return {{"/SLES_519.12", testkit::Pattern(5000, 3)},
            {"/DATA_E.AFS", testkit::Pattern(70000, 9)},
            {"/MODULES/IOP.IRX", testkit::Pattern(3000, 5)},
            {"/MODULES/EMPTY.BIN", {}},
            {"/OVER.AFS", testkit::Pattern(9000, 7)}};
}

std::string MakeImage(const TempDir& dir, ImageMaker maker, DiscImageOptions options,
                      const std::vector<std::string>& extra = {}) {
    const std::string sTree = dir.File("tree");
    for (const auto& [path, data] : SampleTree()) {
        std::filesystem::create_directories(std::filesystem::path(sTree + path).parent_path());
        EXPECT_TRUE(testkit::WriteFile(sTree + path, data));
    }
    const std::string sImage = dir.File("GAME.ISO");
    EXPECT_TRUE(testkit::BuildDiscImageWith(maker, sTree, sImage, options, extra));
    return sImage;
}

DiscImage Open(const std::string& sImage) {
    DiscImage image;
    const Outcome opened = OpenDiscImage(sImage, image);
    EXPECT_TRUE(opened) << opened.Reason();
    return image;
}

// The non-empty files in the order of their extents.
std::vector<DiscImageFile> ByExtent(const DiscImage& image) {
    std::vector<DiscImageFile> files;
    for (const auto& f : image.files)
        if (f.lSize > 0) files.push_back(f);
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.lOffset < b.lOffset; });
    return files;
}

Bytes ReadAt(const std::string& sFile, std::int64_t lOffset, std::int64_t lSize) {
    Bytes bytes(static_cast<std::size_t>(lSize));
    BinaryFile file(sFile, BinaryFile::Mode::Read);
    EXPECT_TRUE(file.ReadAt(lOffset, bytes.data(), lSize));
    return bytes;
}

// What each outside reader lists, the path as the toolkit lists it.
std::vector<std::vector<ListedFile>> Listings(const std::string& sImage, DiscImageOptions options) {
    std::vector<std::vector<ListedFile>> all = {testkit::ListWithXorriso(sImage), testkit::ListWithIsoinfo(sImage)};
    if (options.bJoliet) all.push_back(testkit::ListWithIsoinfo(sImage, "-J"));
    if (options.bRockRidge) all.push_back(testkit::ListWithIsoinfo(sImage, "-R"));
    return all;
}

// The listing with one file's sector and size as they should be after the replacement.
std::vector<ListedFile> WithReplaced(std::vector<ListedFile> files, std::int64_t lOldSector, std::int64_t lOldSize,
                                     std::int64_t lNewSector, std::int64_t lNewSize, const std::string& sPath) {
    int nChanged = 0;
    for (ListedFile& f : files)
        if (f.lSector == lOldSector && f.lSize == lOldSize && EqualsNoCase(f.sPath, sPath)) {
            f.lSector = lNewSector;
            f.lSize = lNewSize;
            ++nChanged;
        }
    EXPECT_EQ(nChanged, 1) << sPath;
    return files;
}

struct ImageCase {
    const char* label;
    ImageMaker maker;
    DiscImageOptions options;
    bool bUdf = false;  // with a UDF bridge
};

std::string MakeImage(const TempDir& dir, const ImageCase& c) {
    return MakeImage(dir, c.maker, c.options, c.bUdf ? std::vector<std::string>{"-udf"} : std::vector<std::string>{});
}

// The UDF view (an independent reader's) lists every file of the ISO 9660 view at the same
// sector with the same length and bytes, and the UDF partition holds them all with an anchor at
// the last sector (as udfinfo reads the volume).
void ExpectUdfAgreesWithIso(const std::string& sImage) {
    const auto udf = testkit::ReadWithLibudf(sImage);
    const auto iso = testkit::ListWithXorriso(sImage);
    ASSERT_EQ(udf.size(), iso.size());
    std::int64_t lLastEnd = 0;
    for (std::size_t n = 0; n < udf.size(); ++n) {
        const auto& [f, bytes] = udf[n];
        SCOPED_TRACE(f.sPath);
        EXPECT_EQ(f.sPath, iso[n].sPath);
        EXPECT_EQ(f.lSize, iso[n].lSize);
        if (f.lSize > 0) EXPECT_EQ(f.lSector, iso[n].lSector);
        EXPECT_TRUE(bytes == ReadAt(sImage, iso[n].lSector * kSector, iso[n].lSize));
        lLastEnd = std::max(lLastEnd, iso[n].lSector + (iso[n].lSize + kSector - 1) / kSector);
    }
    std::string sInfo;
    ASSERT_TRUE(testkit::RunHostProgram({"udfinfo", testkit::HostPath(sImage)}, &sInfo));
    const std::int64_t lLast = FileLength(sImage) / kSector - 1;
    EXPECT_NE(sInfo.find("start=" + std::to_string(lLast) + ", blocks=1, type=ANCHOR"), std::string::npos) << sInfo;
    const auto at = sInfo.find("type=PSPACE");
    ASSERT_NE(at, std::string::npos) << sInfo;
    long long nStart = 0, nBlocks = 0;
    ASSERT_EQ(std::sscanf(sInfo.c_str() + sInfo.rfind("start=", at), "start=%lld, blocks=%lld", &nStart, &nBlocks), 2);
    EXPECT_GE(nStart + nBlocks, lLastEnd);
}

const ImageCase kImages[] = {
    {"XorrisoPlain", ImageMaker::Xorriso, {}},
    {"XorrisoJoliet", ImageMaker::Xorriso, {true, false}},
    {"XorrisoRockRidge", ImageMaker::Xorriso, {false, true}},
    {"XorrisoBoth", ImageMaker::Xorriso, {true, true}},
    {"GenisoimagePlain", ImageMaker::Genisoimage, {}},
    {"GenisoimageJoliet", ImageMaker::Genisoimage, {true, false}},
    {"GenisoimageRockRidge", ImageMaker::Genisoimage, {false, true}},
    {"GenisoimageBoth", ImageMaker::Genisoimage, {true, true}},
    {"GenisoimageUdf", ImageMaker::Genisoimage, {}, true},
    {"GenisoimageUdfBoth", ImageMaker::Genisoimage, {true, true}, true},
};

class GrowingFile : public ::testing::TestWithParam<std::tuple<ImageCase, int>> {};

// A file that outgrows its sectors moves to the end of the image; every other file keeps its
// sectors and bytes, outside readers agree, and nothing else of the image changes.
TEST_P(GrowingFile, MovesToTheEndAndNothingElseChanges) {
    const auto& [imageCase, nPosition] = GetParam();
    TempDir dir;
    const std::string sImage = MakeImage(dir, imageCase);
    const DiscImage before = Open(sImage);
    const auto files = ByExtent(before);
    ASSERT_GE(files.size(), 3u);
    const DiscImageFile target = files[nPosition == 0 ? 0 : nPosition == 1 ? files.size() / 2 : files.size() - 1];
    const Bytes oldImage = testkit::ReadFile(sImage);
    const auto listingsBefore = Listings(sImage, imageCase.options);
    for (const auto& l : listingsBefore) ASSERT_EQ(l.size(), SampleTree().size());

    const Bytes content = testkit::Pattern(static_cast<std::size_t>(target.lSize + 3 * kSector + 5), 77);
    ASSERT_TRUE(testkit::WriteFile(dir.File("new.bin"), content));
    DiscImageReplacePlan plan;
    const Outcome replaced = ReplaceDiscImageFile(sImage, target.sPath, dir.File("new.bin"), {}, plan);
    ASSERT_TRUE(replaced) << replaced.Reason();

    EXPECT_TRUE(plan.bMoves);
    EXPECT_EQ(plan.lNewOffset, static_cast<std::int64_t>(oldImage.size()));
    EXPECT_EQ(plan.nRecords, imageCase.options.bJoliet ? 2 : 1);
    EXPECT_EQ(plan.nUdfEntries, imageCase.bUdf ? 1 : 0);
    // A UDF bridge takes one more sector for the anchor at the new end.
    const std::int64_t lNewImage = static_cast<std::int64_t>(oldImage.size()) +
                                   (static_cast<std::int64_t>(content.size()) + kSector - 1) / kSector * kSector +
                                   (imageCase.bUdf ? kSector : 0);
    EXPECT_EQ(FileLength(sImage), lNewImage);

    // Outside readers list the same files at the same sectors, the moved one at its new place.
    const auto listingsAfter = Listings(sImage, imageCase.options);
    ASSERT_EQ(listingsAfter.size(), listingsBefore.size());
    for (std::size_t n = 0; n < listingsBefore.size(); ++n)
        EXPECT_EQ(listingsAfter[n], WithReplaced(listingsBefore[n], target.lOffset / kSector, target.lSize,
                                                 plan.lNewOffset / kSector, static_cast<std::int64_t>(content.size()), target.sPath))
            << "listing " << n;

    // The toolkit reads the new bytes there, and every other extent as it was.
    const DiscImage after = Open(sImage);
    ASSERT_EQ(after.files.size(), before.files.size());
    for (std::size_t n = 0; n < before.files.size(); ++n) {
        const DiscImageFile& f = after.files[n];
        if (f.sPath == target.sPath) {
            EXPECT_EQ(f.lOffset, plan.lNewOffset);
            EXPECT_EQ(ReadAt(sImage, f.lOffset, f.lSize), content);
        } else {
            EXPECT_EQ(f.lOffset, before.files[n].lOffset) << f.sPath;
            EXPECT_EQ(ReadAt(sImage, f.lOffset, f.lSize), ReadAt(dir.File("tree") + f.sPath, 0, f.lSize)) << f.sPath;
        }
    }

    // Every volume descriptor gives the new size.
    int nDescriptors = 0;
    for (std::int64_t lSector = 16; lSector < 32; ++lSector) {
        const Bytes vd = ReadAt(sImage, lSector * kSector, kSector);
        if (vd[0] == 255) break;
        if (vd[0] != 1 && vd[0] != 2) continue;
        ++nDescriptors;
        for (int half : {0, 4}) {
            const std::uint8_t* p = &vd[80 + half];
            const std::int64_t n = half == 0 ? p[0] | (p[1] << 8) | (p[2] << 16) | (std::int64_t(p[3]) << 24)
                                             : p[3] | (p[2] << 8) | (p[1] << 16) | (std::int64_t(p[0]) << 24);
            EXPECT_EQ(n * kSector, lNewImage) << "descriptor at sector " << lSector;
        }
    }
    EXPECT_EQ(nDescriptors, imageCase.options.bJoliet ? 2 : 1);

    // Byte for byte, only the planned fields, the cleared old sectors and the new end differ.
    Bytes expected = oldImage;
    EXPECT_EQ(plan.lClearOffset, target.lOffset);
    std::fill_n(expected.begin() + plan.lClearOffset, plan.lClearLength, 0);
    expected.insert(expected.end(), content.begin(), content.end());
    expected.resize(static_cast<std::size_t>(lNewImage), 0);
    for (const auto& p : plan.patches) {
        ASSERT_LE(p.lOffset + static_cast<std::int64_t>(p.bytes.size()), lNewImage);
        ASSERT_TRUE(p.lOffset + static_cast<std::int64_t>(p.bytes.size()) <= static_cast<std::int64_t>(oldImage.size()) ||
                    p.lOffset >= plan.lNewOffset + static_cast<std::int64_t>(content.size()));
        std::copy(p.bytes.begin(), p.bytes.end(), expected.begin() + p.lOffset);
    }
    EXPECT_TRUE(testkit::ReadFile(sImage) == expected);
    if (imageCase.bUdf) ExpectUdfAgreesWithIso(sImage);
}

std::string GrowingCaseName(const ::testing::TestParamInfo<std::tuple<ImageCase, int>>& info) {
    static const char* const kPositions[] = {"First", "Middle", "Last"};
    return std::string(std::get<0>(info.param).label) + kPositions[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Images, GrowingFile, ::testing::Combine(::testing::ValuesIn(kImages), ::testing::Values(0, 1, 2)),
                         GrowingCaseName);

// A new file that fits the old sectors stays there: only its length changes, and what of the
// old sectors lies past its end is cleared.
TEST(DiscImageReplace, AFileThatFitsItsSectorsStaysInPlace) {
    const struct {
        const char* label;
        std::int64_t lDelta;  // new length minus the old one (the old one is 70000, 35 sectors less 1680)
        bool bMoves;
    } cases[] = {
        {"shorter", -30000, false}, {"equal", 0, false},   {"fills the last sector", 1680, false},
        {"empty", -70000, false},   {"one byte more", 1681, true},
    };
    const ImageCase images[] = {{"xorriso", ImageMaker::Xorriso, {true, true}},
                                {"genisoimage with UDF", ImageMaker::Genisoimage, {true, true}, true}};
    for (const auto& image : images)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SCOPED_TRACE(image.label);
        TempDir dir;
        const std::string sImage = MakeImage(dir, image);
        const DiscImage before = Open(sImage);
        const DiscImageFile target = *FindDiscImageFile(before, "/DATA_E.AFS");
        ASSERT_EQ(target.lSize, 70000);
        const auto listing = Listings(sImage, {true, true});
        const std::int64_t lOldImage = FileLength(sImage);
        const Bytes content = testkit::Pattern(static_cast<std::size_t>(target.lSize + c.lDelta), 31);
        ASSERT_TRUE(testkit::WriteFile(dir.File("new.bin"), content));
        DiscImageReplacePlan plan;
        const Outcome replaced = ReplaceDiscImageFile(sImage, "data_e.afs", dir.File("new.bin"), {}, plan);
        ASSERT_TRUE(replaced) << replaced.Reason();
        EXPECT_EQ(plan.bMoves, c.bMoves);
        if (c.bMoves) continue;
        EXPECT_EQ(FileLength(sImage), lOldImage);
        EXPECT_EQ(plan.lNewOffset, target.lOffset);
        // Records (and the UDF entry) change only where the length does; the volume's size
        // never does in place.
        EXPECT_EQ(plan.patches.size(), c.lDelta == 0 ? 0u : image.bUdf ? 3u : 2u);
        if (image.bUdf) ExpectUdfAgreesWithIso(sImage);
        const auto after = Listings(sImage, {true, true});
        for (std::size_t n = 0; n < listing.size(); ++n)
            EXPECT_EQ(after[n], WithReplaced(listing[n], target.lOffset / kSector, target.lSize, target.lOffset / kSector,
                                             static_cast<std::int64_t>(content.size()), target.sPath));
        const std::int64_t lSpan = 35 * kSector;
        const Bytes sectors = ReadAt(sImage, target.lOffset, lSpan);
        EXPECT_TRUE(std::equal(content.begin(), content.end(), sectors.begin()));
        EXPECT_TRUE(std::all_of(sectors.begin() + static_cast<std::ptrdiff_t>(content.size()), sectors.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

// Writes a field of the image in both byte orders (`bBigOnly` damages just the second half).
void PutBoth(const std::string& sImage, std::int64_t lOffset, std::uint32_t v, bool bBigOnly = false) {
    std::uint8_t both[8];
    for (int i = 0; i < 4; ++i) both[i] = both[7 - i] = static_cast<std::uint8_t>(v >> (8 * i));
    BinaryFile file(sImage, BinaryFile::Mode::Write);
    ASSERT_TRUE(bBigOnly ? file.WriteAt(lOffset + 4, both + 4, 4) : file.WriteAt(lOffset, both, 8));
}

// Where the record of the root folder's entry `sName` (as stored) lies.
std::int64_t RootRecord(const std::string& sImage, const std::string& sName) {
    const std::int64_t lRoot = testkit::RootSector(sImage) * kSector;
    const Bytes folder = ReadAt(sImage, lRoot, kSector);
    for (std::size_t at = 0; at < folder.size() && folder[at] != 0; at += folder[at])
        if (std::string(reinterpret_cast<const char*>(&folder[at + 33]), folder[at + 32]) == sName)
            return lRoot + static_cast<std::int64_t>(at);
    ADD_FAILURE() << sName;
    return -1;
}

// Images the replacement cannot keep consistent are refused before anything is written.
TEST(DiscImageReplace, RefusesWhatItCannotProveWithNothingWritten) {
    struct Case {
        const char* label;
        std::function<std::string(const TempDir&)> make;  // returns the image
        const char* path;
        std::int64_t lNewSize;
        const char* reasonPart;
    };
    const auto plain = [](const TempDir& d) { return MakeImage(d, ImageMaker::Xorriso, {}); };
    const auto patched = [plain](std::function<void(const std::string&)> damage) {
        return [plain, damage](const TempDir& d) {
            const std::string s = plain(d);
            damage(s);
            return s;
        };
    };
    const std::vector<Case> cases = {
        {"no such file", plain, "/NONE.BIN", 10, "holds no file"},
        {"new file beyond one extent", plain, "/OVER.AFS", 0x100000000LL, "one extent"},
        {"data past the volume",
         patched([](const std::string& s) { ASSERT_TRUE(testkit::WriteFile(s, [&] { Bytes b = testkit::ReadFile(s); b.resize(b.size() + kSector, 0); return b; }())); }),
         "/OVER.AFS", 100000, "past the end of its volume"},
        {"volume claims more than the file",
         patched([](const std::string& s) { ASSERT_TRUE(testkit::SetVolumeSectors(s, static_cast<std::uint32_t>(FileLength(s) / kSector + 1))); }),
         "/OVER.AFS", 100000, "cut short"},
        {"record halves disagree",
         patched([](const std::string& s) { PutBoth(s, RootRecord(s, "OVER.AFS;1") + 10, 12345, true); }),
         "/OVER.AFS", 100000, "disagrees"},
        {"record cut short",
         patched([](const std::string& s) {
             BinaryFile f(s, BinaryFile::Mode::Write);
             const std::uint8_t nShort = 20;
             ASSERT_TRUE(f.WriteAt(RootRecord(s, "OVER.AFS;1"), &nShort, 1));
         }),
         "/OVER.AFS", 100000, "folder /"},
        {"file in several extents",
         patched([](const std::string& s) {
             BinaryFile f(s, BinaryFile::Mode::Write);
             const std::uint8_t flags = 0x80;
             ASSERT_TRUE(f.WriteAt(RootRecord(s, "OVER.AFS;1") + 25, &flags, 1));
         }),
         "/OVER.AFS", 100000, "several extents"},
        {"sectors shared with another file",
         patched([](const std::string& s) {
             std::uint8_t sector[4];
             BinaryFile f(s, BinaryFile::Mode::Read);
             ASSERT_TRUE(f.ReadAt(RootRecord(s, "OVER.AFS;1") + 2, sector, 4));
             PutBoth(s, RootRecord(s, "SLES_519.12;1") + 2, sector[0] | (sector[1] << 8) | (sector[2] << 16));
         }),
         "/OVER.AFS", 100000, "shares its sectors"},
        {"a hard link to the same sectors",
         patched([](const std::string& s) {
             std::uint8_t extent[8];
             BinaryFile f(s, BinaryFile::Mode::Read);
             ASSERT_TRUE(f.ReadAt(RootRecord(s, "OVER.AFS;1") + 2, extent, 4));
             PutBoth(s, RootRecord(s, "SLES_519.12;1") + 2, extent[0] | (extent[1] << 8) | (extent[2] << 16));
             PutBoth(s, RootRecord(s, "SLES_519.12;1") + 10, 9000);
         }),
         "/OVER.AFS", 100000, "shares its sectors with /SLES_519.12"},
        {"a further session",
         [](const TempDir& d) {
             const std::string s = MakeImage(d, ImageMaker::Xorriso, {});
             testkit::WriteFile(d.File("added.txt"), testkit::Pattern(10));
             EXPECT_TRUE(testkit::RunHostProgram(
                 {"xorriso", "-dev", testkit::HostPath(s), "-map", testkit::HostPath(d.File("added.txt")), "/ADDED.TXT", "-commit"}));
             return s;
         },
         "/OVER.AFS", 100000, "past the end of its volume"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string sImage = c.make(dir);
        const Bytes before = testkit::ReadFile(sImage);
        ASSERT_TRUE(testkit::WriteFile(dir.File("new.bin"), {}));
        std::filesystem::resize_file(dir.File("new.bin"), static_cast<std::uintmax_t>(c.lNewSize));
        DiscImageReplacePlan plan;
        const Outcome replaced = ReplaceDiscImageFile(sImage, c.path, dir.File("new.bin"), {}, plan);
        EXPECT_FALSE(replaced) << replaced.Reason();
        EXPECT_NE(replaced.Reason().find(c.reasonPart), std::string::npos) << replaced.Reason();
        EXPECT_TRUE(testkit::ReadFile(sImage) == before);
    }
}

// On an image with a UDF bridge, replacements in a row: an empty file (its UDF entry has no
// extent yet) that grows, a file emptied in place, and a file that moves past the anchor the
// first move wrote. Each replacement reads what the one before wrote, tags included, and
// afterwards both views agree on every file.
TEST(DiscImageReplace, UdfBridgeFollowsReplacementsInARow) {
    TempDir dir;
    const std::string sImage = MakeImage(dir, ImageMaker::Genisoimage, {false, true}, {"-udf"});
    std::map<std::string, Bytes> expected;
    for (const auto& [path, data] : SampleTree()) expected[path] = data;
    const struct {
        const char* path;
        std::size_t nSize;
        bool bMoves;
    } steps[] = {{"/MODULES/EMPTY.BIN", 5000, true}, {"/DATA_E.AFS", 0, false}, {"/OVER.AFS", 100000, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.path);
        const std::int64_t lOldImage = FileLength(sImage);
        expected[step.path] = testkit::Pattern(step.nSize, 51);
        ASSERT_TRUE(testkit::WriteFile(dir.File("new.bin"), expected[step.path]));
        DiscImageReplacePlan plan;
        const Outcome replaced = ReplaceDiscImageFile(sImage, step.path, dir.File("new.bin"), {}, plan);
        ASSERT_TRUE(replaced) << replaced.Reason();
        EXPECT_EQ(plan.bMoves, step.bMoves);
        EXPECT_EQ(plan.nUdfEntries, 1);
        if (step.bMoves) EXPECT_EQ(plan.lNewOffset, lOldImage);
        ExpectUdfAgreesWithIso(sImage);
        const auto udf = testkit::ReadWithLibudf(sImage);
        ASSERT_EQ(udf.size(), expected.size());
        for (const auto& [f, bytes] : udf) EXPECT_TRUE(bytes == expected[f.sPath]) << f.sPath;
    }
    // One UDF extent holds a file of 1 GiB less one block, where ISO 9660 holds 4 GiB.
    DiscImageReplacePlan plan;
    Outcome planned = PlanDiscImageReplace(sImage, "/OVER.AFS", (1 << 30) - kSector, {}, plan);
    EXPECT_TRUE(planned) << planned.Reason();
    planned = PlanDiscImageReplace(sImage, "/OVER.AFS", (1 << 30) - kSector + 1, {}, plan);
    EXPECT_FALSE(planned);
    EXPECT_NE(planned.Reason().find("1 GiB"), std::string::npos) << planned.Reason();
}

// Edits the UDF descriptor at `lSector`; with `bRetag` its CRC and checksum are made right
// again, so that only the edit itself is wrong.
void EditDescriptor(const std::string& sImage, std::int64_t lSector, const std::function<void(std::uint8_t*)>& edit,
                    bool bRetag) {
    Bytes d = ReadAt(sImage, lSector * kSector, kSector);
    edit(d.data());
    if (bRetag) {
        const std::size_t nCrc = d[10] | (d[11] << 8);
        const std::uint16_t crc = UdfCrc(d.data() + 16, nCrc);
        d[8] = static_cast<std::uint8_t>(crc);
        d[9] = static_cast<std::uint8_t>(crc >> 8);
        unsigned sum = 0;
        for (int i = 0; i < 16; ++i)
            if (i != 4) sum += d[i];
        d[4] = static_cast<std::uint8_t>(sum);
    }
    BinaryFile f(sImage, BinaryFile::Mode::Write);
    ASSERT_TRUE(f.WriteAt(lSector * kSector, d.data(), kSector));
}

// The sectors holding a UDF descriptor with tag `nId` (and, when given, `pattern` at `nAt`).
std::vector<std::int64_t> DescriptorSectors(const std::string& sImage, std::uint16_t nId, const Bytes& pattern = {}, int nAt = 0) {
    const Bytes image = testkit::ReadFile(sImage);
    std::vector<std::int64_t> sectors;
    for (std::size_t at = 0; at + kSector <= image.size(); at += kSector)
        if ((image[at] | (image[at + 1] << 8)) == nId && image[at + 2] == 2 &&
            (pattern.empty() || std::equal(pattern.begin(), pattern.end(), image.begin() + static_cast<std::ptrdiff_t>(at) + nAt)))
            sectors.push_back(static_cast<std::int64_t>(at / kSector));
    return sectors;
}

// Writers of later UDF revisions record files in extended file entries, whose fields lie
// further on (an object size besides the length, a creation time): /OVER.AFS's entry is
// rewritten as one, and a replacement that moves it sets its length, object size, recorded
// blocks and extent there, in a tag the next replacement reads again. (The outside reader of
// the other tests knows only plain file entries.)
TEST(DiscImageReplace, UdfExtendedFileEntryIsUpdated) {
    TempDir dir;
    const std::string sImage = MakeImage(dir, ImageMaker::Genisoimage, {}, {"-udf"});
    const auto sectors = DescriptorSectors(sImage, 261, {0x28, 0x23, 0, 0, 0, 0, 0, 0}, 56);
    ASSERT_EQ(sectors.size(), 1u);
    const auto get32 = [](const std::uint8_t* p) { return std::uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24)); };
    EditDescriptor(sImage, sectors[0], [&](std::uint8_t* d) {
        const Bytes fe(d, d + kSector);
        ASSERT_EQ(get32(&fe[168]), 0u);  // no extended attributes
        const std::uint32_t nAd = get32(&fe[172]);
        std::fill_n(d, kSector, 0);
        std::copy_n(fe.begin(), 56, d);
        d[0] = 266 & 0xFF, d[1] = 266 >> 8;
        std::copy_n(&fe[56], 8, d + 56);    // information length
        std::copy_n(&fe[56], 8, d + 64);    // object size: the same, without streams
        std::copy_n(&fe[64], 8, d + 72);    // recorded blocks
        std::copy_n(&fe[72], 36, d + 80);   // access and modification times, then
        std::copy_n(&fe[84], 12, d + 104);  // the creation time as the modification
        std::copy_n(&fe[96], 16, d + 116);  // attribute time, checkpoint
        std::copy_n(&fe[112], 16, d + 136);
        std::copy_n(&fe[128], 40, d + 168);  // implementation, unique id
        std::copy_n(&fe[172], 4 + nAd, d + 212);
        d[10] = static_cast<std::uint8_t>(216 + nAd - 16), d[11] = 0;
    }, true);

    const Bytes content = testkit::Pattern(20000, 61);
    ASSERT_TRUE(testkit::WriteFile(dir.File("new.bin"), content));
    DiscImageReplacePlan plan;
    const Outcome replaced = ReplaceDiscImageFile(sImage, "/OVER.AFS", dir.File("new.bin"), {}, plan);
    ASSERT_TRUE(replaced) << replaced.Reason();
    ASSERT_TRUE(plan.bMoves);
    const Bytes efe = ReadAt(sImage, sectors[0] * kSector, kSector);
    EXPECT_EQ((efe[0] | (efe[1] << 8)), 266);
    EXPECT_EQ(get32(&efe[56]), 20000u);
    EXPECT_EQ(get32(&efe[64]), 20000u);
    EXPECT_EQ(get32(&efe[72]), 10u);
    EXPECT_EQ(get32(&efe[212]), 8u);
    EXPECT_EQ(get32(&efe[216]), 20000u);
    const std::uint32_t nPartition = get32(&ReadAt(sImage, DescriptorSectors(sImage, 5).front() * kSector, kSector)[188]);
    EXPECT_EQ(get32(&efe[220]) + nPartition, plan.lNewOffset / kSector);
    EXPECT_EQ(ReadAt(sImage, plan.lNewOffset, 20000), content);
    const Outcome again = PlanDiscImageReplace(sImage, "/OVER.AFS", 30000, {}, plan);
    EXPECT_TRUE(again) << again.Reason();
}

// A UDF bridge whose descriptors do not prove sound, or whose change this system cannot keep
// consistent, is refused with nothing written.
TEST(DiscImageReplace, RefusesADamagedUdfBridgeWithNothingWritten) {
    using Damage = std::function<void(const std::string&)>;
    // Every partition descriptor (main and reserve sequence) edited alike.
    const auto partitions = [](std::function<void(std::uint8_t*)> edit) -> Damage {
        return [edit](const std::string& s) {
            for (const std::int64_t n : DescriptorSectors(s, 5)) EditDescriptor(s, n, edit, true);
        };
    };
    // The file entry of /OVER.AFS (its length, 9000, is its own).
    const auto overEntry = [](std::function<void(std::uint8_t*)> edit, bool bRetag) -> Damage {
        return [edit, bRetag](const std::string& s) {
            const auto sectors = DescriptorSectors(s, 261, {0x28, 0x23, 0, 0, 0, 0, 0, 0}, 56);
            ASSERT_EQ(sectors.size(), 1u);
            EditDescriptor(s, sectors[0], edit, bRetag);
        };
    };
    const struct {
        const char* label;
        Damage damage;
        const char* reasonPart;
    } cases[] = {
        {"anchor checksum", [](const std::string& s) { EditDescriptor(s, 256, [](std::uint8_t* d) { d[4] ^= 1; }, false); }, "checksum"},
        {"reserve partition CRC",
         [](const std::string& s) { EditDescriptor(s, DescriptorSectors(s, 5).back(), [](std::uint8_t* d) { d[300] ^= 1; }, false); }, "bad CRC"},
        {"file entry location", overEntry([](std::uint8_t* d) { d[12] += 1; }, true), "wrong location"},
        {"file entry CRC", overEntry([](std::uint8_t* d) { d[100] ^= 1; }, false), "bad CRC"},
        {"folder record CRC",
         [](const std::string& s) {
             const Bytes image = testkit::ReadFile(s);
             const std::string name = "\x08OVER.AFS";
             const auto at = std::search(image.begin(), image.end(), name.begin(), name.end()) - image.begin();
             EditDescriptor(s, at / kSector, [&](std::uint8_t* d) { d[at % kSector + 2] ^= 0x20; }, false);
         },
         "bad CRC"},
        {"last anchor disagrees",
         [](const std::string& s) { EditDescriptor(s, FileLength(s) / kSector - 1, [](std::uint8_t* d) { d[20] += 1; }, true); }, "disagrees"},
        {"the UDF entry points elsewhere", overEntry([](std::uint8_t* d) { d[180] += 1; }, true), "disagree"},
        {"two extents",
         overEntry([](std::uint8_t* d) {
             d[172] = 16;                            // two short descriptors
             d[176] = 0x00, d[177] = 0x08;           // the first of 2048 bytes where it was,
             d[184] = 0x28, d[185] = 0x1B, d[188] = 0x30;  // then 6952 more at block 48
             d[10] = 176;                            // the tag's CRC covers both
         }, true),
         "several extents"},
        {"partition past the image", partitions([](std::uint8_t* d) { d[194] = 0x10; }), "outside the image"},
        {"free-space records", partitions([](std::uint8_t* d) { d[56 + 8] = 0x10; }), "free space"},
        {"integrity left open",
         [](const std::string& s) { EditDescriptor(s, DescriptorSectors(s, 9).front(), [](std::uint8_t* d) { d[28] = 0; }, true); }, "left open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string sImage = MakeImage(dir, ImageMaker::Genisoimage, {}, {"-udf"});
        c.damage(sImage);
        const Bytes before = testkit::ReadFile(sImage);
        ASSERT_TRUE(testkit::WriteFile(dir.File("new.bin"), testkit::Pattern(100000, 3)));
        DiscImageReplacePlan plan;
        const Outcome replaced = ReplaceDiscImageFile(sImage, "/OVER.AFS", dir.File("new.bin"), {}, plan);
        EXPECT_FALSE(replaced) << replaced.Reason();
        EXPECT_NE(replaced.Reason().find(c.reasonPart), std::string::npos) << replaced.Reason();
        EXPECT_TRUE(testkit::ReadFile(sImage) == before);
    }
}

// A DVD image past 2 GiB (sparse): a file beyond 2 GiB moves past 4 GiB of sectors counted in
// 32 bits; growing past a single-layer DVD is refused unless asked for.
TEST(DiscImageReplace, LargeImagesAndTheSingleLayerLimit) {
    TempDir dir;
    const std::string sImage = MakeImage(dir, ImageMaker::Xorriso, {});
    const std::int64_t lFar = 2'500'000'000 / kSector * kSector;  // past 2 GiB
    const Bytes over = testkit::Pattern(9000, 7);
    {
        BinaryFile f(sImage, BinaryFile::Mode::Write);
        ASSERT_TRUE(f.WriteAt(lFar, over.data(), static_cast<std::int64_t>(over.size())));
    }
    const std::int64_t lImage = (lFar + 9000 + kSector - 1) / kSector * kSector;
    std::filesystem::resize_file(sImage, static_cast<std::uintmax_t>(lImage));
    PutBoth(sImage, RootRecord(sImage, "OVER.AFS;1") + 2, static_cast<std::uint32_t>(lFar / kSector));
    ASSERT_TRUE(testkit::SetVolumeSectors(sImage, static_cast<std::uint32_t>(lImage / kSector)));
    const auto listing = testkit::ListWithXorriso(sImage);

    const Bytes content = testkit::Pattern(20000, 99);
    ASSERT_TRUE(testkit::WriteFile(dir.File("new.bin"), content));
    DiscImageReplacePlan plan;
    const Outcome replaced = ReplaceDiscImageFile(sImage, "/OVER.AFS", dir.File("new.bin"), {}, plan);
    ASSERT_TRUE(replaced) << replaced.Reason();
    EXPECT_EQ(plan.lNewOffset, lImage);
    EXPECT_EQ(testkit::ListWithXorriso(sImage), WithReplaced(listing, lFar / kSector, 9000, lImage / kSector, 20000, "/OVER.AFS"));
    EXPECT_EQ(ReadAt(sImage, lImage, 20000), content);
    EXPECT_EQ(ReadAt(sImage, lFar, 9000), Bytes(9000, 0));

    // Planning alone: a new file that would take the image past the limit.
    const std::int64_t lTooLarge = kSingleLayerDvdBytes - FileLength(sImage) + 1;
    Outcome planned = PlanDiscImageReplace(sImage, "/OVER.AFS", lTooLarge, {}, plan);
    EXPECT_FALSE(planned) << planned.Reason();
    EXPECT_NE(planned.Reason().find("single-layer DVD"), std::string::npos) << planned.Reason();
    DiscImageReplaceOptions beyond;
    beyond.bBeyondDvd = true;
    planned = PlanDiscImageReplace(sImage, "/OVER.AFS", lTooLarge, beyond, plan);
    EXPECT_TRUE(planned) << planned.Reason();
    EXPECT_GT(plan.lNewImageSize, kSingleLayerDvdBytes);
    planned = PlanDiscImageReplace(sImage, "/OVER.AFS", lTooLarge - kSector, {}, plan);
    EXPECT_TRUE(planned) << planned.Reason();
}

// The reason of a failed replacement says that the image is as it was.
bool SaysLeftAsItWas(const std::string& sReason) {
    return sReason.find("nothing was written") != std::string::npos || sReason.find("was put back") != std::string::npos;
}

// A disk that fills up while the new extent is written leaves the image as it was.
TEST(DiscImageReplace, AFullDiskLeavesTheImageAsItWas) {
    testkit::SmallDisk disk(1 << 20);
    if (!disk.Ready()) GTEST_SKIP() << disk.WhyNotReady();
    TempDir dir;
    const std::string sBuilt = MakeImage(dir, ImageMaker::Xorriso, {true, true});
    const Bytes before = testkit::ReadFile(sBuilt);
    const std::string sImage = disk.File("GAME.ISO");
    ASSERT_TRUE(testkit::WriteFile(sImage, before));
    disk.Fill();
    ASSERT_TRUE(testkit::WriteFile(dir.File("new.bin"), testkit::Pattern(200000, 4)));
    DiscImageReplacePlan plan;
    const Outcome replaced = ReplaceDiscImageFile(sImage, "/DATA_E.AFS", dir.File("new.bin"), {}, plan);
    EXPECT_FALSE(replaced) << replaced.Reason();
    EXPECT_TRUE(SaysLeftAsItWas(replaced.Reason())) << replaced.Reason();
    EXPECT_TRUE(testkit::ReadFile(sImage) == before);
}

// A write that fails anywhere (a disk that fills up after so many bytes) puts every region
// written back and cuts the image back to its length; with room enough the same replacement
// succeeds.
TEST(DiscImageReplace, AWriteFailingAnywhereLeavesTheImageAsItWas) {
    for (const std::int64_t lNewSize : {std::int64_t(5000), std::int64_t(30000)}) {  // in place, moved
        TempDir dir;
        const std::string sImage = MakeImage(dir, ImageMaker::Xorriso, {true, true});
        const Bytes before = testkit::ReadFile(sImage);
        ASSERT_TRUE(testkit::WriteFile(dir.File("new.bin"), testkit::Pattern(static_cast<std::size_t>(lNewSize), 8)));
        bool bDone = false;
        int nFailed = 0;
        for (std::int64_t lRoom = 0; !bDone && lRoom < 100000; lRoom += 257) {
            SCOPED_TRACE(lRoom);
            DiscImageReplacePlan plan;
            SimulateFullDiskAfter(lRoom);
            const Outcome replaced = ReplaceDiscImageFile(sImage, "/OVER.AFS", dir.File("new.bin"), {}, plan);
            SimulateFullDiskAfter(-1);
            bDone = replaced.Ok();
            if (!bDone) {
                ++nFailed;
                EXPECT_TRUE(SaysLeftAsItWas(replaced.Reason())) << replaced.Reason();
                ASSERT_TRUE(testkit::ReadFile(sImage) == before);
            }
        }
        EXPECT_TRUE(bDone);
        EXPECT_GT(nFailed, 10);  // the writes were stopped at many places
        EXPECT_EQ(FindDiscImageFile(Open(sImage), "/OVER.AFS")->lSize, lNewSize);
    }
}

// A kill after any change to the disk (each write, flush, truncation, removal) leaves an image
// that reads wholly as it was or wholly replaced once it is opened again (with a UDF bridge, its
// descriptors and the anchor past the old end included).
TEST(DiscImageReplace, AKillAtAnyWriteLeavesTheImageWhollyOldOrWhollyNew) {
    for (const bool bUdf : {false, true})
    for (const std::int64_t lNewSize : {std::int64_t(5000), std::int64_t(30000)}) {  // in place, moved
        SCOPED_TRACE(lNewSize);
        SCOPED_TRACE(bUdf ? "UDF bridge" : "no UDF");
        TempDir dir;
        const std::string sImage = MakeImage(dir, {"", ImageMaker::Genisoimage, {true, true}, bUdf});
        const Bytes before = testkit::ReadFile(sImage);
        ASSERT_TRUE(testkit::WriteFile(dir.File("new.bin"), testkit::Pattern(static_cast<std::size_t>(lNewSize), 8)));
        DiscImageReplacePlan plan;
        const std::int64_t nBefore = WritesMade();
        const Outcome replaced = ReplaceDiscImageFile(sImage, "/OVER.AFS", dir.File("new.bin"), {}, plan);
        ASSERT_TRUE(replaced) << replaced.Reason();
        const std::int64_t nWrites = WritesMade() - nBefore;
        const Bytes after = testkit::ReadFile(sImage);
        int nOld = 0, nNew = 0;
        for (std::int64_t nKill = 0; nKill < nWrites; ++nKill) {
            SCOPED_TRACE(nKill);
            ASSERT_TRUE(testkit::WriteFile(sImage, before));
            StopWritingAfter(nKill, true);
            ReplaceDiscImageFile(sImage, "/OVER.AFS", dir.File("new.bin"), {}, plan);
            StopWritingAfter(-1);
            RecoverUnfinishedChange(sImage);
            const Bytes now = testkit::ReadFile(sImage);
            ASSERT_TRUE(now == before || now == after);
            (now == before ? nOld : nNew)++;
            EXPECT_FALSE(FileExists(JournalPathFor(sImage)));
        }
        EXPECT_GT(nOld, 0);
    }
}

}  // namespace
}  // namespace vantrel
