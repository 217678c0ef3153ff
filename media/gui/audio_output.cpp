#include "media/gui/audio_output.h"

#include <QCoreApplication>
#include <algorithm>

namespace vantrel {

bool IsPlayableFormat(const PcmFormat& format) {
    return format.nFormatTag == 1 && format.nBitsPerSample == 16 && format.nChannels > 0 && format.lSampleRate > 0;
}

int MaxWaitMilliseconds(const PcmFormat& format, std::int64_t length) {
    const std::int64_t bytesPerSecond = static_cast<std::int64_t>(format.lSampleRate) * format.nChannels * 2;
    const std::int64_t ms = (bytesPerSecond > 0 ? std::max<std::int64_t>(length, 0) * 1000 / bytesPerSecond : 0) + 2000;
    return static_cast<int>(std::min<std::int64_t>(ms, 24 * 3600 * 1000));
}

namespace {

AudioOutput* g_defaultOutput = nullptr;

// Runs as the application object begins to go, whether or not its event loop ever ran: the
// device must go before the application object does.
void ReleaseDefaultSoundOutput() {
    if (GetSoundOutput() == g_defaultOutput) SetSoundOutput(nullptr);
    delete g_defaultOutput;
    g_defaultOutput = nullptr;
}

}  // namespace

void InstallDefaultSoundOutput() {
    if (g_defaultOutput != nullptr || QCoreApplication::instance() == nullptr) return;
    g_defaultOutput = new AudioOutput;
    SetSoundOutput(g_defaultOutput);
    qAddPostRoutine(ReleaseDefaultSoundOutput);
}

}  // namespace vantrel
