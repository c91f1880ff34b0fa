#pragma once

#include "tray/activation_pairing.h"
#include "tray/tray_icon.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QIcon>

#include <memory>

namespace vekta {

class DbusMenuExport;

// The icon as a StatusNotifierItem on the session bus, for notification
// areas that take items there (KDE Plasma, GNOME's AppIndicator extension,
// waybar): the item under a name of its own, registered with the watcher,
// its menu exported over com.canonical.dbusmenu; the host shows it, check
// marks included. Such hosts report no double click and no place: two
// "activate" requests in a double-click interval count as one double
// click; a request for the context menu is left to the host's own showing
// of the exported menu, as the program does not know where the host wants
// it (under XWayland even the pointer position is stale). Nothing here
// waits for the bus: the name and the registration are asked for and their
// answers taken when they come.
class StatusNotifierItem : public QDBusVirtualObject, public TrayIcon {
  public:
    explicit StatusNotifierItem(QDBusConnection bus = QDBusConnection::sessionBus());
    ~StatusNotifierItem() override;

    bool add(const QIcon& icon, const QString& tip, QMenu& menu, Handler handler) override;
    void remove() override;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  private:
    void requestName(int triesLeft);
    void registerWithWatcher(const QString& service, int checksLeft);
    void checkRegistered(const QString& service, int checksLeft);
    void releaseName(const QString& service);
    QVariantMap itemProperties() const;

    QDBusConnection bus_;
    std::unique_ptr<DbusMenuExport> menu_;
    QString service_;
    QString tip_;
    QVariant pixmaps_;
    Handler handler_;
    ActivationPairing pairing_;
    QElapsedTimer clock_;
    // Each add() takes a name of its own; Qt's own tray item counts from 1.
    int serial_ = 100;
};

} // namespace vekta
