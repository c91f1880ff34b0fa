#pragma once

#include "tray/tray_icon.h"

#include <memory>

class QObject;
class QSystemTrayIcon;

namespace vekta {

// The notification-area icon through QSystemTrayIcon, in one of two ways,
// chosen once at start like Qt chooses:
// - embedded in an X tray (XEmbed): the icon has no menu of its own; a right
//   button released over it and a double click are reported with the
//   pointer's place, and the owner pops up its menu there;
// - a StatusNotifierItem on the session bus, when a host is registered
//   there: the menu is exported over com.canonical.dbusmenu and the host
//   shows it, check marks included. Such hosts report no double click and
//   no place: two "activate" requests in a double-click interval count as
//   one double click; a request for the context menu is left to the host's
//   own showing of the exported menu, as the program does not know where
//   the host wants it (under XWayland even the pointer position is stale).
class QtTrayIcon : public TrayIcon {
  public:
    QtTrayIcon();
    ~QtTrayIcon() override;

    bool add(const QIcon& icon, const QString& tip, QMenu& menu, Handler handler) override;
    void remove() override;

    // True when a StatusNotifierItem host is registered on the session bus
    // now, which is when Qt puts the icon there instead of into an X tray.
    static bool statusNotifierHostRegistered();

  private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    // Turns the right button's press on the embedded icon into a menu at
    // its release.
    std::unique_ptr<QObject> releaseMenu_;
};

} // namespace vekta
