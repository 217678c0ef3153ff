#include "converter/gui/conversion.h"

#include <QMutex>
#include <QWaitCondition>

#include "converter/u_adx2wav_alg.h"

namespace mirelant {

namespace {

QMutex g_mutex;
QWaitCondition g_allDone;
int g_running = 0;

// Passes the decoder's reports on as the worker's signals.
class SignalReport final : public ConversionReport {
public:
    explicit SignalReport(Conversion& worker) : m_worker(worker) {}
    void SetLabels(const std::string& canal, const std::string& freq, const std::string& byte) override {
        emit m_worker.LabelsReady(QString::fromStdString(canal), QString::fromStdString(freq),
                                  QString::fromStdString(byte));
    }
    void ShowMessage(const std::string& text) override { emit m_worker.MessageReady(QString::fromStdString(text)); }

private:
    Conversion& m_worker;
};

}  // namespace

Conversion::Conversion(QString source, QString destination)
    : m_source(std::move(source)), m_destination(std::move(destination)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void Conversion::Launch() {
    {
        QMutexLocker lock(&g_mutex);
        // Counted before the thread starts; otherwise WaitForAll() could see zero while a worker
        // was still starting up.
        ++g_running;
    }
    start();
}

void Conversion::run() {
    SignalReport report(*this);
    // Paths reach the core as UTF-8 on every system (the local 8-bit code page of Windows would
    // lose names outside it).
    ConvertAdxToWavFile(m_source.toStdString(), m_destination.toStdString(), report);
    QMutexLocker lock(&g_mutex);
    if (--g_running == 0) g_allDone.wakeAll();
}

void Conversion::WaitForAll() {
    // wait() releases the mutex while sleeping, which lets workers lower the count.
    QMutexLocker lock(&g_mutex);
    while (g_running > 0) g_allDone.wait(&g_mutex);
}

int Conversion::Running() {
    QMutexLocker lock(&g_mutex);
    return g_running;
}

}  // namespace mirelant
