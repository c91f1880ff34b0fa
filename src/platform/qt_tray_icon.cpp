/*
 * Shows the notification-area icon through QSystemTrayIcon and forwards double clicks and context
 * requests, with the cursor position, to the handler given to add; remove hides and deletes the
 * icon, and the destructor calls it.
 */
#include "platform/qt_tray_icon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QSystemTrayIcon>

#include <cstdio>

namespace vekta {

QtTrayIcon::QtTrayIcon() = default;

QtTrayIcon::~QtTrayIcon() { remove(); }

bool QtTrayIcon::add(const QIcon& icon, const QString& tip, Handler handler) {
    // A second add replaces the icon, deleting the earlier one together with its connection.
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(tip);
    // Queued: the handler's menu may run "Beenden", whose remove() deletes the
    // icon's window while that window's own mouse handler is still running.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, qApp,
                     [handler](QSystemTrayIcon::ActivationReason reason) {
                         // Any other reason, such as a single click, is ignored.
                         if (reason == QSystemTrayIcon::DoubleClick)
                             handler(TrayEvent::LeftDoubleClick, QCursor::pos());
                         else if (reason == QSystemTrayIcon::Context)
                             handler(TrayEvent::RightButton, QCursor::pos());
                     }, Qt::QueuedConnection);
    icon_->show();
    // The icon is shown even without a tray; false tells the caller that only the clock's own
    // right-click menu is reachable.
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (!available)
        std::fprintf(stderr, "vekta-dezez: no notification area; right-click the clock for its menu\n");
    return available;
}

// A second call does nothing, since icon_ is empty after the first.
void QtTrayIcon::remove() {
    if (icon_) {
        icon_->hide();
        icon_.reset();
    }
}

} // namespace vekta
