/*
 * Reports a visible window's top-left corner on the root window in Qt's device-independent pixels,
 * and hands window moves to Qt's system move.
 */
#include "platform/x11/x11_window_position.h"

#include "platform/x11/x11_display.h"

#include <QWidget>
#include <QWindow>

#include <cmath>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace vekta {

std::optional<QPoint> X11WindowPosition::actualPosition(const QWidget& window) const {
    Display* display = applicationX11Display();
    const QWindow* handle = window.windowHandle();
    if (!display || !handle || !window.isVisible())
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, Window(handle->winId()), DefaultRootWindow(display), 0, 0,
                               &x, &y, &child))
        return std::nullopt;
    // The X server counts device pixels, Qt device-independent ones.
    const double ratio = handle->devicePixelRatio();
    // Divides first, then rounds: at ratio 1.5 a device x of 301 becomes 200.67, returned as 201.
    return QPoint(int(std::lround(x / ratio)), int(std::lround(y / ratio)));
}

bool X11WindowPosition::startSystemMove(QWidget& window) {
    QWindow* handle = window.windowHandle();
    // False when the widget has no native window yet or when Qt cannot start the move.
    return handle && handle->startSystemMove();
}

} // namespace vekta
