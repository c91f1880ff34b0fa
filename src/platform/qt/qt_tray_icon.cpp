#include "platform/qt/qt_tray_icon.h"

#include <QApplication>
#include <QCursor>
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

bool QtTrayIcon::add(const QIcon& icon, const QString& tip, QMenu&, Handler handler) {
    // The menu stays with the owner, who pops it up where the handler is told.
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(tip);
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
