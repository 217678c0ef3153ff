// One ADX to WAV conversion on a worker thread of its own. The worker gets its two paths when it
// is created, starts at once, converts once and deletes itself when done. It never touches a
// window: the label texts and the closing message travel to the user-interface thread as
// queued signals.
#pragma once

#include <QString>
#include <QThread>

namespace mirelant {

class Conversion final : public QThread {
    Q_OBJECT
public:
    // Creates a worker for `source` → `destination`, connects its reports to `receiver`'s slots
    // `labels` and `message` (by queued connection) and starts it.
    template <typename Receiver>
    static Conversion* Start(const QString& source, const QString& destination, Receiver* receiver,
                             void (Receiver::*labels)(const QString&, const QString&, const QString&),
                             void (Receiver::*message)(const QString&)) {
        auto* worker = new Conversion(source, destination);
        connect(worker, &Conversion::LabelsReady, receiver, labels, Qt::QueuedConnection);
        connect(worker, &Conversion::MessageReady, receiver, message, Qt::QueuedConnection);
        worker->Launch();
        return worker;
    }

    // Blocks until every running conversion has ended (at program exit, so that none is cut off
    // half-written).
    static void WaitForAll();
    // How many conversions are running now.
    static int Running();

signals:
    void LabelsReady(const QString& canal, const QString& freq, const QString& byte);
    void MessageReady(const QString& text);

protected:
    void run() override;

private:
    Conversion(QString source, QString destination);
    void Launch();

    const QString m_source;
    const QString m_destination;
};

}  // namespace mirelant
