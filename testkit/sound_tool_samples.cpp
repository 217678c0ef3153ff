#include "testkit/sound_tool_samples.h"

#include "testkit/adx_builder.h"
#include "testkit/ces_builder.h"
#include "testkit/container_builder.h"

namespace vantrel::testkit {

namespace {

constexpr std::int32_t kRate = 24000;

// An SPF as the game stores it: a compressed wrapper (tag 0x10700) whose content is a 32-byte
// header giving the stream's length (at 12) and offset (at 16), then the ADX stream.
Bytes SpfFile(const Bytes& adx) {
    Bytes content(32, 0);
    WriteInt32LE(content, 12, static_cast<std::int32_t>(adx.size()));
    WriteInt32LE(content, 16, 32);
    content.insert(content.end(), adx.begin(), adx.end());
    return Wrap(0x10700, content);
}

}  // namespace

std::vector<SampleFile> SoundToolSamples() {
    AdxStreamOptions stereo{2, kRate};
    stereo.endFrame = true;
    // The SPF holds one second of a tone; the ADX to put into it two seconds of another.
    const Bytes oldSound = EncodeAdx(TestTone(2, kRate, kRate), stereo);
    std::vector<std::int16_t> newTone = Interleave(MusicLikeSignal(2 * kRate, kRate), SpeechLikeSignal(2 * kRate, kRate, 5));
    AdxStreamOptions plain{2, kRate};
    const Bytes newSound = EncodeAdx(newTone, plain);
    // The CES template holds speech; the WAV music, in the recommended 24000 Hz 16-bit stereo.
    const Bytes ces = SoundContainer10C00(EncodeCesSound(SpeechLikeSignal(kRate, kRate, 2), SpeechLikeSignal(kRate, kRate, 3), kRate));
    const Bytes wav = BuildPcmWav(2, kRate, Interleave(MusicLikeSignal(kRate, kRate), MusicLikeSignal(kRate, kRate)));
    return {{"200A1000.spf", SpfFile(oldSound)},
            {"200A1000.adx", newSound},
            {"SAAA0000.ces", ces},
            {"SAAA0000.wav", wav}};
}

}  // namespace vantrel::testkit
