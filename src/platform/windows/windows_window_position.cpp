/*
 * Asks Windows where a shown widget's window actually sits, turning the native corner from
 * GetWindowRect into Qt's pixels, and hands moves of the window to Qt's system move.
 */
#include "platform/windows/windows_window_position.h"

#include "platform/windows/native_pixels.h"

#include <QWidget>
#include <QWindow>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vekta {

std::optional<QPoint> WindowsWindowPosition::actualPosition(const QWidget& window) const {
    const QWindow* handle = window.windowHandle();
    if (!handle || !window.isVisible())
        return std::nullopt;
    RECT rect{};
    // GetWindowRect measures the outer frame, so the corner includes any border the window has.
    if (!GetWindowRect(reinterpret_cast<HWND>(handle->winId()), &rect))
        return std::nullopt;
    return logicalFromNative(QPoint(rect.left, rect.top));
}

bool WindowsWindowPosition::startSystemMove(QWidget& window) {
    QWindow* handle = window.windowHandle();
    return handle && handle->startSystemMove();
}

} // namespace vekta
