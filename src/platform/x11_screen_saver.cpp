#include "platform/x11_screen_saver.h"

#include "platform/x11_display.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>

#include <cstdio>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace vekta {
namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

bool hasScreenSaverExtension(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    return display && XScreenSaverQueryExtension(display, &eventBase, &errorBase);
}

} // namespace

X11ScreenSaver::X11ScreenSaver() = default;

X11ScreenSaver::~X11ScreenSaver() {
    release();
}

void X11ScreenSaver::inhibit() {
    if (held_)
        return;
    held_ = true;

    if (Display* display = applicationX11Display(); hasScreenSaverExtension(display)) {
        // Suspending stops the idle timer but does not end a saver already
        // showing; the reset does.
        XScreenSaverSuspend(display, True);
        XResetScreenSaver(display);
        XFlush(display);
        suspended_ = true;
    }
    inhibitOnSessionBus();
}

void X11ScreenSaver::release() {
    if (!held_)
        return;
    held_ = false;

    if (suspended_) {
        if (Display* display = applicationX11Display()) {
            XScreenSaverSuspend(display, False);
            XFlush(display);
        }
        suspended_ = false;
    }
    if (cookie_) {
        uninhibitOnSessionBus(*cookie_);
        cookie_.reset();
    }
    // An inhibit still on its way is given back when its answer arrives.
}

void X11ScreenSaver::inhibitOnSessionBus() {
    if (pendingInhibit_)
        return; // the earlier request's answer decides
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "vekta-dezez: no session bus; the screen saver is held off "
                                 "through the X server only\n");
        }
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("VEKTA-Dezez") << QStringLiteral("Standby-Modus");
    // Asked without waiting: a desktop that is slow to answer must not
    // hold up the screen.
    pendingInhibit_ = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call));
    QObject::connect(pendingInhibit_.get(), &QDBusPendingCallWatcher::finished,
                     [this](QDBusPendingCallWatcher* watcher) {
                         const QDBusPendingReply<unsigned> reply = *watcher;
                         if (reply.isValid()) {
                             if (held_)
                                 cookie_ = reply.value();
                             else
                                 uninhibitOnSessionBus(reply.value());
                         }
                         // Without a service, the X suspend holds the saver alone.
                         pendingInhibit_.release()->deleteLater();
                     });
}

void X11ScreenSaver::uninhibitOnSessionBus(unsigned cookie) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    bus.send(call);
}

} // namespace vekta
