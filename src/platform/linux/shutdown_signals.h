#pragma once

#include <QObject>

class QSocketNotifier;

namespace vekta {

// Turns SIGTERM, SIGHUP and SIGINT into a Qt signal on the event loop. The
// handler only writes one byte into a pipe; the shutdown runs outside it.
class ShutdownSignals : public QObject {
    Q_OBJECT
  public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

    // A signal has come that the event loop has not taken yet; for waits
    // that run before the event loop does.
    bool signalWaiting() const;

  signals:
    void shutdownRequested(int signalNumber);

  private:
    void readPipe();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vekta
