#include "platform/windows/windows_tray_icon.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <cstdio>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vekta {

WindowsTrayIcon::WindowsTrayIcon() = default;

WindowsTrayIcon::~WindowsTrayIcon() {
    remove();
}

bool WindowsTrayIcon::add(const QIcon& icon, const QString& tip, QMenu& menu, Handler handler) {
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(tip);
    // Queued: the handler's menu may run "Beenden", whose remove() deletes
    // the icon while its own message handler is still running.
    QObject::connect(
        icon_.get(), &QSystemTrayIcon::activated, qApp,
        [handler](QSystemTrayIcon::ActivationReason reason) {
            // A click on the notification area first takes the activation
            // from the clock, if it had it. Qt hands that on to the
            // application only after the queued calls of this turn: left
            // waiting, it would come while the menu is open, and an
            // application that turns inactive closes every popup. It is let
            // through before the menu opens.
            QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::ExcludeUserInputEvents);
            if (reason == QSystemTrayIcon::DoubleClick)
                handler(TrayEvent::LeftDoubleClick, QCursor::pos());
            else if (reason == QSystemTrayIcon::Context)
                handler(TrayEvent::RightButton, QCursor::pos());
        },
        Qt::QueuedConnection);
    QObject::disconnect(foreground_);
    foreground_ = QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] {
        // Once the menu is on screen: its window must exist and show.
        QTimer::singleShot(0, &menu, [&menu] {
            if (menu.isVisible())
                SetForegroundWindow(reinterpret_cast<HWND>(menu.winId()));
        });
    });
    icon_->show();
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (!available)
        std::fprintf(stderr,
                     "vekta-dezez: no notification area; right-click the clock for its menu\n");
    return available;
}

void WindowsTrayIcon::remove() {
    QObject::disconnect(foreground_);
    if (icon_) {
        icon_->hide();
        icon_.reset();
    }
}

} // namespace vekta
