// The SPF import: the new content is decoded back and compared with the imported ADX, the
// SPF's own header data is kept, and every refused pair leaves its SPF byte for byte as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "media/adx_decoder.h"
#include "media/compressed_wrapper.h"
#include "media/wav_image.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "tools/spf_import.h"
#include "testkit/host_system.h"

namespace vantrel {
namespace {

using testkit::AdxStreamOptions;
using testkit::ReadFile;
using testkit::WriteFile;

constexpr std::int32_t kStreamAt = 0x40;

// An SPF as the game has them: a content header with recognisable bytes, filler up to the
// stream at 0x40, the stream, and something after it; wrapped with the sound tag.
Bytes MakeSpf(std::int32_t channels, std::int32_t rate, std::uint32_t tag = wrapper::kTagAdxSound) {
    AdxStreamOptions o;
    o.channels = channels;
    o.sampleRate = rate;
    o.endFrame = true;
    Bytes stream = testkit::EncodeAdx(testkit::TestTone(channels, 300, rate), o);
    stream[4] = 0x13;   // bytes the import keeps from the SPF's stream header
    stream[17] = 0x77;
    Bytes content(kStreamAt, 0xCC);
    for (int i = 0; i < 32; ++i) content[i] = static_cast<std::uint8_t>(0xA0 + i);
    WriteInt32LE(content, 12, static_cast<std::int32_t>(stream.size()));
    WriteInt32LE(content, 16, kStreamAt);
    content.insert(content.end(), stream.begin(), stream.end());
    content.insert(content.end(), 40, 0xEE);
    Bytes w;
    EXPECT_GT(DeflateBufferToWrapper(content, tag, w), 0);
    return w;
}

struct Adx {
    Bytes stream;
    std::vector<std::int16_t> samples;
};

Adx MakeAdx(std::int32_t channels, std::int32_t rate, std::int32_t samples, std::uint16_t signatureOffset = 0x120) {
    AdxStreamOptions o;
    o.channels = channels;
    o.sampleRate = rate;
    o.signatureOffset = signatureOffset;
    Adx a;
    a.stream = testkit::EncodeAdx(testkit::TestTone(channels, samples, rate), o, &a.samples);
    return a;
}

class SpfImport : public ::testing::Test {
protected:
    testkit::TempDir dir;
};

TEST_F(SpfImport, NewContentHoldsTheImportedStream) {
    struct Case {
        std::int32_t channels;
        std::int64_t audio;            // D
        std::uint16_t signatureOffset;  // the imported stream's
    } cases[] = {
        {1, 576, 0x120},
        {2, 1152, 0x120},
        {1, 576, 22},     // the signature right after the 20 header bytes
        {2, 1152, 0x11A}, // 0x40 + 0x118 + 6 + 1152 + 18 = 1520: no padding at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channel(s), signature offset " + std::to_string(c.signatureOffset));
        const std::int64_t sigPos = c.signatureOffset - 2;
        const std::string spfPath = dir.File("200A1000.spf");
        const Adx adx = MakeAdx(c.channels, 24000, 1000, c.signatureOffset);
        ASSERT_TRUE(WriteFile(spfPath, MakeSpf(c.channels, 24000)));
        ASSERT_TRUE(WriteFile(dir.File("200A1000.adx"), adx.stream));
        const Outcome imported = ImportAdxIntoSpf(dir.File("200A1000.adx"), spfPath);
        ASSERT_TRUE(imported) << imported.Reason();

        Bytes content;
        ASSERT_GT(InflateWrapperFile(spfPath, content), 0);
        EXPECT_EQ(ReadInt32LE(ReadFile(spfPath), 0), 0x10700);
        EXPECT_EQ(testkit::NamesIn(dir.Path()), (std::vector<std::string>{"200A1000.adx", "200A1000.spf"}))
            << "no working copy is left beside";
        // Header kept apart from the stream length: signature position + 6 + D + 18.
        const std::int64_t length = sigPos + 6 + c.audio + 18;
        EXPECT_EQ(ReadInt32LE(content, 12), length);
        // Zeros up to the next multiple of 16, none when the stream ends on one.
        EXPECT_EQ(static_cast<std::int64_t>(content.size()), (kStreamAt + length + 15) / 16 * 16);
        for (int i : {0, 11, 16, 20, 31}) EXPECT_EQ(content[i], i == 16 ? kStreamAt : 0xA0 + i) << i;
        for (int i = 32; i < kStreamAt; ++i) ASSERT_EQ(content[i], 0) << i;
        // The stream header: the ADX's fields, the SPF's other bytes, then the signature.
        const ByteView s = ByteView(content).subspan(kStreamAt);
        EXPECT_EQ(ReadUInt32BE(s, 0), 0x80000000u + c.signatureOffset);
        EXPECT_EQ(s[4], 0x13);
        EXPECT_EQ(s[17], 0x77);
        EXPECT_EQ(s[7], c.channels);
        EXPECT_EQ(ReadInt32BE(s, 12), 1000);
        EXPECT_EQ(std::memcmp(s.data() + sigPos, "(c)CRI", 6), 0);
        const std::uint8_t* end = s.data() + length - 18;
        EXPECT_EQ(end[0], 0x80);
        EXPECT_EQ(end[1], 0x01);
        EXPECT_EQ(end[3], 0x0E);
        for (std::int64_t i = kStreamAt + length; i < static_cast<std::int64_t>(content.size()); ++i)
            ASSERT_EQ(content[static_cast<std::size_t>(i)], 0);
        // Decoded back, the stream sounds exactly like the imported ADX.
        Bytes image;
        ASSERT_TRUE(WriteFile(dir.File("content.bin"), content));
        ASSERT_GT(DecodeAdxToWav(dir.File("content.bin"), kStreamAt, image), 0);
        DeleteFileAt(dir.File("content.bin"));
        ASSERT_EQ(image.size(), 44 + 2 * adx.samples.size());
        EXPECT_EQ(std::memcmp(image.data() + 44, MakeWavImage(static_cast<std::int16_t>(c.channels), 24000, adx.samples).data() + 44,
                              2 * adx.samples.size()), 0);
    }
}

TEST_F(SpfImport, RefusedPairsLeaveTheSpfUnchanged) {
    Adx shortAdx = MakeAdx(1, 24000, 1000);
    shortAdx.stream.resize(shortAdx.stream.size() - 10);
    Bytes noSignature = MakeAdx(1, 24000, 100).stream;
    noSignature[0x11E] = 'x';
    // Begins 0x80 0x01: read as one 32-bit value its signature position is 0x1011E, where the
    // signature does stand, but no 16-bit signature offset can say so.
    Bytes farSignature = MakeAdx(1, 24000, 100).stream;
    farSignature.insert(farSignature.begin() + 0x11E, 0x10000, 0);
    farSignature[1] = 0x01;
    struct Case {
        const char* what;
        Bytes spf, adx;
    } cases[] = {
        {"sample rate differs", MakeSpf(1, 24000), MakeAdx(1, 22050, 100).stream},
        {"channel count differs", MakeSpf(1, 24000), MakeAdx(2, 24000, 100).stream},
        {"frames missing from the ADX", MakeSpf(1, 24000), shortAdx.stream},
        {"no signature in the ADX", MakeSpf(1, 24000), noSignature},
        {"signature inside the 20 header bytes", MakeSpf(1, 24000), MakeAdx(1, 24000, 100, 0x12).stream},
        {"signature offset beyond 16 bits", MakeSpf(1, 24000), farSignature},
        {"SPF of another tag", MakeSpf(1, 24000, 0x10600), MakeAdx(1, 24000, 100).stream},
        {"SPF that does not inflate", Bytes{0x00, 0x07, 0x01, 0x00, 0x05}, MakeAdx(1, 24000, 100).stream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string spfPath = dir.File("A.SPF");
        ASSERT_TRUE(WriteFile(spfPath, c.spf));
        ASSERT_TRUE(WriteFile(dir.File("A.ADX"), c.adx));
        const Outcome imported = ImportAdxIntoSpf(dir.File("A.ADX"), spfPath);
        EXPECT_FALSE(imported);
        EXPECT_FALSE(imported.Reason().empty());
        EXPECT_EQ(ReadFile(spfPath), c.spf);
    }
}

TEST_F(SpfImport, TheUsersFilesBesideTheSpfAreNeitherWrittenNorRemoved) {
    // At NAME.SPF.TMP: the user's own file, a link to the ADX being imported, a link to any
    // other file of the user's. The working copy never takes that name, so each stays as it was.
    const Bytes spf = MakeSpf(2, 24000);
    const Adx adx = MakeAdx(2, 24000, 500);
    WriteFile(dir.File("other.bin"), Bytes(100, 7));
    const std::vector<std::string> before = {"A.ADX", "A.SPF", "A.SPF.TMP", "B.ADX", "B.SPF", "B.SPF.TMP",
                                             "C.ADX", "C.SPF", "C.SPF.TMP", "other.bin"};
    for (const char* pair : {"A", "B", "C"}) {
        WriteFile(dir.File(std::string(pair) + ".SPF"), spf);
        WriteFile(dir.File(std::string(pair) + ".ADX"), adx.stream);
    }
    WriteFile(dir.File("A.SPF.TMP"), Bytes(30, 9));
    if (!testkit::MakeSymlink(dir.File("B.ADX"), dir.File("B.SPF.TMP"))) GTEST_SKIP() << testkit::kNoSymlinks;
    ASSERT_TRUE(testkit::MakeSymlink(dir.File("other.bin"), dir.File("C.SPF.TMP")));
    EXPECT_EQ(ImportSpfFolder(dir.Path()), 3);
    EXPECT_EQ(testkit::NamesIn(dir.Path()), before);
    EXPECT_EQ(ReadFile(dir.File("A.SPF.TMP")), Bytes(30, 9));
    for (const char* link : {"B.SPF.TMP", "C.SPF.TMP"}) EXPECT_TRUE(testkit::IsSymlink(dir.File(link))) << link;
    EXPECT_EQ(ReadFile(dir.File("B.ADX")), adx.stream);
    EXPECT_EQ(ReadFile(dir.File("other.bin")), Bytes(100, 7));
    for (const char* pair : {"A", "B", "C"}) EXPECT_NE(ReadFile(dir.File(std::string(pair) + ".SPF")), spf) << pair << " imported";
}

TEST_F(SpfImport, FolderImportPairsNamesWithoutCase) {
    const Bytes spf = MakeSpf(2, 24000);
    WriteFile(dir.File("200a1000.spf"), spf);   // paired with an upper-case ADX
    WriteFile(dir.File("200A1000.ADX"), MakeAdx(2, 24000, 500).stream);
    WriteFile(dir.File("LONE.SPF"), spf);       // no partner
    WriteFile(dir.File("RATE.SPF"), spf);
    WriteFile(dir.File("rate.Adx"), MakeAdx(2, 11025, 500).stream);
    WriteFile(dir.File("X.SPF.ADX"), MakeAdx(2, 24000, 500).stream);
    std::vector<std::string> failed;
    EXPECT_EQ(ImportSpfFolder(dir.Path(), [&](const std::string& p, const std::string&) { failed.push_back(p); }), 1);
    EXPECT_EQ(failed, std::vector<std::string>{dir.File("RATE.SPF")});
    EXPECT_NE(ReadFile(dir.File("200a1000.spf")), spf);
    EXPECT_EQ(ReadFile(dir.File("LONE.SPF")), spf);
    EXPECT_EQ(ReadFile(dir.File("RATE.SPF")), spf);
    EXPECT_EQ(ImportSpfFolder(""), 0);

    // Stopping after the first file: only that one is looked at.
    std::vector<std::string> seen;
    EXPECT_EQ(ImportSpfFolder(dir.Path(), {}, [&](int i, int n, const std::string& name) {
        seen.push_back(std::to_string(i) + "/" + std::to_string(n) + " " + name);
        return i < 1;
    }), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"0/3 200a1000.spf", "1/3 LONE.SPF"}));
}

}  // namespace
}  // namespace vantrel
