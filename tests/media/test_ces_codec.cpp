/*
 * Checks the CES sound codec in both directions, first on single 16-byte blocks of 28 samples,
 * then on whole sounds converted to and from WAV. The block tests call DecodeCesBlock and
 * EncodeBlock directly with a state object that carries history from one call to the next, so the
 * order of calls is part of what they test. The file tests build CES and WAV bytes in memory,
 * alter chosen fields, write them to a temporary directory and run the conversion there. Encoding
 * works on an existing CES file whose head it keeps, so a template is written before the WAV is
 * encoded. A refused conversion must return 0 and leave the caller's image or file as it was.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "tests/media/wav_stream_checks.h"
#include "media/ces_codec.h"
#include "testkit/afs_builder.h"
#include "testkit/ces_builder.h"
#include "platform/binary_file.h"

namespace vantrel {
namespace {

using testkit::BuildCesSound;
using testkit::BuildPcmWav;
using testkit::CesBlock;
using testkit::CesSoundDesc;
using testkit::MakeCesBlock;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

// Values not given stay 0, so a test names the leading nibbles and the rest of the block carries
// no signal of its own. The list may hold at most 28 values, as the index is not checked.
std::array<std::uint8_t, 28> Nibbles(std::initializer_list<std::uint8_t> first) {
    std::array<std::uint8_t, 28> n{};
    std::size_t i = 0;
    for (const std::uint8_t v : first) n[i++] = v;
    return n;
}

// ---- Block decoding -------------------------------------------------------------------------

struct DecodeCase {
    const char* what;
    // The filter number is in the high four bits and the shift in the low four: 0x2C is filter 2
    // with shift 12.
    std::uint8_t filterShift;
    std::array<std::uint8_t, 28> nibbles;
    std::vector<std::int16_t> expected;  // the first samples of the block
};

TEST(CesBlockDecode, EveryFilterAndShiftGivesTheHandComputedSamples) {
    // At shift 12 a nibble keeps its own value: 7 becomes 28672, and 28672 >> 12 is 7. The f4 row
    // then runs on prediction alone: 1.90625 x 7 = 13.34375 gives 13, and 1.90625 x 13.34375 -
    // 0.9375 x 7 = 18.874 gives 19. In the high clamping row the second nibble is 0, so the
    // prediction by itself, 1.90625 x 28672 = 54656, passes the 16-bit limit.
    const DecodeCase cases[] = {
        // Filter 0: the nibble in the top four bits, shifted down; low nibble first.
        {"f0 s12 signs", 0x0C, Nibbles({7, 8, 0xF, 1}), {7, -8, -1, 1}},
        {"f0 s0", 0x00, Nibbles({1, 8, 7}), {4096, -32768, 28672}},
        {"f0 s4", 0x04, Nibbles({1, 0xF}), {256, -256}},
        {"f0 s3 floor", 0x03, Nibbles({8, 0xF}), {-4096, -512}},
        {"f0 s13 floors negatives", 0x0D, Nibbles({1, 0xF}), {0, -1}},
        // Filters 1 to 4 from an impulse of 7: s1 = G0 x 7, s2 = G0 x s1 + G1 x 7.
        {"f1", 0x1C, Nibbles({7}), {7, 7, 6}},     // 6.5625, 6.15234375
        {"f2", 0x2C, Nibbles({7}), {7, 13, 17}},   // 12.578125, 16.913818...
        {"f3", 0x3C, Nibbles({7}), {7, 11, 10}},   // 10.71875, 10.397460...
        {"f4", 0x4C, Nibbles({7}), {7, 13, 19}},   // 13.34375, 18.874023...
        // The history keeps the unrounded value: 0.9375^n falls below 0.5 at n = 11.
        {"f1 decays unrounded", 0x1C, Nibbles({1}), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
        // A half rounds up: 0.9375 x -8 = -7.5 gives -7, not -8.
        {"f1 half rounds up", 0x1C, Nibbles({8}), {-8, -7}},
        // Clamped to 16 bits: 28672 + 1.90625 x 28672 = 83328.
        {"f4 clamps high", 0x40, Nibbles({7}), {28672, 32767}},
        {"f4 clamps low", 0x40, Nibbles({8}), {-32768, -32768}},
        // A damaged filter number decodes without prediction instead of reading past the table.
        {"f5 as f0", 0x5C, Nibbles({7}), {7, 0, 0}},
        {"f15 as f0", 0xFC, Nibbles({8, 1}), {-8, 1, 0}},
    };
    for (const auto& c : cases) {
        const CesBlock block = MakeCesBlock(c.filterShift, 2, c.nibbles);
        // A new state for each row: history left by the row before would enter the predictions of
        // filters 1 to 4 and spoil the hand-computed values.
        CesDecodeState state;
        std::int16_t out[28];
        DecodeCesBlock(block.data(), state, out);
        // Compares as many samples as the row lists; the rest of the 28 are not looked at.
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.what << " sample " << i;
    }
}

// The impulse sits in the last of the 28 samples, so anything heard in the second block can have
// come only through the state.
TEST(CesBlockDecode, HistoryCarriesIntoTheNextBlock) {
    CesDecodeState state;
    std::int16_t out[28];
    const CesBlock impulse = MakeCesBlock(0x0C, 6, Nibbles({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
    DecodeCesBlock(impulse.data(), state, out);
    EXPECT_EQ(out[27], 7);
    // Filter 1 with nibbles of 0: the block adds nothing itself, and its output is the decaying
    // history.
    const CesBlock silent = MakeCesBlock(0x1C, 3, Nibbles({}));
    DecodeCesBlock(silent.data(), state, out);
    EXPECT_EQ(out[0], 7);  // 0.9375 x 7 = 6.5625
    // 0.9375 x 6.5625 = 6.152 gives 6. Had the state kept the rounded 7, this sample would be
    // 0.9375 x 7 = 6.5625 and come out as 7 again.
    EXPECT_EQ(out[1], 6);
}

// ---- Block encoding -------------------------------------------------------------------------

using Block28 = std::array<std::int16_t, 28>;

// Sample j is start + step x j, and a step of 0 makes a constant block. The result must fit 16
// bits; the steepest ramp used here ends at 1000 + 27 x 100 = 3700.
Block28 Ramp(int start, int step) {
    Block28 x{};
    for (int j = 0; j < 28; ++j) x[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(start + step * j);
    return x;
}

Block28 Alternate(std::int16_t even, std::int16_t odd) {
    Block28 x{};
    for (std::size_t j = 0; j < 28; ++j) x[j] = j % 2 == 0 ? even : odd;
    return x;
}

// A single non-zero sample at the start leaves the other 27 silent, so the packed nibble of the
// first sample can be checked by itself.
Block28 Impulse(std::int16_t v) {
    Block28 x{};
    x[0] = v;
    return x;
}

struct EncodeCase {
    const char* what;
    Block28 x;
    // s1 is the newer of the two: the ramp that starts at 1000 is given 900 and 800, so it
    // continues without a jump.
    double s1, s2;                    // search history before the block
    std::uint8_t byte0;               // filter x 16 + shift
    // An empty list checks the filter, the shift and the final history but no packed bytes.
    std::vector<std::uint8_t> bytes;  // bytes 2... expected
};

TEST(CesBlockEncode, PicksFilterAndShiftAndPacksAsComputedByHand) {
    // The largest positive value a nibble can decode to is 28672 >> shift. That is 896 at shift 5
    // and 1792 at shift 4, so a residual of 1000 needs shift 4. For the ramp, filter 2 leaves
    // 32.8125 at the first sample and 75 at the last; shift 9 reaches 56 and shift 8 reaches 112,
    // hence shift 8.
    const EncodeCase cases[] = {
        // Silence: filter 0 is perfect at once, the shift runs to 12.
        {"silence", Block28{}, 0, 0, 0x0C, {0, 0, 0}},
        // An impulse of 1000: filter 0 (largest residual 1000) beats the others; shift 4;
        // 1000 x 16 + 2048 = 18048 -> 16384, nibble 4.
        {"impulse", Impulse(1000), 0, 0, 0x04, {0x04, 0, 0}},
        // A ramp continued from the history: filter 2 leaves residuals of at most 75; shift 8.
        {"ramp", Ramp(1000, 100), 900, 800, 0x28, {}},
        // A constant 100 after a history of 100: filter 1 leaves 6.25 <= 7, so filters 2 to 4
        // are not tried although filter 2 would do better; shift 12.
        {"early stop", Ramp(100, 0), 100, 100, 0x1C, {}},
        // The same with 104: filter 1 leaves 6.5, which rounds to the even 6 and keeps shift
        // 12 (7 would give 11).
        {"shift search ties to even", Ramp(104, 0), 104, 104, 0x1C, {}},
        // Alternating full scale: no filter gets below 7696, so filter 0 with shift 1; the
        // packed values 61440 and -61440 are limited to 32767 and -32768 (nibbles 7 and 8).
        {"limits", Alternate(30000, -30000), 0, 0, 0x01, {0x87, 0x87, 0x87}},
    };
    for (const auto& c : cases) {
        CesEncodeState state;
        state.s1 = c.s1;
        state.s2 = c.s2;
        // Not initialised on purpose of the check below: the 0 expected in byte 1 has to be
        // written by EncodeBlock itself.
        std::uint8_t block[16];
        EncodeBlock(c.x.data(), state, block);
        EXPECT_EQ(block[0], c.byte0) << c.what;
        EXPECT_EQ(block[1], 0) << c.what << ": the flag is the caller's";
        // The low nibble is the earlier sample. The impulse gives 0x04, with 4 for sample 0 and 0
        // for sample 1; the limits row gives 0x87, with 7 for the positive sample and 8 for the
        // negative one.
        for (std::size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(block[2 + i], c.bytes[i]) << c.what << " byte " << 2 + i;
        // The search history ends on the last two samples whatever filter won.
        EXPECT_EQ(state.s1, c.x[27]) << c.what;
        EXPECT_EQ(state.s2, c.x[26]) << c.what;
    }
}

TEST(CesBlockEncode, ASequenceOfBlocksGivesTheReferenceBytes) {
    // Ten blocks through one state: a gliding tone (filters 2 and 4, shifts 5 to 8), alternating
    // full scale (limits), a constant (the shift after a loud block) and the tone again. The
    // expected bytes come from a separate, straightforward computation of the same steps; any
    // change in the search, the shift, the rounding or the error feedback shows here.
    const char* const expected[] = {
        "\x25\x00\x40\x10\x11\x11\x11\x11\x12\x11\x21\x11\x11\x21\x10\x11",
        "\x27\x00\x23\x31\x11\x00\xF0\xFE\xED\xCD\xCC\xBC\xAB\xBB\xBA\xAB",
        "\x27\x00\xBB\xBC\xCD\xDE\xEF\x10\x20\x22\x44\x55\x55\x67\x66\x57",
        "\x47\x00\x46\x56\x65\x55\x45\x34\x23\x11\xE1\xE0\xED\xCC\xCC\xCB",
        "\x47\x00\xBC\xDC\xDD\x0D\x0E\x01\x32\x32\x43\x44\x43\x42\x12\x02",
        "\x48\x00\xE1\xCD\xBC\xA9\x99\x9B\xCB\xFD\x1E\x23\x55\x76\x76\x76",
        "\x47\x00\x22\x11\xF0\xDF\xCE\xCD\xCC\xCE\xFE\x0F\x12\x43\x44\x45",
        "\x01\x00\x87\x87\x87\x87\x87\x87\x87\x87\x87\x87\x87\x87\x87\x87",
        "\x08\x00\x66\x66\x66\x66\x66\x66\x66\x66\x66\x66\x66\x66\x66\x66",
        "\x23\x00\x05\x10\x0F\xFF\xEF\xE0\xF0\xF0\x01\x21\x20\x11\x20\xF0",
    };
    // One state for the ten blocks. Each block starts from the history and packing error of the
    // one before, so a wrong block can also upset those that follow; look at the first failing
    // number.
    CesEncodeState state;
    for (int b = 0; b < 10; ++b) {
        Block28 x{};
        for (int j = 0; j < 28; ++j) {
            // The sample number runs on across blocks, also through blocks 7 and 8, which replace
            // the tone. Block 9 therefore starts at n = 252 and not at the beginning of the glide.
            const double n = 28.0 * b + j;
            // Adding 0.5 before the floor rounds to the nearest whole number, with halves going
            // up. The expected bytes depend on this exact rounding.
            const double tone = std::floor(9000.0 * std::sin(0.05 * n + 0.0004 * n * n) + 0.5);
            x[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(b == 7 ? (j % 2 == 0 ? 30000 : -30000)
                                                                       : b == 8 ? 100
                                                                                : tone);
        }
        std::uint8_t block[16];
        EncodeBlock(x.data(), state, block);
        // The ranges are given by length because the expected strings hold zero bytes: byte 1 is 0
        // in every row, and treating the row as a C string would stop there.
        EXPECT_EQ(Bytes(block, block + 16), Bytes(expected[b], expected[b] + 16)) << "block " << b;
    }
    // The history holds whole sample values, here the last two of block 9, so it is compared
    // exactly. The two values after it are fractions built up over ten blocks and get a small
    // tolerance.
    EXPECT_EQ(state.s1, 8038.0);
    EXPECT_EQ(state.s2, 6649.0);
    EXPECT_NEAR(state.t1, -126.18087607717683, 1e-9);
    EXPECT_NEAR(state.t2, 247.68793926415432, 1e-9);
}

TEST(CesBlockEncode, ClampsInputBeforeTheSearchAndKeepsTheErrorFeedback) {
    std::int16_t x[28];
    // Full scale lies above the encoder's input limit, so the history must end on the limited
    // value of 30719 and not on 32767. Samples within the limit, such as the 30000 used above,
    // come through unchanged.
    for (auto& v : x) v = 32767;
    CesEncodeState state;
    std::uint8_t block[16];
    EncodeBlock(x, state, block);
    EXPECT_EQ(state.s1, 30719.0);
    EXPECT_EQ(state.s2, 30719.0);

    // An impulse of 1000 at the block's end decodes as 1024: the error of 24 is what the next
    // block's packing starts from.
    Block28 impulse{};
    // Placed last so that its packing error is the newest one when the block ends. At the start of
    // the block it would have been followed by 27 more samples.
    impulse[27] = 1000;
    CesEncodeState fresh;
    EncodeBlock(impulse.data(), fresh, block);
    // The impulse packs as nibble 4 with shift 4: 16384 >> 4 = 1024. The error is the decoded
    // value less the input, 1024 - 1000 = 24, and the silent sample before it left 0.
    EXPECT_EQ(fresh.t1, 24.0);
    EXPECT_EQ(fresh.t2, 0.0);
    CesDecodeState decoder;
    std::int16_t out[28];
    // Decoding the same block shows that the error kept by the encoder is the one a listener gets.
    DecodeCesBlock(block, decoder, out);
    EXPECT_EQ(out[26], 0);
    EXPECT_EQ(out[27], 1024);
}

// ---- Decoding a CES sound into a WAV image ---------------------------------------------------

struct CesFile {
    TempDir dir;
    // Must stay below dir: members are initialised in the order they are declared, and this
    // initialiser uses dir.
    std::string path = dir.File("S.CES");
};

TEST(CesDecode, BuildsAStereoImageWithBothRegionsInterleaved) {
    CesSoundDesc content;
    content.dataOffset = 1024;
    // Taken as a signed 16-bit number, 44100 would read as -21436.
    content.rate = 44100;  // above 32767: the field is read without sign
    content.left = {MakeCesBlock(0x0C, 6, Nibbles({1, 2})), MakeCesBlock(0x0C, 3, Nibbles({3}))};
    content.right = {MakeCesBlock(0x0C, 6, Nibbles({0xF, 0xE})), MakeCesBlock(0x0C, 3, Nibbles({0xD}))};
    const Bytes ces = BuildCesSound(content);
    CesFile f;
    // The filler before the sound makes sure that offsets in the head are counted from the start
    // of the sound and not from the start of the file.
    Bytes file(100, 0xAA);  // the sound sits at offset 100 of a larger file
    file.insert(file.end(), ces.begin(), ces.end());
    ASSERT_TRUE(WriteFile(f.path, file));

    Bytes image;
    // A pair of blocks, one from each region, gives 28 samples x 2 channels x 2 bytes = 112 bytes.
    // Two pairs follow the 44-byte WAV header.
    ASSERT_EQ(DecodeCesToWav(f.path, 100, image), 44 + 2 * 112);
    ASSERT_EQ(image.size(), 44u + 224u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
    // The RIFF length leaves out its own first 8 bytes: 44 - 8 = 36, plus the 224 bytes of
    // samples.
    EXPECT_EQ(ReadInt32LE(image, 4), 224 + 36);
    EXPECT_EQ(ReadInt16LE(image, 20), 1);
    EXPECT_EQ(ReadInt16LE(image, 22), 2);
    EXPECT_EQ(ReadInt32LE(image, 24), 44100);
    EXPECT_EQ(ReadInt32LE(image, 28), 4 * 44100);
    EXPECT_EQ(ReadInt16LE(image, 32), 4);
    EXPECT_EQ(ReadInt16LE(image, 34), 16);
    EXPECT_EQ(ReadInt32LE(image, 40), 224);
    const auto left = testkit::WavChannel(image, 2, 0);
    const auto right = testkit::WavChannel(image, 2, 1);
    ASSERT_EQ(left.size(), 56u);
    EXPECT_EQ((std::vector<std::int16_t>(left.begin(), left.begin() + 2)), (std::vector<std::int16_t>{1, 2}));
    // Index 28 is the first sample of the second block. Both blocks use filter 0, so the 3 comes
    // through without any trace of the first block.
    EXPECT_EQ(left[28], 3);
    EXPECT_EQ((std::vector<std::int16_t>(right.begin(), right.begin() + 2)), (std::vector<std::int16_t>{-1, -2}));
    EXPECT_EQ(right[28], -3);
}

TEST(CesDecode, StreamedPiecesMakeTheSameImageInBoundedMemory) {
    // Several chunks of blocks per region, the regions read side by side.
    std::vector<std::int16_t> left(130000), right(130000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // The two sides differ in pitch and loudness, so reading the regions out of step or in the
        // wrong order changes the image.
        left[i] = static_cast<std::int16_t>(9000 * std::sin(0.01 * static_cast<double>(i)));
        right[i] = static_cast<std::int16_t>(7000 * std::sin(0.023 * static_cast<double>(i)));
    }
    CesFile f;
    ASSERT_TRUE(WriteFile(f.path, testkit::EncodeCesSound(left, right)));
    Bytes image;
    const std::int32_t length = DecodeCesToWav(f.path, 0, image);
    // 130000 is not a multiple of 28. The sound needs 4643 blocks, which decode to 130004 frames,
    // so the image has to be larger than the input samples plus the header.
    ASSERT_GT(length, 44 + 4 * 130000);
    // The image decoded in one go is the reference that the streamed pieces are compared with.
    testkit::ExpectStreamedAsWhole(DecodeCesToWavStream, f.path, image, length);
}

TEST(CesDecode, PartialBlockAtTheEndOfARegionIsLeftOut) {
    CesSoundDesc content;
    content.left = {MakeCesBlock(0x0C, 6, Nibbles({5}))};
    content.right = content.left;
    Bytes ces = BuildCesSound(content);
    // The field at 288 counts both regions with their 16-byte lead blocks, so 32 of it are lead
    // and the remaining 48 are shared by the two channels.
    WriteInt32LE(ces, 288, 32 + 48);  // L / 2 = 24: one whole block and 8 bytes
    // Half of the new length of 80, which is where the encoder puts the second region as well.
    WriteInt32LE(ces, 368, 40);
    CesFile f;
    ASSERT_TRUE(WriteFile(f.path, ces));
    Bytes image;
    ASSERT_EQ(DecodeCesToWav(f.path, 0, image), 44 + 112);
    EXPECT_EQ(ReadInt32LE(image, 40), 112);
    EXPECT_EQ(testkit::WavChannel(image, 2, 0)[0], 5);
}

// Each row damages one thing in a sound that is otherwise good, by overwriting a field, cutting
// the file or passing a bad offset. The decoder has to refuse before it writes to the image.
TEST(CesDecode, HeadsThatDoNotFitTheFileAreRefusedWithoutTouchingTheImage) {
    CesSoundDesc content;
    content.left = {MakeCesBlock(0x0C, 6, Nibbles({1})), MakeCesBlock(0x0C, 3, Nibbles({1}))};
    content.right = content.left;
    const Bytes good = BuildCesSound(content);  // P 704, B 96, length 2048
    struct Case {
        const char* what;
        std::int64_t field;  // -1: no change
        std::int32_t value;
        std::size_t cut;  // 0: keep the whole file
        std::int64_t offset;
    };
    // A length of 32 covers just the two lead blocks, and 32 + 16 leaves 8 bytes for each region,
    // half a block. 0x7FFFFFF0 plus the data offset of 704 no longer fits 32 bits, so the bounds
    // need wider arithmetic. The cut at 704 + 48 + 20 falls after the lead of region 1 and 4 bytes
    // into its first block.
    const Case cases[] = {
        {"no blocks (B 32)", 288, 32, 0, 0},
        {"less than one block", 288, 32 + 16, 0, 0},
        {"negative B", 288, -64, 0, 0},
        {"B past the end", 288, 0x7FFFFFF0, 0, 0},
        {"region 1 past the end", 368, 4000, 0, 0},
        {"region 0 before the sound", 360, -2000, 0, 0},
        {"negative P", 652, -704, 0, 0},
        {"P past the end", 652, 0x7FFFFF00, 0, 0},
        {"file ends inside region 1", -1, 0, 704 + 48 + 20, 0},
        {"file shorter than the head", -1, 0, 600, 0},
        {"offset past the end", -1, 0, 0, 4096},
        {"negative offset", -1, 0, 0, -1},
    };
    for (const auto& c : cases) {
        Bytes ces = good;
        if (c.field >= 0) WriteInt32LE(ces, c.field, c.value);
        if (c.cut > 0) ces.resize(c.cut);
        CesFile f;
        ASSERT_TRUE(WriteFile(f.path, ces));
        // Known contents, so that clearing or resizing the image on a refusal would show.
        Bytes image = {1, 2, 3};
        EXPECT_EQ(DecodeCesToWav(f.path, c.offset, image), 0) << c.what;
        EXPECT_EQ(image, (Bytes{1, 2, 3})) << c.what;
    }
    Bytes image;
    EXPECT_EQ(DecodeCesToWav("/nonexistent/S.CES", 0, image), 0);
}

TEST(CesDecode, DamagedSoundsDecodeWithinTheirFileOrNotAtAll) {
    // 28 x 30 samples fill 30 blocks exactly, with no padding in the last one.
    const auto left = testkit::SpeechLikeSignal(28 * 30, 24000, 1), right = testkit::MusicLikeSignal(28 * 30, 24000);
    const Bytes good = testkit::EncodeCesSound(left, right);
    // The seed is fixed so that the round number printed with a failure can be tried again.
    std::mt19937 rng(7);
    const std::int64_t fields[] = {288, 360, 368, 652};
    for (int round = 0; round < 300; ++round) {
        Bytes ces = good;
        switch (rng() % 3) {
            case 0:  // a length or offset field replaced by anything
                WriteInt32LE(ces, fields[rng() % 4], static_cast<std::int32_t>(rng()));
                break;
            case 1:  // block bytes replaced, filters above 4 and shifts above 12 included
                // Starts at 704, past the head, so the fields stay valid and the damage reaches
                // the block decoder.
                for (int i = 0; i < 40; ++i) ces[704 + rng() % (ces.size() - 704)] = static_cast<std::uint8_t>(rng());
                break;
            default:  // the file cut short
                // The remainder is below the full size, so the file really gets shorter; a length
                // of 0 is possible too.
                ces.resize(rng() % ces.size());
        }
        TempDir dir;
        ASSERT_TRUE(WriteFile(dir.File("S.CES"), ces));
        Bytes image;
        const std::int32_t length = DecodeCesToWav(dir.File("S.CES"), 0, image);
        // A refusal is a valid outcome for a damaged sound. When the decoder does accept it, the
        // returned length, the image size and the WAV data field must agree.
        if (length == 0) continue;
        ASSERT_EQ(image.size(), static_cast<std::size_t>(length)) << round;
        const std::int64_t dataSize = ReadInt32LE(image, 40);
        ASSERT_EQ(dataSize + 44, length) << round;
        // Both regions lie inside the file: at most 7 output bytes per region byte.
        EXPECT_LE(dataSize, 7 * static_cast<std::int64_t>(ces.size()) / 2) << round;
    }
}

// ---- Encoding a WAV file into a CES sound ----------------------------------------------------

struct EncodeLayoutCase {
    const char* what;
    int channels;
    // Samples per channel. The block count is this divided by 28 and rounded up: 56 gives 2, 57
    // gives 3.
    std::size_t frames;
    std::int32_t dataOffset;
    std::int32_t blocks;       // K
    // The value expected in the field at 648. In these rows a length of 64 or 128 is stored
    // unchanged, while 96 becomes 192.
    std::int32_t aligned648;
    // Data offset plus length, rounded up to a multiple of 2048: 1952 + 96 = 2048 fits exactly,
    // and one byte more takes 4096.
    std::int32_t fileLength;
};

TEST(CesEncode, HeadFieldsRegionsFlagsAndPaddingFollowTheSampleCount) {
    const EncodeLayoutCase cases[] = {
        {"mono 56 samples", 1, 56, 704, 2, 192, 2048},
        {"mono 57 samples", 1, 57, 704, 3, 128, 2048},
        {"stereo 28 pairs", 2, 28, 704, 1, 64, 2048},
        {"stereo 29 pairs", 2, 29, 704, 2, 96 + 32 + 64, 2048},
        {"P + B = 2048", 1, 56, 1952, 2, 192, 2048},
        {"P + B = 2049", 1, 56, 1953, 2, 192, 4096},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string wavPath = dir.File("S.WAV"), cesPath = dir.File("S.CES");
        std::vector<std::int16_t> samples(c.frames * static_cast<std::size_t>(c.channels));
        // The subtraction is unsigned and wraps while i % 7 is below 3; narrowing to 16 bits
        // brings the negative value back. The samples run from -2700 to 2700.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 7) * 900 - 2700);
        // The WAV rate differs from the template's 22050 so that copying it into the head would be
        // noticed.
        ASSERT_TRUE(WriteFile(wavPath, BuildPcmWav(c.channels, 11025, samples)));
        CesSoundDesc content;
        content.dataOffset = c.dataOffset;
        content.rate = 22050;
        // Five blocks are more than any row encodes, so bytes of the old sound left behind the new
        // one would break the checks for zeros below.
        content.left.assign(5, MakeCesBlock(0x3A, 2, Nibbles({9, 9, 9})));  // old sound, longer
        content.right = content.left;
        const Bytes templ = BuildCesSound(content);
        ASSERT_TRUE(WriteFile(cesPath, templ));

        ASSERT_EQ(EncodeWavToCes(wavPath, cesPath), c.fileLength) << c.what;
        const Bytes out = ReadFile(cesPath);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(c.fileLength)) << c.what;
        // Each of the two regions has a 16-byte lead block and 16 bytes per sound block: three
        // blocks give 2 x (16 + 48) = 128.
        const std::int32_t b = 32 * c.blocks + 32;
        const std::int32_t p = c.dataOffset;
        EXPECT_EQ(ReadInt32LE(out, 16), c.fileLength) << c.what;
        EXPECT_EQ(ReadInt32LE(out, 288), b) << c.what;
        EXPECT_EQ(ReadInt32LE(out, 360), 0) << c.what;
        EXPECT_EQ(ReadInt16LE(out, 364), 22050) << c.what << ": the template's rate stays";
        EXPECT_EQ(ReadInt32LE(out, 368), b / 2) << c.what;
        EXPECT_EQ(ReadInt32LE(out, 644), b) << c.what;
        EXPECT_EQ(ReadInt32LE(out, 648), c.aligned648) << c.what;
        EXPECT_EQ(ReadInt32LE(out, 652), p) << c.what;
        // Every other byte of the head comes from the template.
        for (std::int64_t i = 0; i < 704; ++i) {
            // The last range covers three neighbouring 4-byte fields, at 644, 648 and 652. Add a
            // range here when the encoder starts to write another head field, or the comparison
            // with the template fails.
            const bool written = (i >= 16 && i < 20) || (i >= 288 && i < 292) || (i >= 360 && i < 364) ||
                                 (i >= 368 && i < 372) || (i >= 644 && i < 656);
            if (!written) {
                ASSERT_EQ(out[static_cast<std::size_t>(i)], templ[static_cast<std::size_t>(i)]) << c.what << " @" << i;
            }
        }
        // Zeros between the head and P, the lead blocks, zeros after the sound data.
        auto zeros = [&](std::int64_t from, std::int64_t to) {
            // An empty range counts as zeros, which is the case between the head and the data when
            // the data offset is 704.
            for (std::int64_t i = from; i < to; ++i)
                if (out[static_cast<std::size_t>(i)] != 0) return false;
            return true;
        };
        EXPECT_TRUE(zeros(704, p)) << c.what;
        EXPECT_TRUE(zeros(p, p + 16)) << c.what;
        EXPECT_TRUE(zeros(p + b / 2, p + b / 2 + 16)) << c.what;
        EXPECT_TRUE(zeros(p + b, c.fileLength)) << c.what;
        // Flags: 6 on the first block, 3 on the last, 2 between; a single block ends as 6.
        for (const std::int32_t region : {p, p + b / 2}) {
            for (std::int32_t k = 0; k < c.blocks; ++k) {
                const std::uint8_t expected = k == 0 ? 6 : k + 1 == c.blocks ? 3 : 2;
                // Skips the lead block and takes byte 1 of block k: for a region at 704, block 1
                // has its flag at 704 + 16 + 16 + 1 = 737.
                EXPECT_EQ(out[static_cast<std::size_t>(region + 16 + 16 * k + 1)], expected)
                    << c.what << " region @" << region << " block " << k;
            }
        }
        if (c.channels == 1) {
            EXPECT_TRUE(std::equal(out.begin() + p, out.begin() + p + b / 2, out.begin() + p + b / 2))
                << c.what << ": a mono sound has the same blocks in both regions";
        }
    }
}

TEST(CesEncode, StereoChannelsGoToTheirOwnRegion) {
    TempDir dir;
    const std::string wavPath = dir.File("S.WAV"), cesPath = dir.File("S.CES");
    // Four full blocks, so the decoded channel is as long as the input and no padding enters the
    // comparison.
    const auto speech = testkit::SpeechLikeSignal(28 * 4, 24000);
    const std::vector<std::int16_t> silence(speech.size(), 0);
    ASSERT_TRUE(WriteFile(wavPath, BuildPcmWav(2, 24000, testkit::Interleave(speech, silence))));
    ASSERT_TRUE(WriteFile(cesPath, BuildCesSound({})));
    ASSERT_GT(EncodeWavToCes(wavPath, cesPath), 0);
    Bytes image;
    ASSERT_GT(DecodeCesToWav(cesPath, 0, image), 0);
    EXPECT_GT(testkit::SignalToNoiseDb(speech, testkit::WavChannel(image, 2, 0)), 20.0);
    // Silence encodes without error, so a single sample other than 0 means that speech leaked into
    // the right region.
    for (const std::int16_t s : testkit::WavChannel(image, 2, 1)) ASSERT_EQ(s, 0);
}

TEST(CesEncode, TailOfTheLastBlockIsSilenceNotWhatFollowsTheData) {
    // 30 samples of a steady tone: the second block holds 2 samples and 26 of padding. Loud
    // bytes after the data chunk must not change the encoded sound.
    const std::vector<std::int16_t> tone(30, 4000);
    Bytes encoded[2];
    for (int withTrailer = 0; withTrailer < 2; ++withTrailer) {
        TempDir dir;
        const std::string wavPath = dir.File("S.WAV"), cesPath = dir.File("S.CES");
        // The first pass has nothing after the samples, the second 200 loud bytes. Reading on to
        // fill the second block would make the two encodings differ.
        const Bytes trailer = withTrailer ? Bytes(200, 0x7F) : Bytes{};
        ASSERT_TRUE(WriteFile(wavPath, BuildPcmWav(1, 24000, tone, 16, 1, 16, trailer)));
        ASSERT_TRUE(WriteFile(cesPath, BuildCesSound({})));
        ASSERT_EQ(EncodeWavToCes(wavPath, cesPath), 2048);
        encoded[withTrailer] = ReadFile(cesPath);
    }
    EXPECT_EQ(encoded[0], encoded[1]);
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.File("S.CES"), encoded[0]));
    Bytes image;
    ASSERT_EQ(DecodeCesToWav(dir.File("S.CES"), 0, image), 44 + 2 * 112);
    const auto left = testkit::WavChannel(image, 2, 0);
    // Samples 28 and 29 belong to the second block, so the range also covers the step from a full
    // block to a padded one.
    for (std::size_t i = 2; i < 30; ++i) EXPECT_NEAR(left[i], 4000, 400) << i;
}

TEST(CesEncode, RoundTripKeepsSpeechAndMusic) {
    constexpr std::int32_t kRate = 24000;
    // Two seconds per channel. 48000 samples take 1715 blocks, which decode to 48020, so the
    // channels handed to SignalToNoiseDb are longer than the originals.
    const std::size_t frames = 2 * kRate;
    struct Case {
        const char* what;
        std::vector<std::int16_t> left, right;
        double minimumDb;
    };
    const Case cases[] = {
        {"speech", testkit::SpeechLikeSignal(frames, kRate, 1), testkit::SpeechLikeSignal(frames, kRate, 2), 28.0},
        {"music", testkit::MusicLikeSignal(frames, kRate), testkit::MusicLikeSignal(frames, kRate), 40.0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string wavPath = dir.File("S.WAV"), cesPath = dir.File("S.CES");
        ASSERT_TRUE(WriteFile(wavPath, BuildPcmWav(2, kRate, testkit::Interleave(c.left, c.right))));
        ASSERT_TRUE(WriteFile(cesPath, BuildCesSound({})));
        ASSERT_GT(EncodeWavToCes(wavPath, cesPath), 0) << c.what;
        Bytes image;
        ASSERT_GT(DecodeCesToWav(cesPath, 0, image), 0) << c.what;
        const double left = testkit::SignalToNoiseDb(c.left, testkit::WavChannel(image, 2, 0));
        const double right = testkit::SignalToNoiseDb(c.right, testkit::WavChannel(image, 2, 1));
        // Printed on success too, to show how far each result lies above its limit.
        std::printf("%s: SNR left %.1f dB, right %.1f dB\n", c.what, left, right);
        EXPECT_GT(left, c.minimumDb) << c.what;
        EXPECT_GT(right, c.minimumDb) << c.what;
    }
}

TEST(CesEncode, BadInputFailsAndLeavesTheCesFileAsItWas) {
    const std::vector<std::int16_t> samples(100, 1000);
    CesSoundDesc content;
    content.left = {MakeCesBlock(0x1C, 6, Nibbles({1}))};
    content.right = content.left;
    const Bytes goodCes = BuildCesSound(content);
    const Bytes goodWav = BuildPcmWav(1, 24000, samples);
    // Takes the bytes by value, so the good WAV and CES images stay intact for the other rows.
    auto withField = [](Bytes b, std::int64_t at, std::int32_t v) {
        WriteInt32LE(b, at, v);
        return b;
    };
    struct Case {
        const char* what;
        Bytes wav;
        Bytes ces;
        bool wavMissing = false;
    };
    // 0x46464952 is "RIFF" read as a little-endian number; adding 1 turns the first letter into S.
    // The single stereo sample is 2 bytes of a 4-byte frame, which leaves no whole frame to
    // encode. The last three rows damage the template instead: one cuts it to 700 bytes, below the
    // 704 of the head, and two move the data offset out of range.
    const Case cases[] = {
        {"no WAV file", {}, goodCes, true},
        {"not RIFF", withField(goodWav, 0, 0x46464952 + 1), goodCes},
        {"float samples", BuildPcmWav(1, 24000, samples, 16, 3), goodCes},
        {"8-bit samples", BuildPcmWav(1, 24000, samples, 16, 1, 8), goodCes},
        {"three channels", BuildPcmWav(3, 24000, samples), goodCes},
        {"no samples", BuildPcmWav(2, 24000, {}), goodCes},
        {"one sample of a stereo pair", BuildPcmWav(2, 24000, {5}), goodCes},
        {"CES shorter than its head", goodWav, Bytes(goodCes.begin(), goodCes.begin() + 700)},
        {"P inside the head", goodWav, withField(goodCes, 652, 600)},
        {"P past the template", goodWav, withField(goodCes, 652, 0x7FFFFFF0)},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string wavPath = dir.File("S.WAV"), cesPath = dir.File("S.CES");
        if (!c.wavMissing) {
            ASSERT_TRUE(WriteFile(wavPath, c.wav));
        }
        ASSERT_TRUE(WriteFile(cesPath, c.ces));
        // The outcome argument is optional, as the shorter calls show. On failure it must test as
        // false and carry a reason.
        Outcome encoded;
        EXPECT_EQ(EncodeWavToCes(wavPath, cesPath, &encoded), 0) << c.what;
        EXPECT_FALSE(encoded) << c.what;
        EXPECT_FALSE(encoded.Reason().empty()) << c.what;
        // Compared byte for byte: a failed encoding may not even touch the head fields.
        EXPECT_EQ(ReadFile(cesPath), c.ces) << c.what;
        EXPECT_EQ(testkit::NamesIn(dir.Path()), c.wavMissing ? std::vector<std::string>{"S.CES"}
                                                    : (std::vector<std::string>{"S.CES", "S.WAV"}))
            << c.what << ": nothing is left beside the CES file";
    }
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.File("S.WAV"), goodWav));
    // Without a template there is no head to keep, so the call fails, and it must not create the
    // file either.
    EXPECT_EQ(EncodeWavToCes(dir.File("S.WAV"), dir.File("MISSING.CES")), 0);
    EXPECT_FALSE(FileExists(dir.File("MISSING.CES")));
}

TEST(CesEncode, ChunksBeforeTheDataAreSteppedOver) {
    // A LIST chunk between the format block and the data encodes as the plain file does: its
    // bytes are never taken for samples.
    const std::vector<std::int16_t> samples = testkit::SpeechLikeSignal(300, 24000);
    Bytes listFirst = BuildPcmWav(1, 24000, samples);
    // A complete chunk of 12 bytes: the name, a length of 4 and 4 bytes of content.
    const Bytes list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    // 36 is where the data chunk begins, after 12 bytes of RIFF header and 24 of format chunk.
    listFirst.insert(listFirst.begin() + 36, list.begin(), list.end());
    CesSoundDesc content;
    content.left = {MakeCesBlock(0x1C, 6, Nibbles({1}))};
    content.right = content.left;
    std::vector<Bytes> encoded;
    for (const Bytes& wav : {BuildPcmWav(1, 24000, samples), listFirst}) {
        // A separate directory and a new template for each pass, so the encoded files can differ
        // only through the WAV.
        TempDir dir;
        ASSERT_TRUE(WriteFile(dir.File("S.WAV"), wav));
        ASSERT_TRUE(WriteFile(dir.File("S.CES"), BuildCesSound(content)));
        ASSERT_GT(EncodeWavToCes(dir.File("S.WAV"), dir.File("S.CES")), 0);
        encoded.push_back(ReadFile(dir.File("S.CES")));
    }
    EXPECT_EQ(encoded[0], encoded[1]);
}

TEST(CesEncode, AFileBesideTheCesFileIsNotTakenForTheWorkingFile) {
    // The user's own "S.CES.part" must survive an encoding, the failed one included.
    for (const bool good : {true, false}) {
        TempDir dir;
        const std::string wavPath = dir.File("S.WAV"), cesPath = dir.File("S.CES");
        // The 8-bit variant is refused by the encoder, which gives the failing pass; 56 samples
        // make two blocks in the good one.
        ASSERT_TRUE(WriteFile(wavPath, BuildPcmWav(1, 24000, std::vector<std::int16_t>(56, 2000), 16, 1, good ? 16 : 8)));
        ASSERT_TRUE(WriteFile(cesPath, BuildCesSound({})));
        ASSERT_TRUE(WriteFile(cesPath + ".part", testkit::Pattern(77)));
        EXPECT_EQ(EncodeWavToCes(wavPath, cesPath), good ? 2048 : 0);
        EXPECT_EQ(ReadFile(cesPath + ".part"), testkit::Pattern(77)) << good;
        // The exact list of names also shows that the encoder's own working file is gone after
        // both outcomes.
        EXPECT_EQ(testkit::NamesIn(dir.Path()), (std::vector<std::string>{"S.CES", "S.CES.part", "S.WAV"})) << good;
    }
}

TEST(CesEncode, DataDeclaredPastTheEndOfTheFileUsesTheSamplesThatAreThere) {
    TempDir dir;
    const std::string wavPath = dir.File("S.WAV"), cesPath = dir.File("S.CES");
    Bytes wav = BuildPcmWav(1, 24000, std::vector<std::int16_t>(56, 2000));
    // As a signed number this length would be -16. The encoder has to limit it to the 112 bytes of
    // samples the file really holds.
    WriteUInt32LE(wav, 40, 0xFFFFFFF0u);  // as a recorder that never finished its header writes
    ASSERT_TRUE(WriteFile(wavPath, wav));
    ASSERT_TRUE(WriteFile(cesPath, BuildCesSound({})));
    EXPECT_EQ(EncodeWavToCes(wavPath, cesPath), 2048);
    // 32 x 2 + 32 = 96: the 56 samples present give two blocks, the same as with a correct header.
    EXPECT_EQ(ReadInt32LE(ReadFile(cesPath), 288), 96);
}

}  // namespace
}  // namespace vantrel
