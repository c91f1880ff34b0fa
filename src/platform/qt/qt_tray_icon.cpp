#include "platform/qt/qt_tray_icon.h"

#include "tray/activation_pairing.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>

#include <cstdio>

namespace vekta {
namespace {

// Qt's embedded tray icon reports the right button at its press. A menu
// that opens at the press runs the item under the pointer at the release:
// a slip of the hand while pressing ends the program through "Beenden".
// This filter swallows the press on the icon's window (whichever window Qt
// makes for it, also when a tray comes up later) and reports the release.
class MenuAtRelease : public QObject {
  public:
    explicit MenuAtRelease(TrayIcon::Handler handler) : handler_(std::move(handler)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton || !watched->inherits("QSystemTrayIconSys"))
            return false;
        if (type == QEvent::MouseButtonRelease) {
            // Queued: the menu may run "Beenden", whose remove() deletes the
            // icon's window while its own mouse handler is still running.
            const QPoint at = mouse->globalPosition().toPoint();
            QMetaObject::invokeMethod(
                qApp, [handler = handler_, at] { handler(TrayEvent::RightButton, at); },
                Qt::QueuedConnection);
        }
        return true;
    }

  private:
    TrayIcon::Handler handler_;
};

} // namespace

QtTrayIcon::QtTrayIcon() = default;

QtTrayIcon::~QtTrayIcon() {
    remove();
}

bool QtTrayIcon::statusNotifierHostRegistered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                           QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.kde.StatusNotifierWatcher"), bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

bool QtTrayIcon::add(const QIcon& icon, const QString& tip, QMenu& menu, Handler handler) {
    const bool statusNotifier = statusNotifierHostRegistered();
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(tip);
    if (statusNotifier) {
        // Set before show(): the menu is exported with the item.
        icon_->setContextMenu(&menu);
        auto pairing = std::make_shared<ActivationPairing>(QApplication::doubleClickInterval());
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        QObject::connect(
            icon_.get(), &QSystemTrayIcon::activated, qApp,
            [handler, pairing, clock](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && pairing->activate(clock->elapsed()))
                    handler(TrayEvent::LeftDoubleClick, QPoint());
            },
            Qt::QueuedConnection);
    } else {
        // Queued: the handler's menu may run "Beenden", whose remove()
        // deletes the icon's window while that window's own mouse handler
        // is still running. The pointer is over the icon's X window, so the
        // X server knows its place.
        QObject::connect(
            icon_.get(), &QSystemTrayIcon::activated, qApp,
            [handler](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick)
                    handler(TrayEvent::LeftDoubleClick, QCursor::pos());
            },
            Qt::QueuedConnection);
        releaseMenu_ = std::make_unique<MenuAtRelease>(handler);
        qApp->installEventFilter(releaseMenu_.get());
    }
    icon_->show();
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (!available)
        std::fprintf(stderr,
                     "vekta-dezez: no notification area; right-click the clock for its menu\n");
    return available;
}

void QtTrayIcon::remove() {
    releaseMenu_.reset();
    if (icon_) {
        icon_->hide();
        icon_.reset();
    }
}

} // namespace vekta
