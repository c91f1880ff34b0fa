#pragma once

#include "tray/tray_icon.h"

#include <memory>

class QObject;
class QSystemTrayIcon;

namespace vekta {

// The icon embedded in an X tray (XEmbed) through QSystemTrayIcon: it has no
// menu of its own; a right button released over it and a double click are
// reported with the pointer's place, and the owner pops up its menu there.
// An icon added while no X tray is there is embedded when one comes up.
// Notification areas on the session bus are served by StatusNotifierItem
// (platform/dbus); Qt's own choice between the two is made once, at the
// first QSystemTrayIcon, so that one is made only when no host is on the
// bus (TrayChooser sees to that) and Qt settles on the X tray.
class QtTrayIcon : public TrayIcon {
  public:
    QtTrayIcon();
    ~QtTrayIcon() override;

    bool add(const QIcon& icon, const QString& tip, QMenu& menu, Handler handler) override;
    void remove() override;

  private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    // Turns the right button's press on the embedded icon into a menu at
    // its release.
    std::unique_ptr<QObject> releaseMenu_;
};

} // namespace vekta
