// The program's audio output behind the player: whether or not this machine has an output
// device, playing and stopping never fails loudly, and formats the player cannot feed are
// refused before a device is touched.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <vector>

#include "media/gui/audio_output.h"
#include "media/wav_player.h"
#include "tests/support/scripted_ui.h"

using namespace vantrel;

namespace {

TEST(AudioOutput, RefusesFormatsOtherThan16BitPcm) {
    AudioOutput output;
    PcmFormat f;
    f.nChannels = 2;
    f.lSampleRate = 44100;
    const struct {
        std::int16_t tag, bits, channels;
        std::int32_t rate;
    } refused[] = {{3, 16, 2, 44100}, {1, 8, 2, 44100}, {1, 16, 0, 44100}, {1, 16, 2, 0}};
    for (const auto& r : refused) {
        f.nFormatTag = r.tag;
        f.nBitsPerSample = r.bits;
        f.nChannels = r.channels;
        f.lSampleRate = r.rate;
        EXPECT_FALSE(output.Open(f));
    }
    EXPECT_FALSE(output.Write(nullptr, 0));  // nothing opened
    output.Close();
}

TEST(AudioOutput, PlaysAndStopsWithoutAMessage) {
    testkit::ScriptedUi ui;
    InstallDefaultSoundOutput();
    ASSERT_NE(GetSoundOutput(), nullptr);
    std::vector<std::int16_t> tone(2 * 4410);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>((i % 100) * 300 - 15000);
    PlayWavImage(MakeWavImage(2, 44100, tone));
    QTest::qWait(20);
    PlayWavImage(MakeWavImage(1, 22050, tone));  // cuts off the first
    QTest::qWait(20);
    StopWavPlayback();
    EXPECT_FALSE(IsWavPlaying());
    EXPECT_TRUE(ui.messages.empty());
    SetSoundOutput(nullptr);
}

TEST(AudioOutput, PlayingToTheEndReturnsOnceTheSoundHasPlayed) {
    // With a device the call returns when the tenth of a second has played (or at the latest
    // two seconds after); without one at once. Either way nothing is held afterwards.
    AudioOutput output;
    SetSoundOutput(&output);
    QElapsedTimer clock;
    clock.start();
    const bool played = PlayWavImageAndWait(MakeWavImage(1, 22050, std::vector<std::int16_t>(2205, 1000)));
    EXPECT_LT(clock.elapsed(), 5000);
    if (!played) {
        EXPECT_LT(clock.elapsed(), 500);
    }
    EXPECT_FALSE(IsWavPlaying());
    AudioOutput idle;
    idle.WaitUntilEnded();  // nothing opened: returns at once
    SetSoundOutput(nullptr);
}

}  // namespace
