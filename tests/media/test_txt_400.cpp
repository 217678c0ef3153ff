// The text container: entries in use, text fields cut at their first zero, damaged tables.
#include <gtest/gtest.h>

#include "media/txt_400.h"
#include "testkit/afs_builder.h"
#include "testkit/container_builder.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// The container written at offset `at` of a file filled with other bytes before and after it.
std::string WriteAt(const TempDir& dir, const Bytes& container, std::size_t at = 0) {
    Bytes file(at, 0xEE);
    file.insert(file.end(), container.begin(), container.end());
    file.insert(file.end(), 64, 0xEE);
    WriteFile(dir.File("t.bin"), file);
    return dir.File("t.bin");
}

std::vector<std::pair<std::string, std::int64_t>> Strings(clsTxt400& t) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (std::int32_t i = 0; i < t.lSubFileCount; ++i) {
        std::int64_t length = -7;
        std::string text = t.ExtractSingleFile(i, length);
        out.emplace_back(text, length);
    }
    return out;
}

}  // namespace

TEST(Txt400, ReadsFieldsUpToTheirFirstZero) {
    TempDir dir;
    const Bytes c = TextContainer({{"Camp Nou", 16}, {"ABCD", 4}, {"", 8}, {"caf\xE9", 0}}, 2);
    const std::string path = WriteAt(dir, c, 1000);
    clsTxt400 t;
    ASSERT_EQ(t.LoadInfo(path, 1000), 4);
    // Two trailing entries with offset 0 are not in use.
    EXPECT_EQ(t.lSubFileCount, 4);
    const std::vector<std::pair<std::string, std::int64_t>> expected = {
        {"Camp Nou", 16}, {"ABCD", 4}, {"", 8}, {"caf\xC3\xA9", 8}};
    EXPECT_EQ(Strings(t), expected);
    // An index at or past the count gives an empty text and leaves the length alone.
    for (std::int32_t bad : {4, 5, -1}) {
        std::int64_t length = 123;
        EXPECT_EQ(t.ExtractSingleFile(bad, length), "");
        EXPECT_EQ(length, 123);
    }
}

TEST(Txt400, RefusesWhatHasNoEntriesInUse) {
    TempDir dir;
    clsTxt400 t;
    Bytes allUnused = TextContainer({}, 3);
    Bytes zeroCount = TextContainer({{"A"}});
    WriteUInt32LE(zeroCount, 32, 0);
    Bytes negative = TextContainer({{"A"}});
    WriteUInt32LE(negative, 32, 0xFFFFFFFF);
    // A count whose table could not fit in the file: refused without reading it.
    Bytes huge = TextContainer({{"A"}});
    WriteUInt32LE(huge, 32, 0x7FFFFFFF);
    for (const Bytes* c : {&allUnused, &zeroCount, &negative, &huge})
        EXPECT_EQ(t.LoadInfo(WriteAt(dir, *c), 0), 0);
    EXPECT_EQ(t.LoadInfo(dir.File("missing"), 0), 0);
    EXPECT_EQ(t.LoadInfo(WriteAt(dir, TextContainer({{"A"}})), -4), 0);
    // A failed load keeps the container loaded before it.
    const std::string good = WriteAt(dir, TextContainer({{"One"}, {"Two"}}));
    ASSERT_EQ(t.LoadInfo(good, 0), 4);
    WriteFile(dir.File("bad"), allUnused);
    EXPECT_EQ(t.LoadInfo(dir.File("bad"), 0), 0);
    EXPECT_EQ(t.lSubFileCount, 2);
    std::int64_t length = 0;
    EXPECT_EQ(t.ExtractSingleFile(1, length), "Two");
}

TEST(Txt400, FieldsOutsideTheFileReadAsEmpty) {
    TempDir dir;
    Bytes c = TextContainer({{"Start"}, {"Inside"}, {"Length"}, {"Negative"}});
    // Entry 0 points before the file, entry 1 past its end, entry 2 runs over the end, entry 3
    // has a negative length.
    WriteInt32LE(c, 48, -100000);
    WriteInt32LE(c, 60, 0x7FFFFFF0);
    WriteInt16LE(c, 68, 0x7FFF);
    WriteInt16LE(c, 80, -5);
    WriteFile(dir.File("t.bin"), c);
    clsTxt400 t;
    ASSERT_EQ(t.LoadInfo(dir.File("t.bin"), 0), 4);
    const std::vector<std::pair<std::string, std::int64_t>> expected = {
        {"", ReadInt16LE(c, 44)}, {"", ReadInt16LE(c, 56)}, {"Length", 0x7FFF}, {"", -5}};
    EXPECT_EQ(Strings(t), expected);
}
