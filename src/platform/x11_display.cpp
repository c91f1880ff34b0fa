/*
 * Finds the Xlib display Qt itself uses, or null when there is no Qt GUI application or it is not
 * on X11. Also tells whether that server carries the XWAYLAND extension.
 */
#include "platform/x11_display.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace vekta {

_XDisplay* applicationX11Display() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool isXWayland(_XDisplay* display) {
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    return display && XQueryExtension(display, "XWAYLAND", &opcode, &eventBase, &errorBase);
}

} // namespace vekta
