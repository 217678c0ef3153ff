// The compressed wrapper: header fields, round trips through memory and files, lengths that
// lie, damaged streams, and output files that must survive a failed compression or inflate.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include "media/compressed_wrapper.h"
#include "platform/binary_file.h"
#include "testkit/afs_builder.h"
#include "testkit/host_system.h"

namespace vantrel {
namespace {

using testkit::Pattern;
using testkit::ReadFile;
using testkit::WriteFile;

// A wrapper with the header fields given and `content` compressed behind it.
Bytes Wrapper(const Bytes& content, std::int32_t compressedField, std::int32_t decompressedField) {
    Bytes stream(compressBound(content.size()));
    uLongf n = stream.size();
    EXPECT_EQ(compress(stream.data(), &n, content.data(), content.size()), Z_OK);
    stream.resize(n);
    Bytes w(32, 0);
    WriteInt32LE(w, 4, compressedField < 0 ? static_cast<std::int32_t>(n) : compressedField);
    WriteInt32LE(w, 8, decompressedField);
    w.insert(w.end(), stream.begin(), stream.end());
    return w;
}

Bytes Wrapper(const Bytes& content) { return Wrapper(content, -1, static_cast<std::int32_t>(content.size())); }

class WrapperFiles : public ::testing::Test {
protected:
    testkit::TempDir dir;
};

TEST_F(WrapperFiles, DeflateWritesTheHeaderAndInflatesBack) {
    const Bytes content = Pattern(1000, 7);
    ASSERT_TRUE(WriteFile(dir.File("in.bin"), content));
    const std::int32_t packed = DeflateToWrapper(dir.File("in.bin"), dir.File("out.bin"), 0x10700);
    ASSERT_GT(packed, 0);
    const Bytes w = ReadFile(dir.File("out.bin"));
    ASSERT_EQ(w.size(), 32u + static_cast<std::size_t>(packed));
    EXPECT_EQ(ReadInt32LE(w, 0), 0x10700);
    EXPECT_EQ(ReadInt32LE(w, 4), packed);
    EXPECT_EQ(ReadInt32LE(w, 8), 1000);
    for (int i = 12; i < 32; ++i) EXPECT_EQ(w[i], 0) << i;
    EXPECT_EQ(w[32], 0x78);
    EXPECT_EQ(w[33], 0xDA);

    Bytes fromBuffer, fromFile;
    EXPECT_EQ(InflateWrapperBuffer(w, fromBuffer), 1000);
    EXPECT_EQ(InflateWrapperFile(dir.File("out.bin"), fromFile), 1000);
    EXPECT_EQ(InflateWrapperToFile(dir.File("out.bin"), dir.File("back.bin")), 1000);
    EXPECT_EQ(fromBuffer, content);
    EXPECT_EQ(fromFile, content);
    EXPECT_EQ(ReadFile(dir.File("back.bin")), content);
    // Nothing is left beside the output.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);
}

TEST(WrapperBuffer, LengthFieldsDecideTheResult) {
    const Bytes content = Pattern(300, 3);
    Bytes corrupt = Wrapper(content);
    corrupt[40] ^= 0xFF;
    Bytes truncated = Wrapper(content);
    truncated.resize(truncated.size() - 5);
    struct Case {
        const char* what;
        Bytes wrapper;
        std::int32_t result;
    } cases[] = {
        {"compressed length 0", Wrapper(content, 0, 300), -3},
        {"decompressed length negative", Wrapper(content, -1, -300), -3},
        {"shorter than a header", Bytes(10, 0), -3},
        {"stream runs past the data", truncated, -3},
        {"compressed length past the data", Wrapper(content, 0x7FFFFFF0, 300), -3},
        {"corrupt stream", corrupt, -3},
        {"decompressed length too small", Wrapper(content, -1, 299), -5},
        // No stream of this size inflates to 2 GB: refused before allocating.
        {"absurd decompressed length", Wrapper(content, -1, 0x7FFFFFFF), -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out{9};
        EXPECT_EQ(InflateWrapperBuffer(c.wrapper, out), c.result);
        EXPECT_EQ(out, Bytes{9});
    }
}

TEST(WrapperBuffer, LargerDecompressedLengthPadsWithZeros) {
    const Bytes content = Pattern(300, 3);
    Bytes out;
    ASSERT_EQ(InflateWrapperBuffer(Wrapper(content, -1, 400), out), 400);
    EXPECT_TRUE(std::equal(content.begin(), content.end(), out.begin()));
    EXPECT_EQ(std::count(out.begin() + 300, out.end(), 0), 100);
}

TEST_F(WrapperFiles, FileReadersReportFailures) {
    const Bytes content = Pattern(300, 3);
    Bytes corrupt = Wrapper(content);
    corrupt[40] ^= 0xFF;
    WriteFile(dir.File("zero.w"), Wrapper(content, 0, 300));
    WriteFile(dir.File("corrupt.w"), corrupt);
    WriteFile(dir.File("huge.w"), Wrapper(content, -1, 0x7FFFFFFF));
    WriteFile(dir.File("short.w"), Wrapper(content, 5000, 300));
    struct Case {
        const char* file;
        std::int32_t fromFile, toFile;
    } cases[] = {
        {"zero.w", -3, 0}, {"corrupt.w", -3, -3}, {"huge.w", -4, -4}, {"short.w", -3, -3}, {"missing.w", -3, 0},
    };
    const Bytes earlier = Pattern(700, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bytes out;
        EXPECT_EQ(InflateWrapperFile(dir.File(c.file), out), c.fromFile);
        // A failed inflate creates no output, and an output from an earlier run (the user's
        // own file) stays byte for byte as it was.
        const std::string target = dir.File(std::string(c.file) + "_000");
        EXPECT_EQ(InflateWrapperToFile(dir.File(c.file), target), c.toFile);
        EXPECT_FALSE(FileExists(target));
        ASSERT_TRUE(WriteFile(target, earlier));
        EXPECT_EQ(InflateWrapperToFile(dir.File(c.file), target), c.toFile);
        EXPECT_EQ(ReadFile(target), earlier);
        DeleteFileAt(target);
    }
    // An output that cannot be created, or a folder in its place: 0, and the folder stays.
    WriteFile(dir.File("good.w"), Wrapper(content));
    EXPECT_EQ(InflateWrapperToFile(dir.File("good.w"), dir.File("no/such/folder")), 0);
    ASSERT_TRUE(CreateFolder(dir.File("taken")));
    EXPECT_EQ(InflateWrapperToFile(dir.File("good.w"), dir.File("taken")), 0);
    EXPECT_TRUE(IsDirectory(dir.File("taken")));
    // Nothing is left behind beside the outputs.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 6);
}

TEST_F(WrapperFiles, InflateAtTellsAWrapperFromItsFirstBytes) {
    const Bytes content = Pattern(300, 3);
    Bytes file = Pattern(64, 9);
    const Bytes w = Wrapper(content);
    file.insert(file.end(), w.begin(), w.end());
    Bytes noStream = Wrapper(content);
    noStream[33] ^= 0x01;  // the zlib header's check bits no longer hold
    struct Case {
        const char* what;
        Bytes bytes;
        std::int64_t at;
        bool inflates;
    } cases[] = {
        {"inside a file", file, 64, true},
        {"one byte off", file, 65, false},
        {"no zlib header at 32", noStream, 0, false},
        {"no decompressed length", Wrapper(content, -1, 0), 0, false},
        {"too short for a header", Bytes(33, 0x78), 0, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile(dir.File("f"), c.bytes));
        Bytes out = {1};
        EXPECT_EQ(InflateWrapperAt(dir.File("f"), c.at, out), c.inflates) << c.what;
        EXPECT_EQ(out, c.inflates ? content : Bytes{1}) << c.what;
    }
    EXPECT_TRUE(IsZlibStreamHeader(0x78, 0xDA));
    EXPECT_TRUE(IsZlibStreamHeader(0x78, 0x9C));
    EXPECT_FALSE(IsZlibStreamHeader(0x78, 0xDB));
    EXPECT_FALSE(IsZlibStreamHeader(0x79, 0xDA));
}

TEST_F(WrapperFiles, InflateReplacesAnExistingOutputWhole) {
    // A longer file from an earlier run is replaced, not overwritten at its start.
    const Bytes content = Pattern(300, 3);
    WriteFile(dir.File("w"), Wrapper(content));
    WriteFile(dir.File("w_000"), Pattern(5000, 8));
    EXPECT_EQ(InflateWrapperToFile(dir.File("w"), dir.File("w_000")), 300);
    EXPECT_EQ(ReadFile(dir.File("w_000")), content);
}

TEST_F(WrapperFiles, FailedDeflateKeepsTheExistingOutput) {
    const Bytes original = Pattern(500, 9);
    const std::string output = dir.File("SOUND.SPF");
    ASSERT_TRUE(WriteFile(output, original));

    // An input too long for the wrapper's 32-bit length (sparse, so it costs no disk).
    const std::string big = dir.File("big.bin");
    ASSERT_TRUE(WriteFile(big, {}));
    std::filesystem::resize_file(big, 0x80000000ULL);
    EXPECT_LE(DeflateToWrapper(big, output, 0x10700), 0);
    EXPECT_EQ(DeflateToWrapper(dir.File("missing.bin"), output, 0x10700), 0);
    EXPECT_EQ(ReadFile(output), original);

    // A folder that does not exist cannot take the output.
    ASSERT_TRUE(WriteFile(dir.File("in.bin"), original));
    EXPECT_EQ(DeflateToWrapper(dir.File("in.bin"), dir.File("none/out"), 1), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);
}

TEST_F(WrapperFiles, DeflateReplacesItsOwnInput) {
    // The SPF tool compresses a working copy over the file it came from; compressing a file
    // over itself must work too.
    const Bytes content = Pattern(4000, 1);
    const std::string path = dir.File("self.bin");
    ASSERT_TRUE(WriteFile(path, content));
    ASSERT_GT(DeflateToWrapper(path, path, 0x10C00), 0);
    Bytes out;
    EXPECT_EQ(InflateWrapperFile(path, out), 4000);
    EXPECT_EQ(out, content);
}

}  // namespace
}  // namespace vantrel
