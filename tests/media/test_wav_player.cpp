// The WAV player against a recording output: what it opens, what it hands over, how long it
// keeps the image, and silence when there is no output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/wav_player.h"

namespace vantrel {
namespace {

class RecordingOutput final : public SoundOutput {
public:
    bool refuse = false;
    std::vector<std::string> events;
    std::vector<PcmFormat> formats;
    const std::uint8_t* playing = nullptr;
    std::int64_t playingLength = 0;

    bool Open(const PcmFormat& f) override {
        events.push_back("open");
        formats.push_back(f);
        return !refuse;
    }
    bool Write(const std::uint8_t* samples, std::int64_t length) override {
        events.push_back("write " + std::to_string(length));
        playing = samples;
        playingLength = length;
        return true;
    }
    void Close() override {
        events.push_back("close");
        playing = nullptr;
    }
    void WaitUntilEnded() override { events.push_back("wait"); }
};

class PlayerTest : public ::testing::Test {
protected:
    RecordingOutput output;
    void SetUp() override { SetSoundOutput(&output); }
    void TearDown() override { SetSoundOutput(nullptr); }
};

Bytes Tone(std::int16_t channels, std::int32_t rate, std::size_t n, std::int16_t value) {
    return MakeWavImage(channels, rate, std::vector<std::int16_t>(n, value));
}

TEST_F(PlayerTest, PlaysTheImageAndKeepsItUntilTheNextStop) {
    PlayWavImage(Tone(2, 22050, 8, 0x1234));  // the caller's image is gone after this line
    ASSERT_EQ(output.events, (std::vector<std::string>{"open", "write 16"}));
    EXPECT_EQ(output.formats[0].nChannels, 2);
    EXPECT_EQ(output.formats[0].lSampleRate, 22050);
    EXPECT_EQ(output.formats[0].nBlockAlign, 4);
    EXPECT_EQ(output.formats[0].nBitsPerSample, 16);
    EXPECT_TRUE(IsWavPlaying());
    // The device still reads the samples the player holds.
    for (std::int64_t i = 0; i < output.playingLength; i += 2) {
        ASSERT_EQ(output.playing[i], 0x34);
        ASSERT_EQ(output.playing[i + 1], 0x12);
    }
    StopWavPlayback();
    EXPECT_EQ(output.events.back(), "close");
    EXPECT_FALSE(IsWavPlaying());
    StopWavPlayback();  // nothing open: nothing to close
    EXPECT_EQ(output.events.size(), 3u);
}

TEST_F(PlayerTest, SecondSoundCutsOffTheFirst) {
    PlayWavImage(Tone(1, 8000, 4, 1));
    PlayWavImage(Tone(2, 44100, 4, 2));
    EXPECT_EQ(output.events, (std::vector<std::string>{"open", "write 8", "close", "open", "write 8"}));
    EXPECT_EQ(output.formats[1].nChannels, 2);
    EXPECT_EQ(output.playing[0], 2);
}

TEST_F(PlayerTest, PlayingAndWaitingWaitsForTheEndThenReleasesTheImage) {
    PlayWavImage(Tone(1, 8000, 4, 1));  // a sound from before is cut off first
    EXPECT_TRUE(PlayWavImageAndWait(Tone(1, 8000, 6, 3)));
    EXPECT_EQ(output.events,
              (std::vector<std::string>{"open", "write 8", "close", "open", "write 12", "wait", "close"}));
    EXPECT_FALSE(IsWavPlaying());

    // Refused, not a WAV image, or no output at all: nothing plays and nothing waits.
    output.events.clear();
    output.refuse = true;
    EXPECT_FALSE(PlayWavImageAndWait(Tone(1, 8000, 4, 1)));
    output.refuse = false;
    EXPECT_FALSE(PlayWavImageAndWait(Bytes{1, 2, 3}));
    EXPECT_EQ(output.events, (std::vector<std::string>{"open"}));
    SetSoundOutput(nullptr);
    EXPECT_FALSE(PlayWavImageAndWait(Tone(1, 8000, 4, 1)));
}

TEST_F(PlayerTest, RefusedOrMissingOutputPlaysNothing) {
    output.refuse = true;
    PlayWavImage(Tone(1, 8000, 4, 1));
    EXPECT_FALSE(IsWavPlaying());
    StopWavPlayback();
    EXPECT_EQ(output.events, (std::vector<std::string>{"open"}));

    // A damaged image shorter than its header never reaches the output.
    output.refuse = false;
    PlayWavImage(Bytes(20, 0));
    EXPECT_EQ(output.events.size(), 1u);

    SetSoundOutput(nullptr);
    PlayWavImage(Tone(1, 8000, 4, 1));
    EXPECT_FALSE(IsWavPlaying());
}

TEST_F(PlayerTest, DataSizeIsCutToTheImage) {
    Bytes image = Tone(1, 8000, 4, 1);
    WriteUInt32LE(image, 40, 0x7FFFFFFF);
    PlayWavImage(std::move(image));
    EXPECT_EQ(output.playingLength, 8);
}

}  // namespace
}  // namespace vantrel
