/*
 * Reads screen geometry and pixel density from Qt's screen list, with the primary screen as the
 * fallback, and turns every later geometry, added-screen, removed-screen or primary-screen change
 * into a call of one callback.
 */
#include "platform/qt/qt_screen_metrics.h"

#include <QGuiApplication>
#include <QScreen>

namespace vekta {
namespace {

PixelRect toPixelRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

TwipsPerPixel QtScreenMetrics::twipsPerPixel() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A missing screen or a non-positive DPI gives the default value instead of a division by
    // zero.
    if (!screen || screen->logicalDotsPerInchX() <= 0 || screen->logicalDotsPerInchY() <= 0)
        return {};
    // A twip is 1/1440 inch, so 96 logical DPI gives 15 twips per pixel.
    return {1440.0 / screen->logicalDotsPerInchX(), 1440.0 / screen->logicalDotsPerInchY()};
}

PixelRect QtScreenMetrics::primaryScreen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? toPixelRect(screen->geometry()) : PixelRect{0, 0, 640, 480};
}

std::vector<PixelRect> QtScreenMetrics::screens() const {
    std::vector<PixelRect> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.push_back(toPixelRect(screen->geometry()));
    return result;
}

PixelRect QtScreenMetrics::workAreaAt(int x, int y) const {
    // A point outside every screen falls back to the primary screen's work area.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? toPixelRect(screen->availableGeometry()) : PixelRect{0, 0, 640, 480};
}

void QtScreenMetrics::watchChanges(std::function<void()> changed) {
    auto* app = qGuiApp;
    const auto watch = [changed](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, screen, [changed] { changed(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // A screen added later is watched first, so its own geometry changes also reach the callback.
    QObject::connect(app, &QGuiApplication::screenAdded, app, [changed, watch](QScreen* screen) {
        watch(screen);
        changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, app, [changed] { changed(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, [changed] { changed(); });
}

} // namespace vekta
