#include "media/gui/qt_audio_device.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

namespace vantrel {

QtAudioOutput::QtAudioOutput() = default;

QtAudioOutput::~QtAudioOutput() { Close(); }

bool QtAudioOutput::Open(const PcmFormat& format) {
    Close();
    if (format.nFormatTag != 1 || format.nBitsPerSample != 16 || format.nChannels <= 0 || format.lSampleRate <= 0)
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    QAudioFormat qtFormat;
    qtFormat.setSampleFormat(QAudioFormat::Int16);
    qtFormat.setChannelCount(format.nChannels);
    qtFormat.setSampleRate(format.lSampleRate);
    if (!device.isFormatSupported(qtFormat)) return false;
    m_sink = std::make_unique<QAudioSink>(device, qtFormat);
    m_lBytesPerSecond = static_cast<std::int64_t>(format.lSampleRate) * format.nChannels * 2;
    return true;
}

bool QtAudioOutput::Write(const std::uint8_t* samples, std::int64_t length) {
    if (!m_sink || length < 0) return false;
    // The player keeps the image alive until Close, so the buffer reads it in place.
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(QByteArray::fromRawData(reinterpret_cast<const char*>(samples), static_cast<qsizetype>(length)));
    if (!m_buffer->open(QIODevice::ReadOnly)) return false;
    m_lLength = length;
    m_sink->start(m_buffer.get());
    return m_sink->error() == QAudio::NoError;
}

void QtAudioOutput::WaitUntilEnded() {
    if (!m_sink || m_sink->state() != QAudio::ActiveState) return;
    // The sink turns idle once the buffer has been played out, or stops on an error. A device
    // that stalls cannot hold the window for longer than the sound plus two seconds.
    QEventLoop loop;
    QObject::connect(m_sink.get(), &QAudioSink::stateChanged, &loop, [&loop](QAudio::State state) {
        if (state != QAudio::ActiveState) loop.quit();
    });
    const std::int64_t ms = (m_lBytesPerSecond > 0 ? m_lLength * 1000 / m_lBytesPerSecond : 0) + 2000;
    QTimer::singleShot(static_cast<int>(std::min<std::int64_t>(ms, 24 * 3600 * 1000)), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void QtAudioOutput::Close() {
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_buffer.reset();
}

namespace {

QtAudioOutput* g_defaultOutput = nullptr;

// Runs as the application object begins to go, whether or not its event loop ever ran: the
// sink must go before the application object does.
void ReleaseDefaultSoundOutput() {
    if (GetSoundOutput() == g_defaultOutput) SetSoundOutput(nullptr);
    delete g_defaultOutput;
    g_defaultOutput = nullptr;
}

}  // namespace

void InstallDefaultSoundOutput() {
    if (g_defaultOutput != nullptr || QCoreApplication::instance() == nullptr) return;
    g_defaultOutput = new QtAudioOutput;
    SetSoundOutput(g_defaultOutput);
    qAddPostRoutine(ReleaseDefaultSoundOutput);
}

}  // namespace vantrel
