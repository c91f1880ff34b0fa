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

  signals:
    void shutdownRequested(int signalNumber);

  private:
    void readPipe();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vekta
