#pragma once

#include <QPoint>

#include <functional>

class QIcon;
class QMenu;
class QString;

namespace vekta {

// What the user did over the notification-area icon that the program acts on.
enum class TrayEvent { LeftDoubleClick, RightButton };

// One icon in the desktop's notification area.
class TrayIcon {
  public:
    using Handler = std::function<void(TrayEvent, QPoint globalPos)>;
    virtual ~TrayIcon() = default;
    // Shows the icon; false when the desktop has no notification area now.
    // The icon appears by itself when a notification area comes up later.
    // Where the notification area shows menus itself (StatusNotifierItem
    // hosts), it is handed `menu`; there the handler gets no RightButton.
    virtual bool add(const QIcon& icon, const QString& tip, QMenu& menu, Handler handler) = 0;
    virtual void remove() = 0;
};

} // namespace vekta
