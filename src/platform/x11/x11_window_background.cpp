/*
 * Sets the window's X background pixel to the default screen's black, then clears the window so
 * the server repaints it at once. Gives false without an X display or a native handle.
 */
#include "platform/x11/x11_window_background.h"

#include "platform/x11/x11_display.h"

#include <QWindow>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace vekta {

bool X11WindowBackground::fillBlack(QWindow& window) {
    Display* display = applicationX11Display();
    if (!display || !window.handle())
        return false;
    const auto id = ::Window(window.winId());
    XSetWindowBackground(display, id, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, id);
    XFlush(display);
    return true;
}

} // namespace vekta
