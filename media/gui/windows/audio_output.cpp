// The sound output through Windows' wave mapper (waveOut), the system's default output device.
#include "media/gui/audio_output.h"

#include <windows.h>
#include <mmsystem.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <vector>

namespace vantrel {

struct AudioOutput::Device {
    HWAVEOUT handle = nullptr;
    // One header per piece of the samples, in place in the player's image. The driver holds
    // their addresses from the write to the unprepare: the vector is sized once per write.
    std::vector<WAVEHDR> headers;
    PcmFormat format;
    std::int64_t length = 0;

    bool AllDone() const {
        return std::all_of(headers.begin(), headers.end(), [](const WAVEHDR& h) { return (h.dwFlags & WHDR_DONE) != 0; });
    }
    // Stops playing and gives the headers back; the samples are the driver's no longer.
    void Release() {
        if (headers.empty()) return;
        waveOutReset(handle);
        for (WAVEHDR& h : headers) waveOutUnprepareHeader(handle, &h, sizeof h);
        headers.clear();
    }
};

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open(const PcmFormat& format) {
    Close();
    if (!IsPlayableFormat(format)) return false;
    const std::int64_t blockAlign = static_cast<std::int64_t>(format.nChannels) * 2;
    const std::int64_t byteRate = blockAlign * format.lSampleRate;
    if (blockAlign > std::numeric_limits<WORD>::max() || byteRate > std::numeric_limits<DWORD>::max()) return false;
    WAVEFORMATEX wave{};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<WORD>(format.nChannels);
    wave.nSamplesPerSec = static_cast<DWORD>(format.lSampleRate);
    wave.nAvgBytesPerSec = static_cast<DWORD>(byteRate);
    wave.nBlockAlign = static_cast<WORD>(blockAlign);
    wave.wBitsPerSample = 16;
    HWAVEOUT handle = nullptr;
    // No callback: the headers' done flags say when the samples have been played.
    if (waveOutOpen(&handle, WAVE_MAPPER, &wave, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return false;
    m_device = std::make_unique<Device>();
    m_device->handle = handle;
    m_device->format = format;
    return true;
}

bool AudioOutput::Write(const std::uint8_t* samples, std::int64_t length) {
    if (!m_device || length < 0) return false;
    m_device->Release();
    m_device->length = length;
    // Pieces of at most 16 MiB (whole sample frames), since a header's length is 32 bits.
    const std::int64_t frame = static_cast<std::int64_t>(m_device->format.nChannels) * 2;
    const std::int64_t piece = (std::int64_t{1} << 24) / frame * frame;
    m_device->headers.resize(static_cast<std::size_t>((length + piece - 1) / piece));
    for (std::size_t i = 0; i < m_device->headers.size(); ++i) {
        WAVEHDR& h = m_device->headers[i];
        const std::int64_t offset = static_cast<std::int64_t>(i) * piece;
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<LPSTR>(const_cast<std::uint8_t*>(samples + offset));
        h.dwBufferLength = static_cast<DWORD>(std::min(piece, length - offset));
        if (waveOutPrepareHeader(m_device->handle, &h, sizeof h) != MMSYSERR_NOERROR) {
            m_device->headers.resize(i);  // the ones prepared so far are released
            m_device->Release();
            return false;
        }
    }
    for (WAVEHDR& h : m_device->headers) {
        if (waveOutWrite(m_device->handle, &h, sizeof h) != MMSYSERR_NOERROR) {
            m_device->Release();
            return false;
        }
    }
    return true;
}

void AudioOutput::WaitUntilEnded() {
    if (!m_device || m_device->AllDone()) return;
    // The driver marks each header done once played; the window keeps painting meanwhile.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (!m_device || m_device->AllDone()) loop.quit();  // closed meanwhile, or played out
    });
    poll.start(10);
    QTimer::singleShot(MaxWaitMilliseconds(m_device->format, m_device->length), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void AudioOutput::Close() {
    if (!m_device) return;
    m_device->Release();
    waveOutClose(m_device->handle);
    m_device.reset();
}

}  // namespace vantrel
