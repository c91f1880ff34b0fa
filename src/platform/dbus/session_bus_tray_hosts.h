#pragma once

#include "tray/tray_hosts.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QDBusServiceWatcher;

namespace vekta {

// Watches the session bus for a StatusNotifierItem host: the watcher's name
// (org.kde.StatusNotifierWatcher) coming and going, and the watcher telling
// that a host registered or left. Every question to the watcher is sent
// without waiting, with a deadline: a watcher that takes its name and then
// does not answer leaves the answer open and is asked again later, while
// the program goes on.
class SessionBusTrayHosts : public QObject, public TrayHosts {
    Q_OBJECT
  public:
    explicit SessionBusTrayHosts(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 std::chrono::milliseconds deadline = std::chrono::seconds(2),
                                 std::chrono::milliseconds askAgain = std::chrono::seconds(5));
    ~SessionBusTrayHosts() override;

    void watch(Changed changed) override;
    void stop() override;

  private slots:
    void ask();

  private:
    void answer(bool busHostThere);

    QDBusConnection bus_;
    std::chrono::milliseconds deadline_;
    QDBusServiceWatcher* nameWatcher_ = nullptr;
    QTimer askAgain_;
    Changed changed_;
    std::optional<bool> last_;
    // Answers to questions asked before the latest are old news.
    quint64 question_ = 0;
};

} // namespace vekta
