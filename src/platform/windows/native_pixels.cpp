/*
 * Converts a point by choosing a screen, taking the point's offset from that screen's top-left in
 * one coordinate system, scaling it by the device pixel ratio and adding the top-left in the
 * other. With no application or platform screen, the point comes back unchanged.
 */
#include "platform/windows/native_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformscreen.h>

#include <cmath>

namespace vekta {
namespace {

QPoint scaled(QPoint p, QPoint fromOrigin, QPoint toOrigin, double factor) {
    return toOrigin + QPoint(int(std::lround((p.x() - fromOrigin.x()) * factor)),
                             int(std::lround((p.y() - fromOrigin.y()) * factor)));
}

} // namespace

QPoint nativeFromLogical(QPoint logical) {
    if (!qGuiApp)
        return logical;
    QScreen* screen = QGuiApplication::screenAt(logical);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->handle())
        return logical;
    return scaled(logical, screen->geometry().topLeft(), screen->handle()->geometry().topLeft(),
                  screen->devicePixelRatio());
}

QPoint logicalFromNative(QPoint native) {
    if (!qGuiApp)
        return native;
    QScreen* found = nullptr;
    // Searched by hand because screenAt takes logical coordinates only.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->handle() && screen->handle()->geometry().contains(native)) {
            found = screen;
            break;
        }
    }
    if (!found)
        found = QGuiApplication::primaryScreen();
    if (!found || !found->handle())
        return native;
    return scaled(native, found->handle()->geometry().topLeft(), found->geometry().topLeft(),
                  1.0 / found->devicePixelRatio());
}

} // namespace vekta
