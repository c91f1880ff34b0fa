#include "platform/windows/windows_pointer.h"

#include "platform/windows/native_pixels.h"

#include <QWidget>

#include <algorithm>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vekta {

WindowsPointer::~WindowsPointer() {
    if (clipped_)
        ClipCursor(nullptr);
}

std::optional<PixelPoint> WindowsPointer::position() const {
    POINT p{};
    // Fails on a desktop the program cannot see (the secure desktop of the
    // lock screen or of a consent prompt).
    if (!GetCursorPos(&p))
        return std::nullopt;
    const QPoint logical = logicalFromNative(QPoint(p.x, p.y));
    return PixelPoint{logical.x(), logical.y()};
}

void WindowsPointer::setPosition(PixelPoint p) {
    const QPoint native = nativeFromLogical(QPoint(p.x, p.y));
    SetCursorPos(native.x(), native.y());
}

std::optional<PixelPoint> WindowsPointer::clientToScreen(ControlHandle control,
                                                         PixelPoint client) const {
    const auto* widget = static_cast<const QWidget*>(control);
    if (!widget)
        return std::nullopt;
    const QPoint p = widget->mapToGlobal(QPoint(client.x, client.y));
    return PixelPoint{p.x(), p.y()};
}

void WindowsPointer::clipTo(const PixelBounds& bounds) {
    // An empty rectangle holds the pointer on its top-left pixel.
    const QPoint topLeft = nativeFromLogical(QPoint(bounds.left, bounds.top));
    const QPoint bottomRight = nativeFromLogical(
        QPoint(std::max(bounds.right, bounds.left + 1), std::max(bounds.bottom, bounds.top + 1)));
    RECT rect{topLeft.x(), topLeft.y(), std::max<LONG>(bottomRight.x(), topLeft.x() + 1),
              std::max<LONG>(bottomRight.y(), topLeft.y() + 1)};
    // ClipCursor moves the pointer inside first, as a confinement should.
    clipped_ = ClipCursor(&rect) != 0;
}

int WindowsPointer::showCursor(bool show) {
    return ShowCursor(show ? TRUE : FALSE);
}

} // namespace vekta
