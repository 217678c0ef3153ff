// The sound output through Qt Multimedia's default audio output.
#include "media/gui/audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>

namespace vantrel {

// Plays one block of 16-bit PCM through the system's default output. Open builds a sink for the
// format, Write hands it a buffer to pull from and returns while the sound plays, and
// WaitUntilEnded blocks until the sink leaves its active state. These calls share m_device, which
// is null until Open succeeds and again after Close.
struct AudioOutput::Device {
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<QBuffer> buffer;
    PcmFormat format;
    std::int64_t length = 0;
};

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open(const PcmFormat& format) {
    // Closing first means a refused format leaves no device behind, so a later Write returns
    // false.
    Close();
    if (!IsPlayableFormat(format)) return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    QAudioFormat qtFormat;
    qtFormat.setSampleFormat(QAudioFormat::Int16);
    qtFormat.setChannelCount(format.nChannels);
    qtFormat.setSampleRate(format.lSampleRate);
    if (!device.isFormatSupported(qtFormat)) return false;
    m_device = std::make_unique<Device>();
    m_device->sink = std::make_unique<QAudioSink>(device, qtFormat);
    m_device->format = format;
    return true;
}

bool AudioOutput::Write(const std::uint8_t* samples, std::int64_t length) {
    if (!m_device || length < 0) return false;
    // The player keeps the image alive until Close, so the buffer reads it in place.
    m_device->buffer = std::make_unique<QBuffer>();
    m_device->buffer->setData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(samples), static_cast<qsizetype>(length)));
    if (!m_device->buffer->open(QIODevice::ReadOnly)) return false;
    m_device->length = length;
    m_device->sink->start(m_device->buffer.get());
    return m_device->sink->error() == QAudio::NoError;
}

void AudioOutput::WaitUntilEnded() {
    // Without an active sink no state change may come, and the loop would run until the timer.
    if (!m_device || m_device->sink->state() != QAudio::ActiveState) return;
    // The sink turns idle once the buffer has been played out, or stops on an error.
    QEventLoop loop;
    QObject::connect(m_device->sink.get(), &QAudioSink::stateChanged, &loop, [&loop](QAudio::State state) {
        if (state != QAudio::ActiveState) loop.quit();
    });
    // For 176400 bytes of 44100 Hz stereo the limit is 1000 + 2000 = 3000 ms.
    QTimer::singleShot(MaxWaitMilliseconds(m_device->format, m_device->length), &loop, &QEventLoop::quit);
    // User input stays queued until the loop ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void AudioOutput::Close() {
    if (!m_device) return;
    // Stop before the reset: members are destroyed in reverse order, so the buffer goes before the
    // sink that reads it.
    m_device->sink->stop();
    m_device.reset();
}

}  // namespace vantrel
