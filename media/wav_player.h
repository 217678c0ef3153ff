// Plays WAV images on the sound output, one at a time, in the background.
//
// The player is one per process and used from the user-interface thread only. It keeps the
// image it plays alive and unchanged until the next stop, since the device reads it while the
// user goes on working. A second sound cuts off the first. Without a sound output, or when the
// output refuses the format, nothing plays and nothing is reported.
#pragma once

#include <cstdint>

#include "media/wav_image.h"

namespace vantrel {

// The sound output the player writes to: the default output device in the program, a
// recording device in tests.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Opens the output for the PCM format; false when it is refused or busy.
    virtual bool Open(const PcmFormat& format) = 0;
    // Starts playing `length` bytes of samples and returns at once. The bytes stay valid and
    // unchanged until Close.
    virtual bool Write(const std::uint8_t* samples, std::int64_t length) = 0;
    // Stops at once (pause, reset) and closes the output. Errors are ignored.
    virtual void Close() = 0;
    // Returns once the samples written have been played to their end (or the output stopped
    // on an error); the user interface takes no input meanwhile. An output that holds nothing
    // to play returns at once, and so does one that plays nothing, as this default does.
    virtual void WaitUntilEnded() {}
};

// Installs the output the player uses (not owned); nullptr leaves the player silent. Stops what
// is playing first.
void SetSoundOutput(SoundOutput* output);
SoundOutput* GetSoundOutput();

// Stops whatever is playing, then starts playing `wavImage` and returns at once. The player
// takes the image over and keeps it until the next StopWavPlayback.
void PlayWavImage(Bytes wavImage);

// Plays `wavImage` to its end before returning, then stops and releases it: the caller waits
// for the sound. Without a sound output, or when the output refuses the image, nothing plays
// and it returns at once. Returns true when the sound was played.
bool PlayWavImageAndWait(Bytes wavImage);

// Stops and closes the output if anything was opened and releases the image it was playing.
void StopWavPlayback();

// True while an image is held for the output (from a successful play to the next stop).
bool IsWavPlaying();

}  // namespace vantrel
