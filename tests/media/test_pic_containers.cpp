// The picture container handlers: counting, naming and locating pictures in every container
// kind, inflating into the private temporary folder, and refusing damaged containers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/bitmap.h"
#include "media/compressed_wrapper.h"
#include "media/pic_10300.h"
#include "media/pic_10500.h"
#include "media/pic_10600.h"
#include "media/pic_200.h"
#include "media/pic_600.h"
#include "media/picture_info.h"
#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/temp_folder.h"
#include "testkit/afs_builder.h"
#include "testkit/container_builder.h"
#include "testkit/picture_builder.h"

namespace vantrel {
namespace {

using testkit::PictureDesc;

// Containers are written after some unrelated bytes, so that every offset has to be taken
// from the container's own position.
constexpr std::int64_t kAt = 100;

// Both helpers build plain pictures; a test that needs a swizzled one copies the description and
// sets the flag itself.
PictureDesc Picture256(std::int16_t w, std::int16_t h, std::uint8_t seed) { return testkit::TestPicture(w, h, 256, false, seed); }
PictureDesc Picture16(std::int16_t w, std::int16_t h, std::uint8_t seed) { return testkit::TestPicture(w, h, 16, false, seed); }

// Each test gets its own folder for the containers it writes and the images it decodes. The
// temporary folder is redirected below it, so a test can check which inflated files exist and that
// none stay behind.
class PictureContainers : public ::testing::Test {
protected:

    // Writes the container at kAt of a new file and returns the file's path.
    std::string Place(const Bytes& container, const std::string& name = "pictures.bin") {
        // The filler is 100 nonzero bytes, so a handler that forgets to add the container's
        // position reads 0xEE bytes instead of a header.
        Bytes file = testkit::Pattern(kAt, 0xEE);
        file.insert(file.end(), container.begin(), container.end());
        const std::string path = m_dir.File(name);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a string. With the default name, a second call replaces the file
        // of the first.
        EXPECT_TRUE(testkit::WriteFile(path, file));
        return path;
    }

    // The image picture nIndex decodes to, through the bitmap writer.
    std::vector<std::uint8_t> Decoded(clsMediaHandler& handler, std::int32_t nIndex) {
        const std::string out = m_dir.File("out.bmp");
        // Without this, a failed save could leave the previous picture's bitmap to be read back as
        // if it were this one's. A failure returns an empty vector, which differs from any real
        // image a test compares with.
        DeleteFileAt(out);
        if (!SaveImage(handler, nIndex, out)) return {};
        return testkit::BitmapImage(testkit::ReadFile(out));
    }

    // Comparing the whole info with this pattern shows that a refused request wrote nothing at
    // all; with zeros, a handler that cleared the info would go unnoticed.
    static PictureInfo Untouched() {
        PictureInfo info;
        info.fill(0xA5);
        return info;
    }

    // Must stay declared before m_tmp, whose initializer takes its path. Members are destroyed in
    // reverse order, so the override ends before the folder object goes away.
    testkit::TempDir m_dir;
    testkit::TmpdirOverride m_tmp{m_dir.Path()};
};

TEST_F(PictureContainers, NamedListGivesNamesCutAtTheirFirstZeroAndItsPictures) {
    const PictureDesc a = Picture256(16, 8, 1), b = Picture16(8, 4, 2), c = Picture256(32, 4, 3);
    // The first name is built with an explicit length of 7, since a plain literal would already
    // end at the zero and never put "XY" behind it into the name field.
    const std::string path = Place(testkit::NamedList200({{std::string("FLAG\0XY", 7), testkit::Picture10300(a)},
                                                         {"ABCDEFGHIJKLMNOP", testkit::Picture10300(b)},
                                                         {"", testkit::Picture10300(c)}}));
    clsPic200 list;
    ASSERT_EQ(list.LoadInfo(path, kAt), kMediaPictures);
    ASSERT_EQ(list.lSubFileCount, 3);
    EXPECT_EQ(list.GetSubFileName(0), "FLAG");
    EXPECT_EQ(list.GetSubFileName(1), "ABCDEFGHIJKLMNOP");  // 16 bytes without a zero
    // An empty name is valid for a picture that exists, so it gives the same result as the numbers
    // 3 and -1 below; the name alone does not tell whether a picture is there.
    EXPECT_EQ(list.GetSubFileName(2), "");
    EXPECT_EQ(list.GetSubFileName(3), "");
    EXPECT_EQ(list.GetSubFileName(-1), "");

    PictureInfo info{};
    list.GetFileInfo(1, info);
    EXPECT_EQ(GetInfoValue(info, kInfoWidth), 8);
    EXPECT_EQ(GetInfoValue(info, kInfoHeight), 4);
    EXPECT_EQ(GetInfoValue(info, kInfoColours), 16);

    EXPECT_EQ(Decoded(list, 0), a.image);
    EXPECT_EQ(Decoded(list, 1), b.image);
    EXPECT_EQ(Decoded(list, 2), c.image);

    // Each picture is inflated into its own temporary file, named after its position.
    std::int64_t offset = -1;
    const std::string temp = list.ExtractSingleFile(1, offset);
    // The file holds just this one picture, so it starts at 0, whatever its position in the
    // container.
    EXPECT_EQ(offset, 0);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix;
    // the rest of the name is left open.
    EXPECT_EQ(temp.rfind(GetTempFolder() + "AFS10300", 0), 0u) << temp;
    EXPECT_EQ(temp.substr(temp.size() - 4), "_TMP");
    EXPECT_TRUE(list.ExtractSingleFile(3, offset).empty());
    list.DeleteTemporaryFile();
    EXPECT_FALSE(FileExists(temp));
}

// Picture numbers run on from child to child: 4 pictures in the first list, none in the second and
// 5 in the third make 9, so number 4 is the first picture of the third list.
TEST_F(PictureContainers, ListOfListsNumbersPicturesAcrossItsChildren) {
    std::vector<PictureDesc> pictures;
    std::vector<Bytes> first, third;
    for (int i = 0; i < 4; ++i) {
        // Every picture gets a seed of its own (10 to 13 here, 20 to 24 below), so a lookup that
        // lands on a neighbour shows up as a wrong image.
        pictures.push_back(Picture256(16, 4, static_cast<std::uint8_t>(10 + i)));
        first.push_back(testkit::RawPicture(pictures.back()));
    }
    for (int i = 0; i < 5; ++i) {
        pictures.push_back(Picture16(8, 2, static_cast<std::uint8_t>(20 + i)));
        third.push_back(testkit::RawPicture(pictures.back()));
    }
    // The middle child has only unused entries: it fails to load and contributes nothing.
    const std::string path = Place(testkit::List600({testkit::List10600(first), testkit::List10600({}, 2), testkit::List10600(third)}));

    clsPic600 lists;
    ASSERT_EQ(lists.LoadInfo(path, kAt), kMediaPictures);
    ASSERT_EQ(lists.lSubFileCount, 9);
    EXPECT_EQ(lists.GetSubFileName(0), "");
    // These are the first and last picture of each list that loads. The step from 3 to 4 crosses
    // the empty middle child, where an error in the running count would appear.
    for (int i : {0, 3, 4, 8}) EXPECT_EQ(Decoded(lists, i), pictures[static_cast<std::size_t>(i)].image) << i;

    PictureInfo info = Untouched();
    lists.GetFileInfo(9, info);
    EXPECT_EQ(info, Untouched());
    std::int64_t offset = -1;
    EXPECT_TRUE(lists.ExtractSingleFile(9, offset).empty());
    EXPECT_TRUE(lists.ExtractSingleFile(-1, offset).empty());
    lists.DeleteTemporaryFile();
    std::int64_t handle = 0;
    // An empty result means that no file matched, so the children's inflated files are gone too.
    // The test's own pictures.bin and out.bmp lie in m_dir, outside the folder searched here.
    EXPECT_TRUE(FindMatchingFile(handle, GetTempFolder(), "*").empty());
}

// Two table entries with the same offset are allowed. Each one counts, so a list with one picture
// named twice gives two numbers for the same picture.
TEST_F(PictureContainers, ListOfListsSharesAListItsTableNamesTwice) {
    Bytes container = testkit::List600({testkit::List10600({testkit::RawPicture(Picture256(16, 4, 1))}),
                                        testkit::List10600({testkit::RawPicture(Picture256(16, 4, 2))})});
    // The count is at 32 and the 4-byte entries start at 40, so 44 is the second entry. The list
    // it used to name stays in the file, but nothing points to it any more.
    WriteInt32LE(container, 40 + 4, ReadInt32LE(container, 40));  // second entry = first entry
    const std::string path = Place(container);
    clsPic600 lists;
    ASSERT_EQ(lists.LoadInfo(path, kAt), kMediaPictures);
    ASSERT_EQ(lists.lSubFileCount, 2);
    EXPECT_EQ(Decoded(lists, 1), Decoded(lists, 0));
}

TEST_F(PictureContainers, ListOfTextContainersLocatesEachContainer) {
    const Bytes t1 = testkit::TextContainer({{"one"}}), t2 = testkit::TextContainer({{"two"}, {"three"}});
    Bytes container = testkit::List600({t1, t2, t1});
    // Entry 2 is at 40 + 2 * 4 = 48. The stored count stays 3, but the trailing zero entry is
    // dropped, which leaves two containers.
    WriteInt32LE(container, 40 + 8, 0);  // an unused last entry
    const std::string path = Place(container);
    clsPic600 lists;
    ASSERT_EQ(lists.LoadInfo(path, kAt), kMediaTextList);
    ASSERT_EQ(lists.lSubFileCount, 2);
    std::int64_t offset = 0;
    // Text containers are located, not inflated: the answer is the original file together with a
    // position in it, and no temporary file is needed.
    EXPECT_EQ(lists.ExtractSingleFile(1, offset), path);
    // Table entries count from the end of the 32-byte header, so the second container starts at
    // 100 + 32 + the entry stored at 44.
    EXPECT_EQ(offset, kAt + 32 + ReadInt32LE(container, 44));
    EXPECT_TRUE(lists.ExtractSingleFile(2, offset).empty());
    PictureInfo info = Untouched();
    // A list of texts has no picture to describe, so even the valid number 0 must leave the info
    // as it was.
    lists.GetFileInfo(0, info);
    EXPECT_EQ(info, Untouched());
}

TEST_F(PictureContainers, SetPlacesPicturesByTheirNumberNotTheTableOrder) {
    const Bytes palette = testkit::TestPalette(256, 5);
    std::vector<Bytes> images;
    for (int i = 0; i < 3; ++i) images.push_back(testkit::TestImage(24, 12, 256, static_cast<std::uint8_t>(i)));
    // The table lists the pictures in the order 2, 0, 1, yet number i must still decode to
    // images[i]; a handler that went by table position would return them shuffled.
    const std::string path = Place(testkit::Set10500(24, 12, palette, images, {2, 0, 1}));
    clsPic10500 set;
    ASSERT_EQ(set.LoadInfo(path, kAt), kMediaPictures);
    ASSERT_EQ(set.lSubFileCount, 3);
    PictureInfo info{};
    set.GetFileInfo(1, info);
    EXPECT_EQ(GetInfoValue(info, kInfoWidth), 24);
    EXPECT_EQ(GetInfoValue(info, kInfoHeight), 12);
    EXPECT_EQ(GetInfoValue(info, kInfoColours), 256);
    EXPECT_EQ(GetInfoValue(info, kInfoSwizzled), 0);
    EXPECT_EQ(GetInfoValue(info, kInfoNoPixels), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Decoded(set, i), images[static_cast<std::size_t>(i)]) << i;

    std::int64_t offset = -1;
    // The number is not checked here, because the answer is the same for each picture; 7 is well
    // past the 3 in the set. GetFileInfo, in contrast, refuses the number 3 below.
    const std::string temp = set.ExtractSingleFile(7, offset);  // one file holds every picture
    // The name carries the container's position, so with kAt = 100 it is AFS10500100_TMP.
    EXPECT_EQ(temp, GetTempFolder() + "AFS10500" + std::to_string(kAt) + "_TMP");
    EXPECT_EQ(offset, 0);
    info = Untouched();
    set.GetFileInfo(3, info);
    EXPECT_EQ(info, Untouched());
    set.DeleteTemporaryFile();
    EXPECT_FALSE(FileExists(temp));
}

// The count is the highest number present plus one. Pictures 0 and 1 of four give 2; 0 and 2 with
// a hole between them give 3, since dropping the hole would renumber the last one. With the
// numbers 0, 1 and 7 in a set of three, 7 is ignored and 2 remain. A set with nothing present is
// no picture container.
TEST_F(PictureContainers, SetDropsMissingPicturesAtTheEndOfItsNumbering) {
    const Bytes palette = testkit::TestPalette(256);
    const Bytes img = testkit::TestImage(8, 8, 256);
    struct Case {
        const char* what;
        std::vector<Bytes> images;
        std::vector<std::int32_t> order;
        std::int32_t kind, count;
    } cases[] = {
        {"last two missing", {img, img, {}, {}}, {}, kMediaPictures, 2},
        {"a gap is kept", {img, {}, img}, {}, kMediaPictures, 3},
        {"numbers outside the set are ignored", {img, img, img}, {0, 1, 7}, kMediaPictures, 2},
        {"none present", {{}, {}}, {}, kMediaNone, 0},
    };
    for (const Case& c : cases) {
        const std::string path = Place(testkit::Set10500(8, 8, palette, c.images, c.order));
        clsPic10500 set;
        EXPECT_EQ(set.LoadInfo(path, kAt), c.kind) << c.what;
        EXPECT_EQ(set.lSubFileCount, c.count) << c.what;
        // The temporary name is made from kAt, which is the same for each case, so the file is
        // removed before the next case inflates to that name.
        set.DeleteTemporaryFile();
    }
}

TEST_F(PictureContainers, ListDropsUnusedEntriesAtTheEndOfItsTable) {
    const PictureDesc a = Picture16(16, 4, 1), b = Picture256(16, 4, 2);
    // The 2 adds two unused entries behind the two real ones.
    const std::string path = Place(testkit::List10600({testkit::RawPicture(a), testkit::RawPicture(b)}, 2));
    clsPic10600 list;
    ASSERT_EQ(list.LoadInfo(path, kAt), kMediaPictures);
    EXPECT_EQ(list.lSubFileCount, 2);  // stored count 4
    EXPECT_EQ(Decoded(list, 0), a.image);
    EXPECT_EQ(Decoded(list, 1), b.image);
    std::int64_t offset = 0;
    EXPECT_EQ(list.ExtractSingleFile(1, offset), GetTempFolder() + "AFS10600" + std::to_string(kAt) + "_TMP");
    // Raw pictures stay together in the one inflated file of the list, so the second is found by a
    // position behind the table and not by a file of its own.
    EXPECT_GT(offset, 0);
    EXPECT_TRUE(list.ExtractSingleFile(2, offset).empty());

    clsPic10600 empty;
    // A list whose entries are all unused loads as nothing, the same result as for a damaged one.
    // ListOfLists above relies on this for its middle child.
    EXPECT_EQ(empty.LoadInfo(Place(testkit::List10600({}, 3), "empty.bin"), kAt), kMediaNone);
}

TEST_F(PictureContainers, ListOfCompressedPicturesInflatesEachFromItsOwnFile) {
    const PictureDesc a = Picture256(32, 8, 1), b = Picture256(16, 4, 2);
    PictureDesc swizzled = a;
    // Only the stored pixel order changes; the image in the description stays linear. The decoded
    // picture must therefore equal a.image, which shows that the decoder puts the pixels back in
    // order.
    swizzled.swizzled = true;
    const std::string path = Place(testkit::List10600({testkit::Picture10300(swizzled), testkit::Picture10300(b)}));
    clsPic10600 list;
    ASSERT_EQ(list.LoadInfo(path, kAt), kMediaPictures);
    ASSERT_EQ(list.lSubFileCount, 2);
    PictureInfo info{};
    list.GetFileInfo(0, info);
    // Compared with zero and not with 1, because a set flag is reported as -1.
    EXPECT_NE(GetInfoValue(info, kInfoSwizzled), 0);
    EXPECT_EQ(Decoded(list, 0), a.image);
    EXPECT_EQ(Decoded(list, 1), b.image);
    std::int64_t offset = -1;
    const std::string temp = list.ExtractSingleFile(1, offset);
    // A compressed entry is inflated a second time, into a file with the prefix of the single
    // picture kind, so it starts at 0 there. Raw entries come from the list's own AFS10600 file
    // instead.
    EXPECT_EQ(temp.rfind(GetTempFolder() + "AFS10300", 0), 0u);
    EXPECT_EQ(offset, 0);
    list.DeleteTemporaryFile();
    std::int64_t handle = 0;
    // Two layers of files have to go: the inflated list and the pictures inflated from it.
    EXPECT_TRUE(FindMatchingFile(handle, GetTempFolder(), "*").empty());
}

TEST_F(PictureContainers, ListOfTextContainersIsKindThree) {
    const std::string path = Place(testkit::TextList10600({testkit::TextContainer({{"a"}}), testkit::TextContainer({{"b"}})}));
    clsPic10600 list;
    ASSERT_EQ(list.LoadInfo(path, kAt), kMediaTextList);
    EXPECT_EQ(list.lSubFileCount, 2);
    std::int64_t offset = 0;
    // The containers can still be extracted from a text list, although GetFileInfo has nothing to
    // say about them.
    EXPECT_FALSE(list.ExtractSingleFile(1, offset).empty());
    PictureInfo info = Untouched();
    list.GetFileInfo(0, info);
    EXPECT_EQ(info, Untouched());
}

TEST_F(PictureContainers, SinglePictureIsReadOnlyWhenExtracted) {
    clsPic10300 picture;
    // Loading does not touch the file: even a missing one counts as one picture. The failure comes
    // with the extraction, which returns an empty path and leaves the caller's offset at 77.
    EXPECT_EQ(picture.LoadInfo(m_dir.File("missing.bin"), 0), kMediaPictures);
    EXPECT_EQ(picture.lSubFileCount, 1);
    std::int64_t offset = 77;
    EXPECT_TRUE(picture.ExtractSingleFile(0, offset).empty());
    EXPECT_EQ(offset, 77);

    const PictureDesc a = Picture16(16, 8, 4);
    ASSERT_EQ(picture.LoadInfo(Place(testkit::Picture10300(a)), kAt), kMediaPictures);
    EXPECT_EQ(Decoded(picture, 0), a.image);
    PictureInfo info = Untouched();
    // The kind holds a single picture, so 1 is already out of range.
    picture.GetFileInfo(1, info);
    EXPECT_EQ(info, Untouched());
}

// One field changed per case in a valid container: each must be refused, never read past.
TEST_F(PictureContainers, DamagedContainersAreRefused) {
    const Bytes single = testkit::Picture10300(Picture256(16, 4, 1));
    const Bytes list = testkit::List10600({testkit::RawPicture(Picture256(16, 4, 1))});
    const Bytes set = testkit::Set10500(8, 8, testkit::TestPalette(256), {testkit::TestImage(8, 8, 256)});
    // Takes the container by value, so each case damages its own copy. Positions count from the
    // container's start, not from the file's.
    const auto with = [](Bytes b, std::int64_t at, std::int32_t v) {
        WriteInt32LE(b, at, v);
        return b;
    };
    const auto truncated = [](Bytes b, std::size_t n) {
        b.resize(n);
        return b;
    };
    // Changes a field behind the compression: inflate, write, wrap again under the same tag.
    // Changing the compressed bytes would only make the stream corrupt, and the checks on the
    // count and the tables would never be reached. Here a position counts from the start of the
    // inflated content.
    const auto rewrapped = [](const Bytes& wrapper, std::uint32_t tag, std::int64_t at, std::int32_t v) {
        Bytes content;
        EXPECT_GT(InflateWrapperBuffer(wrapper, content), 0);
        WriteInt32LE(content, at, v);
        return testkit::Wrap(tag, content);
    };
    struct Case {
        const char* what;
        clsMediaHandler* handler;
        Bytes container;
    };
    clsPic10500 h10500;
    clsPic10600 h10600;
    clsPic200 h200;
    clsPic600 h600;
    // In a wrapper, 4 holds the compressed and 8 the decompressed length. The named list has its
    // count at 32, its name table at 36 and its data table at 40; the list of lists has its count
    // at 32, its table offset at 36 and its first entry at 40. A count of 1 << 29 with 4-byte
    // entries needs 2^31 bytes, one more than a signed 32-bit size can hold. Cutting the named
    // list to 40 bytes ends it just before the data table field.
    const Case cases[] = {
        {"list: compressed length 0", &h10600, with(list, 4, 0)},
        {"list: compressed length past the file", &h10600, with(list, 4, 1 << 30)},
        {"list: stream cut short", &h10600, truncated(list, list.size() - 4)},
        {"list: corrupt stream", &h10600, with(list, 40, 0x12345678)},
        {"list: count 0", &h10600, rewrapped(list, 0x10600, 0, 0)},
        {"list: count negative", &h10600, rewrapped(list, 0x10600, 0, -5)},
        {"list: table past the content", &h10600, rewrapped(list, 0x10600, 0, 1 << 28)},
        {"list: table offset negative", &h10600, rewrapped(list, 0x10600, 4, -8)},
        {"set: decompressed length 0", &h10500, with(set, 8, 0)},
        {"set: decompressed length far too large", &h10500, with(set, 8, 0x7FFFFFFF)},
        {"set: index table past the content", &h10500, rewrapped(set, 0x10500, 8, 1 << 20)},
        {"named list: count 0", &h200, with(testkit::NamedList200({{"A", single}}), 32, 0)},
        {"named list: count past the file", &h200, with(testkit::NamedList200({{"A", single}}), 32, 1 << 29)},
        {"named list: name table outside", &h200, with(testkit::NamedList200({{"A", single}}), 36, -400)},
        {"named list: data table outside", &h200, with(testkit::NamedList200({{"A", single}}), 40, 1 << 30)},
        {"lists: count negative", &h600, with(testkit::List600({list}), 32, -1)},
        {"lists: table outside", &h600, with(testkit::List600({list}), 36, 1 << 30)},
        {"lists: first entry outside", &h600, with(testkit::List600({list}), 40, 1 << 30)},
        {"named list cut off", &h200, truncated(testkit::NamedList200({{"A", single}}), 40)},
    };
    for (const Case& c : cases) {
        // The handlers are shared between the cases, so each load must also start afresh after the
        // failed one before it.
        EXPECT_EQ(c.handler->LoadInfo(Place(c.container), kAt), kMediaNone) << c.what;
        c.handler->DeleteTemporaryFile();
    }
}

TEST_F(PictureContainers, DamagedPictureIsAbsentNotFatal) {
    // A named list whose second picture's wrapper is damaged still lists both; only the
    // damaged one cannot be extracted or described.
    Bytes broken = testkit::Picture10300(Picture256(16, 4, 2));
    // Makes the compressed length negative and leaves the tag intact, so the entry still looks
    // like a picture until it is inflated.
    WriteInt32LE(broken, 4, -1);
    const std::string path = Place(testkit::NamedList200({{"GOOD", testkit::Picture10300(Picture256(16, 4, 1))}, {"BAD", broken}}));
    clsPic200 list;
    // Loading the list does not inflate its pictures, so the damage stays unseen until picture 1
    // is asked for.
    ASSERT_EQ(list.LoadInfo(path, kAt), kMediaPictures);
    std::int64_t offset = 0;
    EXPECT_FALSE(list.ExtractSingleFile(0, offset).empty());
    EXPECT_TRUE(list.ExtractSingleFile(1, offset).empty());
    PictureInfo info = Untouched();
    list.GetFileInfo(1, info);
    EXPECT_EQ(info, Untouched());
    EXPECT_FALSE(SaveImage(list, 1, m_dir.File("bad.bmp")));
    // A failed save must not leave an empty or partial bitmap behind.
    EXPECT_FALSE(FileExists(m_dir.File("bad.bmp")));
}

// The head of a raw picture, as the picture info reports it.
TEST(PictureInfoTest, ReadsTheHeadOfARawPicture) {
    // The rows fix how values are derived: a 16 × 16 palette means 256 colours and 8 × 2 means 16;
    // a stored width or height that differs from the real one means swizzled; a pixel offset at or
    // past the limit means no pixels. Both flags are -1 when set.
    testkit::TempDir dir;
    struct Case {
        const char* what;
        std::int16_t width, height, storedWidth, storedHeight, pixelOffset, paletteOffset;
        std::int32_t limit;
        std::uint8_t paletteWidth, paletteHeight;
        std::int32_t colours, swizzled, noPixels;
    } cases[] = {
        {"plain 256 colours", 64, 32, 64, 32, 1072, 48, 3120, 16, 16, 256, 0, 0},
        {"width 128 stored as 64", 128, 64, 64, 64, 1072, 48, 9264, 16, 16, 256, -1, 0},
        {"height differs", 64, 64, 64, 32, 112, 48, 2160, 8, 2, 16, -1, 0},
        {"pixel offset at the limit", 16, 16, 16, 16, 112, 48, 112, 8, 2, 16, 0, -1},
        {"pixel offset past the limit", 16, 16, 16, 16, 112, 48, 100, 8, 2, 16, 0, -1},
        {"no palette of its own", 16, 16, 16, 16, 48, 48, 300, 8, 2, 16, 0, 0},
    };
    for (const Case& c : cases) {
        Bytes raw(20, 0xCC);  // the picture starts at 20 of the file
        Bytes head(44, 0);
        // In the plain row the limit is the end of the pixels: the palette at 48 takes 256 * 4
        // bytes, the pixels start at 1072, and 64 * 32 of them end at 3120.
        WriteInt32LE(head, 8, c.limit);
        WriteInt16LE(head, 16, c.pixelOffset);
        WriteInt16LE(head, 18, c.paletteOffset);
        WriteInt16LE(head, 20, c.width);
        WriteInt16LE(head, 22, c.height);
        head[30] = c.paletteWidth;
        head[31] = c.paletteHeight;
        WriteInt16LE(head, 40, c.storedWidth);
        WriteInt16LE(head, 42, c.storedHeight);
        raw.insert(raw.end(), head.begin(), head.end());
        ASSERT_TRUE(testkit::WriteFile(dir.File("p"), raw));
        BinaryFile file(dir.File("p"), BinaryFile::Mode::Read);
        PictureInfo info{};
        ASSERT_TRUE(ReadPictureInfo(info, file, 20)) << c.what;
        EXPECT_EQ(GetInfoValue(info, kInfoWidth), c.width) << c.what;
        EXPECT_EQ(GetInfoValue(info, kInfoHeight), c.height) << c.what;
        EXPECT_EQ(GetInfoValue(info, kInfoColours), c.colours) << c.what;
        EXPECT_EQ(GetInfoValue(info, kInfoSwizzled), c.swizzled) << c.what;
        EXPECT_EQ(GetInfoValue(info, kInfoNoPixels), c.noPixels) << c.what;
        // Both offsets are reported as stored, relative to the picture; the 20 bytes before it are
        // not added.
        EXPECT_EQ(GetInfoValue(info, kInfoPaletteOffset), c.paletteOffset) << c.what;
        EXPECT_EQ(GetInfoValue(info, kInfoPixelOffset), c.pixelOffset) << c.what;

        // A head that runs past the end of the file leaves the info as it was.
        PictureInfo kept;
        kept.fill(7);
        // The file has 20 + 44 = 64 bytes, so a head read from 21 would end at 65, a single byte
        // too far.
        EXPECT_FALSE(ReadPictureInfo(kept, file, 21)) << c.what;
        EXPECT_FALSE(ReadPictureInfo(kept, file, -1)) << c.what;
        EXPECT_EQ(kept, [] { PictureInfo k; k.fill(7); return k; }()) << c.what;
    }
}

// An info holds seven 32-bit values, numbered 0 to 6, with value i at byte 4 * i. Value 6 starts
// at byte 24, and -2 is stored there as FE FF FF FF.
TEST(PictureInfoTest, ValuesAreLittleEndianByIndex) {
    PictureInfo info{};
    SetInfoValue(info, 6, -2);
    SetInfoValue(info, 0, 0x01020304);
    SetInfoValue(info, 7, 99);   // outside: ignored
    SetInfoValue(info, -1, 99);
    EXPECT_EQ(info[0], 0x04);
    EXPECT_EQ(info[3], 0x01);
    EXPECT_EQ(info[24], 0xFE);
    EXPECT_EQ(info[27], 0xFF);
    EXPECT_EQ(GetInfoValue(info, 6), -2);
    EXPECT_EQ(GetInfoValue(info, 0), 0x01020304);
    // A number outside the range reads as 0, so the 99 written to it above has not landed anywhere
    // this call can see.
    EXPECT_EQ(GetInfoValue(info, 7), 0);
}

}  // namespace
}  // namespace vantrel
