// The program's sound output: the system's default audio output. Each system has its source
// (posix/ through Qt Multimedia, windows/ through the wave mapper); the rest of the program sees
// this class only.
#pragma once

#include <memory>

#include "media/wav_player.h"

namespace vantrel {

class AudioOutput final : public SoundOutput {
public:
    AudioOutput();
    ~AudioOutput() override;
    // Refuses every format but 16-bit PCM with at least one channel and a sample rate, and any
    // format when the system has no output device.
    bool Open(const PcmFormat& format) override;
    bool Write(const std::uint8_t* samples, std::int64_t length) override;
    void Close() override;
    void WaitUntilEnded() override;

    struct Device;  // the system's side

private:
    std::unique_ptr<Device> m_device;
};

// Makes the default audio output the player's output until the application quits. When
// the system has no audio output, sounds play silently.
void InstallDefaultSoundOutput();

// What both systems' outputs share: the formats they take, and how long waiting for the end of
// `length` bytes may take at most (the sound plus two seconds, so that a device that stalls
// cannot hold the window for longer).
bool IsPlayableFormat(const PcmFormat& format);
int MaxWaitMilliseconds(const PcmFormat& format, std::int64_t length);

}  // namespace vantrel
