// The converter's ADX to WAV decoder: the file it writes, its half gain with floor and
// wrap-around, the labels, the refusals that leave no file, and sources cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "converter/u_adx2wav_alg.h"
#include "tests/converter/adx_fixtures.h"

using namespace mirelant;
using namespace mirelant::test;

namespace {

// Keeps the callbacks in the order they arrive, so comparing a whole vector checks both the text
// and how many times the converter called.
struct RecordingReport final : ConversionReport {
    std::vector<std::vector<std::string>> labels;
    std::vector<std::string> messages;
    void SetLabels(const std::string& canal, const std::string& freq, const std::string& byte) override {
        labels.push_back({canal, freq, byte});
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

RecordingReport Convert(const std::string& source, const std::string& dest) {
    RecordingReport report;
    ConvertAdxToWavFile(source, dest, report);
    return report;
}

}  // namespace

TEST(ConverterDecoder, WritesTheDeclaredSamplesOfEachChannel) {
    struct Case {
        const char* name;
        int channels;
        std::uint32_t samples;
        int frameGroups;
    } cases[] = {
        {"mono, frames of 32, 32 and 6", 1, 70, 3},
        {"stereo, one sample pair", 2, 1, 1},
        {"stereo, 32 pairs and 8", 2, 40, 2},
        {"no samples", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The left channel is silent and the right one is not, so interleaving mistakes show.
        std::vector<Bytes> frames;
        // One group is one frame per channel, left before right, and covers 32 samples. The groups
        // are the declared count divided by 32, rounded up: 70 samples need 3 groups, and the last
        // supplies only 70 − 64 = 6 of its 32.
        for (int g = 0; g < c.frameGroups; ++g) {
            if (c.channels == 2) frames.push_back(Frame(0, {7, 7, 7}));
            frames.push_back(Frame(300, {5, -3, 2, 7, -8, 1}));
        }
        Bytes adx = AdxStream(c.channels, 22050, c.samples, frames);
        adx[1] = 0x01;  // only the first byte marks the stream
        WriteFile(dir.File("in.adx"), adx);

        const RecordingReport report = Convert(dir.File("in.adx"), dir.File("out.wav"));
        // An ASSERT here ends the whole test, so the WAV is not read after a refusal.
        ASSERT_EQ(report.messages, std::vector<std::string>{kMsgConverted});
        const Bytes file = ReadFile(dir.File("out.wav"));
        const Wav wav = ReadWav(file);
        // A 44-byte header is followed by 16-bit samples: 40 stereo pairs give 40 × 2 × 2 = 160
        // bytes and a file of 204. With no samples the file is the header alone.
        EXPECT_EQ(file.size(), 44u + c.samples * 2u * c.channels);
        EXPECT_EQ(wav.dataSize, c.samples * 2u * c.channels);
        // The RIFF size leaves out its own 8-byte chunk head, hence 44 − 8 = 36 on top of the
        // data.
        EXPECT_EQ(wav.riffSize, wav.dataSize + 36);
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.rate, 22050u);
        if (c.channels == 2) {
            for (std::int16_t s : Channel(wav.samples, 2, 0)) EXPECT_EQ(s, 0);
            EXPECT_NE(Channel(wav.samples, 2, 1).front(), 0);
        }
        // The full folder listing also catches any temporary file left beside the output.
        EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>({"in.adx", "out.wav"}));
    }
}

TEST(ConverterDecoder, HalfGainFloorsAndWrapsLikeTwosComplement) {
    struct Case {
        const char* name;
        Bytes frame;
        // Only the leading samples are listed; the comparison below takes its length from this
        // vector and ignores the rest of the frame.
        std::vector<std::int16_t> first;
    } cases[] = {
        // 7 × 8192 × 256 / 16384 = 896; then 29336 × 896 / 16384 = 1604.3; then 2153.6.
        {"prediction from the two samples before", Frame(256, {7, 0, 0}), {896, 1604, 2153}},
        {"nibble 8 is -8", Frame(1, {8}), {-4}},
        // −8192 / 16384 = −0.5 floors to −1, not 0.
        {"nibble F is -1, floored", Frame(1, {0xF}), {-1}},
        // The second sum, 7 × 8192 × 32767 + 29336 × 32767, passes 2^31 and wraps negative.
        {"a sum past the 32-bit range wraps", Frame(32767, {7, 7}), {32767, -32768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new history for each case means the first sample has no prediction in it: 896 comes
        // from the nibble alone.
        ChannelHistory history;
        std::int16_t out[32];
        // In the wrapping case the first sum, 1878990848, fits in 32 bits, scales to 114684 and is
        // clamped to 32767. The second, 2840243560, wraps to −1454723736, scales to about −88790
        // and is clamped to −32768. Wider arithmetic would give 32767 there instead.
        DecodeConverterFrame(c.frame.data(), history, out);
        EXPECT_EQ(std::vector<std::int16_t>(out, out + c.first.size()), c.first);
    }

    // Through a file, each channel keeps its own history.
    TempDir dir;
    WriteFile(dir.File("s.adx"), AdxStream(2, 8000, 3, {Frame(256, {7, 0, 0}), Frame(512, {7, 0, 0})}));
    ASSERT_EQ(Convert(dir.File("s.adx"), dir.File("s.wav")).messages, std::vector<std::string>{kMsgConverted});
    // Samples alternate left and right. The right channel has twice the scale, so it starts at 7 ×
    // 512 / 2 = 1792; a history shared with the left channel would add a prediction to that value.
    EXPECT_EQ(ReadWav(ReadFile(dir.File("s.wav"))).samples, (Samples{896, 1792, 1604, 3208, 2153, 4307}));
}

TEST(ConverterDecoder, LabelsDescribeTheStream) {
    struct Case {
        int channels;
        std::uint32_t rate;
        // The third label is bytes per second: rate × channels × 2. Both rows reach 88200, from
        // 22050 × 2 × 2 and from 44100 × 1 × 2.
        std::vector<std::string> labels;
    } cases[] = {
        {2, 22050, {"2 (Estéreo)", "22050 Hz", "88200 bytes"}},
        {1, 44100, {"1 (Mono)", "44100 Hz", "88200 bytes"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir.File("a.adx"), AdxStream(c.channels, c.rate, 32, {Frame(0), Frame(0)}));
        const RecordingReport report = Convert(dir.File("a.adx"), dir.File("a.wav"));
        // The outer vector has one element, so the labels must be set exactly once per conversion.
        EXPECT_EQ(report.labels, std::vector<std::vector<std::string>>{c.labels});
    }
}

TEST(ConverterDecoder, RefusalsLeaveNoFileAndKeepAnEarlierOne) {
    const Bytes good = AdxStream(1, 22050, 32, {Frame(10, {1, 2, 3})});
    Bytes notMarked = good;
    notMarked[0] = 0x81;
    Bytes signatureElsewhere = good;
    // Bytes 2 and 3 hold the big-endian offset X, and the signature is looked for at X − 2. Here X
    // becomes 16, so the check reads from byte 14.
    signatureElsewhere[3] = 0x10;  // X − 2 now points into the header's zero bytes
    Bytes signaturePastEnd = good;
    // As the high byte of X, 0x7F puts the offset at 0x7F00 or beyond, far past this one-frame
    // stream.
    signaturePastEnd[2] = 0x7F;
    struct Case {
        const char* name;
        const Bytes* source;  // nullptr: no source file
        const char* dest;
        const char* message;
    } cases[] = {
        {"missing source", nullptr, "out.wav", kMsgCannotOpenAdx},
        {"first byte not 0x80", &notMarked, "out.wav", kMsgNotAdx},
        {"signature offset at other bytes", &signatureElsewhere, "out.wav", kMsgNotAdx},
        {"signature offset past the end", &signaturePastEnd, "out.wav", kMsgNotAdx},
        {"destination folder missing", &good, "no/such/folder/out.wav", kMsgCannotCreateWav},
        {"destination is the source", &good, "in.adx", kMsgCannotCreateWav},
    };
    const Bytes earlier = {'k', 'e', 'e', 'p'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool destExists : {false, true}) {
            TempDir dir;
            if (c.source != nullptr) WriteFile(dir.File("in.adx"), *c.source);
            const std::string dest = dir.File(c.dest);
            // Only out.wav is filled beforehand. Doing the same for the other destinations would
            // need the missing folder, or would overwrite the source under test.
            if (destExists && std::string(c.dest) == "out.wav") WriteFile(dest, earlier);
            const RecordingReport report = Convert(dir.File("in.adx"), dest);
            EXPECT_EQ(report.messages, std::vector<std::string>{c.message});
            // Labels must not appear for a conversion that is then refused, even when the refusal
            // comes only from creating the destination.
            EXPECT_TRUE(report.labels.empty());
            if (c.source != nullptr) {
                // This matters most when the destination is the source: opening it for writing too
                // early would empty the input.
                EXPECT_EQ(ReadFile(dir.File("in.adx")), *c.source);
            }
            if (std::string(c.dest) == "out.wav") {
                if (destExists) {
                    EXPECT_EQ(ReadFile(dest), earlier);
                } else {
                    EXPECT_FALSE(Exists(dest));
                }
            }
        }
    }

    // A file too short for a header, and streams of neither one nor two channels.
    struct Short {
        const char* name;
        Bytes source;
        const char* message;
    } others[] = {
        {"ten bytes", Bytes(good.begin(), good.begin() + 10), kMsgNotAdx},
        {"six channels", AdxStream(6, 22050, 32, {Frame(0), Frame(0), Frame(0), Frame(0), Frame(0), Frame(0)}),
         kMsgUnsupportedChannels},
        {"no channels", AdxStream(0, 22050, 32, {}), kMsgUnsupportedChannels},
    };
    for (const Short& c : others) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.File("in.adx"), c.source);
        EXPECT_EQ(Convert(dir.File("in.adx"), dir.File("out.wav")).messages, std::vector<std::string>{c.message});
        EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"in.adx"});
    }
}

TEST(ConverterDecoder, SourceEndingEarlyGivesAMatchingWavOfWhatIsThere) {
    // Declared counts of hundreds of millions of samples, three whole frame groups and a torn
    // fourth: the WAV holds the three groups and says so.
    for (std::uint32_t declared : {0x7FFFFFFFu, 0xFFFFFFFFu, 200u}) {
        SCOPED_TRACE(declared);
        TempDir dir;
        Bytes adx = AdxStream(2, 44100, declared, {Frame(40, {3}), Frame(40, {-3}), Frame(0), Frame(0), Frame(0), Frame(0)});
        // With 18-byte ADX frames, 20 bytes hold a whole left frame and two bytes of the right
        // one, so the fourth group is incomplete and adds nothing.
        adx.resize(adx.size() + 20, 0x11);
        WriteFile(dir.File("cut.adx"), adx);
        const RecordingReport report = Convert(dir.File("cut.adx"), dir.File("cut.wav"));
        EXPECT_EQ(report.messages, std::vector<std::string>{kMsgConverted});
        const Bytes file = ReadFile(dir.File("cut.wav"));
        const Wav wav = ReadWav(file);
        // Three groups of 32 pairs make 96, at 4 bytes a pair: 384 bytes of data.
        EXPECT_EQ(wav.dataSize, 96u * 4);
        EXPECT_EQ(wav.riffSize, 96u * 4 + 36);
        EXPECT_EQ(file.size(), 44u + 96 * 4);
    }
}

TEST(ConverterDecoder, GarbageNeverGivesAWavThatDisagreesWithItself) {
    // Random headers and frames behind a valid mark: each conversion either refuses or writes a
    // WAV whose header matches its length, never more than the source's frames can hold.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        TempDir dir;
        Bytes adx(16 + random() % 400);
        for (auto& b : adx) b = static_cast<std::uint8_t>(random());
        adx[0] = 0x80;
        // X is at least 2, so X − 2 cannot go below the start of the buffer, and at most 65, so it
        // fits in byte 3 with byte 2 zero.
        const std::uint32_t x = 2 + random() % std::min<std::size_t>(adx.size(), 64);
        adx[2] = 0;
        adx[3] = static_cast<std::uint8_t>(x);
        // The six bytes end at X + 4, hence the bound. Odd rounds keep random bytes there and
        // exercise the signature refusal.
        if (round % 2 == 0 && x + 4 <= adx.size()) std::memcpy(adx.data() + x - 2, "(c)CRI", 6);
        // Byte 7 is the channel count. Two rounds in three force it to 1 or 2, since a random byte
        // would seldom pass the channel check.
        if (round % 3 != 0) adx[7] = static_cast<std::uint8_t>(1 + random() % 2);
        WriteFile(dir.File("g.adx"), adx);
        const RecordingReport report = Convert(dir.File("g.adx"), dir.File("g.wav"));
        // Exactly one message is due whatever the outcome, and the ASSERT also protects the index
        // below.
        ASSERT_EQ(report.messages.size(), 1u);
        if (report.messages[0] != kMsgConverted) {
            EXPECT_FALSE(Exists(dir.File("g.wav")));
            continue;
        }
        const Bytes file = ReadFile(dir.File("g.wav"));
        const Wav wav = ReadWav(file);
        EXPECT_EQ(file.size(), 44u + wav.dataSize);
        // An 18-byte frame decodes to 32 samples, or 64 bytes, a growth of about 3.6, so four
        // times the source is a ceiling for any channel count.
        EXPECT_LE(wav.dataSize, adx.size() * 4);
    }
}
