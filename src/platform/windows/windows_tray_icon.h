#pragma once

#include "tray/tray_icon.h"

#include <QMetaObject>

#include <memory>

class QSystemTrayIcon;

namespace vekta {

// The icon in the notification area through QSystemTrayIcon
// (Shell_NotifyIcon). The icon has no menu of its own: the right button
// released over it and a left double click are reported with the pointer's
// place, and the owner pops up its menu there. Windows closes a popup menu
// on a click elsewhere only when its program is in the foreground, so the
// menu's window takes the foreground as it opens (the shell lets the
// program whose icon was clicked do so).
class WindowsTrayIcon : public TrayIcon {
  public:
    WindowsTrayIcon();
    ~WindowsTrayIcon() override;

    bool add(const QIcon& icon, const QString& tip, QMenu& menu, Handler handler) override;
    void remove() override;

  private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    QMetaObject::Connection foreground_;
};

} // namespace vekta
