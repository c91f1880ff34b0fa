#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

namespace vekta::test {

// A dbus-daemon of a test's own, its socket in `folder`; ends with the
// object. address() is empty when the daemon did not come up.
class PrivateBusDaemon {
  public:
    explicit PrivateBusDaemon(const QString& folder) {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1"),
                       QStringLiteral("--address=unix:dir=") + folder});
        if (!daemon_.waitForStarted(5000))
            return;
        QElapsedTimer waited;
        waited.start();
        while (!daemon_.canReadLine() && waited.elapsed() < 5000)
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBusDaemon() {
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000))
            daemon_.kill();
        daemon_.waitForFinished(3000);
    }
    PrivateBusDaemon(const PrivateBusDaemon&) = delete;
    PrivateBusDaemon& operator=(const PrivateBusDaemon&) = delete;

    const QString& address() const { return address_; }
    qint64 pid() const { return daemon_.processId(); }

  private:
    QProcess daemon_;
    QString address_;
};

} // namespace vekta::test
