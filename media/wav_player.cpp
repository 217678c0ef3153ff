/*
 * Drives a single process-wide player that hands WAV images to an installed sound output. Starting
 * a sound stops the previous one, checks the header, opens the output and then writes the samples
 * from the image kept in the shared state. Stopping closes the output before it frees that image.
 */
#include "media/wav_player.h"

#include <utility>

namespace vantrel {
namespace {

struct PlayerState {
    SoundOutput* output = nullptr;
    bool opened = false;
    Bytes image;  // read by the output until the next stop
};

PlayerState& State() {
    static PlayerState state;
    return state;
}

}  // namespace

void SetSoundOutput(SoundOutput* output) {
    StopWavPlayback();
    State().output = output;
}

SoundOutput* GetSoundOutput() { return State().output; }

void StopWavPlayback() {
    PlayerState& s = State();
    if (s.opened && s.output != nullptr) s.output->Close();
    s.opened = false;
    // Swapping with a temporary gives the memory back at once, where clear() could keep it
    // reserved.
    Bytes().swap(s.image);
}

void PlayWavImage(Bytes wavImage) {
    StopWavPlayback();
    PlayerState& s = State();
    PcmFormat format;
    std::int64_t dataOffset = 0;
    std::int64_t dataSize = 0;
    if (s.output == nullptr || !ReadWavImageFormat(wavImage, format, dataOffset, dataSize)) return;
    if (!s.output->Open(format)) return;
    s.opened = true;
    // Moved into the state before Write, so that the pointer given to the output refers to memory
    // that outlives this call.
    s.image = std::move(wavImage);
    if (!s.output->Write(s.image.data() + dataOffset, dataSize)) StopWavPlayback();
}

bool PlayWavImageAndWait(Bytes wavImage) {
    PlayWavImage(std::move(wavImage));
    PlayerState& s = State();
    // PlayWavImage returns nothing, so the flag is the only sign of whether the sound started.
    if (!s.opened) return false;
    s.output->WaitUntilEnded();
    StopWavPlayback();
    return true;
}

bool IsWavPlaying() { return State().opened; }

}  // namespace vantrel
