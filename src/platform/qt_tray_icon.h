#pragma once

#include "platform/tray_icon.h"

#include <memory>

class QSystemTrayIcon;

namespace vekta {

// The notification-area icon through QSystemTrayIcon. It has no menu of its
// own: a right click is reported, and the owner pops up its menu.
class QtTrayIcon : public TrayIcon {
public:
    QtTrayIcon();
    ~QtTrayIcon() override;

    bool add(const QIcon& icon, const QString& tip, Handler handler) override;
    void remove() override;

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace vekta
