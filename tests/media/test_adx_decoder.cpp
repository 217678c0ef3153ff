// ADX decoding: frames checked against samples worked out by hand, the WAV image around them,
// and streams that are damaged or lie about their size.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/media/wav_stream_checks.h"
#include "media/adx_decoder.h"
#include "media/wav_image.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"

namespace vantrel {
namespace {

using testkit::AdxFrame;
using testkit::AdxStreamOptions;
using testkit::BuildAdxFromFrames;

// 32 nibbles: the given ones first, the rest 0.
std::array<int, 32> Nibbles(std::initializer_list<int> first) {
    std::array<int, 32> n{};
    std::size_t i = 0;
    for (const int v : first) n[i++] = v;
    return n;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::int16_t> Samples(const Bytes& image) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 44; i + 1 < image.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(image[i] | (image[i + 1] << 8)));
    return out;
}

class AdxDecodeTest : public ::testing::Test {
protected:
    testkit::TempDir dir;
    std::string Write(const Bytes& stream, const char* name = "s.adx") {
        const std::string path = dir.File(name);
        EXPECT_TRUE(testkit::WriteFile(path, stream));
        return path;
    }
};

struct FrameCase {
    const char* what;
    std::int16_t scale;
    std::array<int, 32> nibbles;
    std::vector<std::int16_t> first;  // the first decoded samples
    AdxHistory before{};              // the history the frame starts from
};

TEST(AdxFrame, DecodesHandComputedSamples) {
    const FrameCase cases[] = {
        // 7 * 16384 / 16384 = 7, then the prediction alone: floor(29336 * 7 / 16384) = 12,
        // floor((29336 * 12 - 13136 * 7) / 16384) = 15, then 17.
        {"positive nibble and its echo", 1, Nibbles({7}), {7, 12, 15, 17}},
        // Nibble 8 is -8 and F is -1; the echo of -1 floors to -2, not -1.
        {"nibble signs and floor", 1, Nibbles({8}), {-8, -15, -21}},
        {"nibble F", 1, Nibbles({15}), {-1, -2, -3}},
        {"scale multiplies", 100, Nibbles({3, 0xD}), {300, 237}},
        // 4 * 8192 = 32768 is one past the top; -5 * 8192 is below the bottom.
        {"clamped high", 8192, Nibbles({4}), {32767}},
        {"exact low", 8192, Nibbles({0xC}), {-32768}},
        {"clamped low", 8192, Nibbles({0xB}), {-32768}},
        {"zero scale keeps silence", 0, Nibbles({7, 7, 7}), {0, 0, 0}},
        // Either side of the largest scale whose sums cannot leave 32 bits.
        {"largest safe scale", 5766, Nibbles({15, 0, 7}), {-5766, -10325, 26497}},
        // The same clamps on the unchecked path: -8 * 5766 and its echo are below the bottom.
        {"safe scale clamped low", 5766, Nibbles({8}), {-32768, -32768}},
        {"safe scale clamped high", 5766, Nibbles({7}), {32767, 32767}},
        {"smallest checked scale", 5767, Nibbles({15, 0, 8}), {-5767, -10326, -32768}},
        // The unchecked path at its bound from the histories that push the sums furthest:
        // 16384 * 7 * 5766 + 29336 * 32767 + 13136 * 32768 and its mirror still fit.
        {"largest safe scale from the highest history", 5766, Nibbles({7}), {32767, 32399, 31740}, {32767, -32768}},
        {"largest safe scale from the lowest history", -5766, Nibbles({7}), {-32768, -32400, -31742}, {-32768, 32767}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes frame = AdxFrame(c.scale, c.nibbles);
        AdxHistory history = c.before;
        std::uint8_t out[64] = {};
        ASSERT_TRUE(DecodeAdxFrame(frame.data(), history, out, 2));
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(static_cast<std::int16_t>(out[2 * i] | (out[2 * i + 1] << 8)), c.first[i]) << "sample " << i;
    }
}

TEST(AdxFrame, SumOutside32BitsStopsTheFrame) {
    struct Case {
        const char* what;
        std::int16_t scale;
        std::array<int, 32> nibbles;
        AdxHistory before;
        std::vector<std::int16_t> stored;  // the samples stored before the stop
        std::int16_t h1;                   // the history after it
    } cases[] = {
        // 16384 * -8 * -16384 is 2^31: the first step already leaves the range, although
        // adding the prediction could have brought it back.
        {"scaled step", -16384, Nibbles({1, 8}), {}, {-16384}, -16384},
        // One step of the scale above the largest safe one, from the worst history:
        // 16384 * 8 * 5767 + 29336 * 32767 + 13136 * 32768 = 2147585384, past the top.
        {"just past the safe scale", -5767, Nibbles({8}), {32767, -32768}, {}, 32767},
        // Its mirror: -(16384 * 8 * 5767 + 29336 * 32768 + 13136 * 32767), past the bottom.
        {"just past the safe scale downwards", 5767, Nibbles({8}), {-32768, 32767}, {}, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes frame = AdxFrame(c.scale, c.nibbles);
        AdxHistory history = c.before;
        std::uint8_t out[64] = {};
        EXPECT_FALSE(DecodeAdxFrame(frame.data(), history, out, 2));
        for (std::size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_EQ(static_cast<std::int16_t>(out[2 * i] | (out[2 * i + 1] << 8)), c.stored[i]) << i;
        EXPECT_EQ(static_cast<std::int16_t>(out[2 * c.stored.size()] | (out[2 * c.stored.size() + 1] << 8)), 0);
        EXPECT_EQ(history.h1, c.h1);
    }
}

TEST_F(AdxDecodeTest, WritesTheWavHeader) {
    AdxStreamOptions o;
    o.channels = 2;
    o.sampleRate = 22050;
    const Bytes frames(2 * 18, 0);
    Bytes image;
    const std::string path = Write(BuildAdxFromFrames(o, 32, frames));
    ASSERT_EQ(DecodeAdxToWav(path, 0, image), 44 + 128);
    ASSERT_EQ(image.size(), 44u + 128u);
    const ByteView h(image);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
    EXPECT_EQ(ReadInt32LE(h, 4), 128 + 36);
    EXPECT_EQ(std::string(image.begin() + 8, image.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(ReadInt32LE(h, 16), 16);
    EXPECT_EQ(ReadInt16LE(h, 20), 1);
    EXPECT_EQ(ReadInt16LE(h, 22), 2);
    EXPECT_EQ(ReadInt32LE(h, 24), 22050);
    EXPECT_EQ(ReadInt32LE(h, 28), 88200);
    EXPECT_EQ(ReadInt16LE(h, 32), 4);
    EXPECT_EQ(ReadInt16LE(h, 34), 16);
    EXPECT_EQ(std::string(image.begin() + 36, image.begin() + 40), "data");
    EXPECT_EQ(ReadInt32LE(h, 40), 128);
}

TEST_F(AdxDecodeTest, CarriesHistoryAcrossFramesAndCutsTheLastFrame) {
    // Mono, 33 samples: the first frame ends on 7 after zeros; the second frame has scale 0,
    // so its one meaningful sample is the echo of the first frame's end: floor(29336*7/16384).
    std::array<int, 32> n{};
    n[31] = 7;
    const Bytes stream = BuildAdxFromFrames({}, 33, Concat({AdxFrame(1, n), AdxFrame(0, Nibbles({}))}));
    Bytes image;
    ASSERT_EQ(DecodeAdxToWav(Write(stream), 0, image), 44 + 66);
    const auto s = Samples(image);
    ASSERT_EQ(s.size(), 33u);
    EXPECT_EQ(s[31], 7);
    EXPECT_EQ(s[32], 12);
}

TEST_F(AdxDecodeTest, InterleavesStereoAndKeepsChannelsApart) {
    // 40 sample pairs: a silent pair of frames, then one frame per channel whose first nibbles
    // are given. Each channel's echo uses its own history: floor(29336*5/16384) = 8 and
    // floor(-3*29336/16384) = -6; with scale 8192 the sums pass 16 bits and are clamped.
    struct Case {
        std::int16_t scale;
        int left, right;
        std::array<std::int16_t, 4> pairs32and33;  // L, R, L, R
    } cases[] = {
        {1, 5, 0xD, {5, -3, 8, -6}},
        {8192, 4, 0xB, {32767, -32768, 32767, -32768}},
    };
    AdxStreamOptions o;
    o.channels = 2;
    const Bytes zero = AdxFrame(1, Nibbles({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const Bytes stream = BuildAdxFromFrames(
            o, 40, Concat({zero, zero, AdxFrame(c.scale, Nibbles({c.left})), AdxFrame(c.scale, Nibbles({c.right}))}));
        Bytes image;
        ASSERT_EQ(DecodeAdxToWav(Write(stream), 0, image), 44 + 160);
        const auto s = Samples(image);
        ASSERT_EQ(s.size(), 80u);
        EXPECT_EQ(s[62], 0);
        EXPECT_EQ(s[63], 0);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(s[64 + i], c.pairs32and33[i]) << i;
    }
}

TEST_F(AdxDecodeTest, EncodedTonesDecodeToWhatTheEncoderRebuilt) {
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        AdxStreamOptions o;
        o.channels = channels;
        o.signatureOffset = 0x120;  // a longer header, as some streams have
        o.endFrame = true;
        std::vector<std::int16_t> expected;
        const Bytes stream = testkit::EncodeAdx(testkit::TestTone(channels, 5000, 22050), o, &expected);
        // The stream sits after other data in a larger file, as a sub-file does.
        Bytes file(777, 0xEE);
        file.insert(file.end(), stream.begin(), stream.end());
        file.resize(file.size() + 100, 0x55);
        Bytes image;
        ASSERT_EQ(DecodeAdxToWav(Write(file), 777, image), static_cast<std::int32_t>(44 + 2 * expected.size()));
        EXPECT_EQ(Samples(image), expected);
    }
}

TEST_F(AdxDecodeTest, StreamedPiecesMakeTheSameImageInBoundedMemory) {
    // Long enough for several reads of frames; the odd length leaves a part of the last frame.
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::string path = Write(testkit::TestToneAdx(channels, 44100, 150001));
        Bytes image;
        const std::int32_t length = DecodeAdxToWav(path, 0, image);
        ASSERT_GT(length, 44);
        EXPECT_EQ(testkit::ExpectStreamedAsWhole(DecodeAdxToWavStream, path, image, length), 2);
    }
}

TEST_F(AdxDecodeTest, ZeroSamplesAndOtherChannelCounts) {
    Bytes image;
    EXPECT_EQ(DecodeAdxToWav(Write(BuildAdxFromFrames({}, 0, {})), 0, image), 44);
    EXPECT_EQ(ReadInt32LE(image, 40), 0);

    // Six channels: header for six, silent samples, success.
    AdxStreamOptions six;
    six.channels = 6;
    const Bytes loud = AdxFrame(1000, Nibbles({7, 7, 7, 7}));
    Bytes frames;
    for (int k = 0; k < 6; ++k) frames.insert(frames.end(), loud.begin(), loud.end());
    ASSERT_EQ(DecodeAdxToWav(Write(BuildAdxFromFrames(six, 32, frames)), 0, image), 44 + 32 * 12);
    EXPECT_EQ(ReadInt16LE(image, 22), 6);
    for (const std::int16_t v : Samples(image)) ASSERT_EQ(v, 0);
}

TEST_F(AdxDecodeTest, RefusedStreamsLeaveTheImageAlone) {
    const Bytes good = BuildAdxFromFrames({}, 32, AdxFrame(1, Nibbles({1})));
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    AdxStreamOptions none;
    none.channels = 0;
    struct Case {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"not 0x80 0x00", changed(1, 0x01)},
        {"signature damaged", changed(0x1E + 3, 'X')},
        {"signature offset before the stream", changed(3, 0x01)},
        {"signature offset past the file", changed(2, 0xFF)},
        {"no channels", BuildAdxFromFrames(none, 32, AdxFrame(1, Nibbles({1})))},
        {"negative sample count", changed(12, 0x80)},
        {"shorter than a header", Bytes{0x80, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image{1, 2, 3};
        EXPECT_EQ(DecodeAdxToWav(Write(c.stream), 0, image), 0);
        EXPECT_EQ(image, (Bytes{1, 2, 3}));
    }
    Bytes image{1, 2, 3};
    EXPECT_EQ(DecodeAdxToWav(dir.File("missing.adx"), 0, image), 0);
    EXPECT_EQ(DecodeAdxToWav(Write(good), -1, image), 0);
    EXPECT_EQ(DecodeAdxToWav(Write(good), 1 << 20, image), 0);
    EXPECT_EQ(image, (Bytes{1, 2, 3}));
}

TEST_F(AdxDecodeTest, OverflowStopsTheDecodeWithWhatCameBefore) {
    // The second frame's first sum leaves 32 bits: 0 is returned, the image holds the first
    // frame's samples and zeros after them.
    const Bytes stream = BuildAdxFromFrames({}, 64, Concat({AdxFrame(1, Nibbles({3})), AdxFrame(-32768, Nibbles({8}))}));
    Bytes image;
    EXPECT_EQ(DecodeAdxToWav(Write(stream), 0, image), 0);
    ASSERT_EQ(image.size(), 44u + 128u);
    const auto s = Samples(image);
    EXPECT_EQ(s[0], 3);
    for (std::size_t i = 32; i < s.size(); ++i) ASSERT_EQ(s[i], 0);
}

TEST_F(AdxDecodeTest, CountsBeyondTheFileAreCutToTheFramesPresent) {
    // Declared: 2^31 - 1 stereo samples (an image far past 32 bits); present: three frame pairs
    // and half of a fourth. The image covers the whole frames there are.
    AdxStreamOptions o;
    o.channels = 2;
    Bytes frames = Concat({AdxFrame(1, Nibbles({1})), AdxFrame(2, Nibbles({2}))});
    frames = Concat({frames, frames, frames, Bytes(20, 0)});
    for (const std::int32_t declared : {0x7FFFFFFF, 0x20000000, 1000}) {
        SCOPED_TRACE(declared);
        Bytes image;
        ASSERT_EQ(DecodeAdxToWav(Write(BuildAdxFromFrames(o, declared, frames)), 0, image), 44 + 96 * 4);
        EXPECT_EQ(ReadInt32LE(image, 40), 96 * 4);
        EXPECT_EQ(ReadInt32LE(image, 4), 96 * 4 + 36);
    }
}

}  // namespace
}  // namespace vantrel
