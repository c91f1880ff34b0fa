/*
 * Finds the application's X connection through Qt's native interface and tells whether that server
 * is XWayland, first by asking for its extension, then by the names Qt gives the screens.
 */
#include "platform/x11/x11_display.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>

#include <X11/Xlib.h>

namespace vekta {

_XDisplay* applicationX11Display() {
    // Checks qGuiApp first, since the native interface needs an application object; on another
    // platform the interface is absent and the result is null.
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool isXWayland(_XDisplay* display) {
    if (!display)
        return false;
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &eventBase, &errorBase))
        return true;
    // Before XWayland 23.1 there is no such extension; its outputs are named
    // XWAYLAND0, XWAYLAND1... (Debian 12's 22.1).
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [](const QScreen* screen) {
        return screen->name().startsWith(QLatin1String("XWAYLAND"));
    });
}

} // namespace vekta
