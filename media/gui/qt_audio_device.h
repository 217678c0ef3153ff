// The program's sound output: the system's default audio output through Qt Multimedia.
#pragma once

#include <memory>

#include "media/wav_player.h"

class QAudioSink;
class QBuffer;

namespace vantrel {

class QtAudioOutput final : public SoundOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;
    bool Open(const PcmFormat& format) override;
    bool Write(const std::uint8_t* samples, std::int64_t length) override;
    void Close() override;
    void WaitUntilEnded() override;

private:
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QBuffer> m_buffer;
    std::int64_t m_lBytesPerSecond = 0;
    std::int64_t m_lLength = 0;
};

// Makes the default audio output the player's output until the application quits. When
// the system has no audio output, sounds play silently.
void InstallDefaultSoundOutput();

}  // namespace vantrel
