#include "clock_menu.h"

#include <QElapsedTimer>
#include <QThread>

namespace vekta::desktop::menu {

namespace {

// Qt reports a press that follows the last one at the same place within its
// double-click interval (400 ms) as a double click, and a right double click
// opens no menu. A right click at the place of the previous one waits until
// the interval has passed.
void keepApartFromLastClick(QPoint point) {
    static QElapsedTimer sinceLast;
    static QPoint last;
    constexpr qint64 kQuiet = 600;
    if (sinceLast.isValid() && (point - last).manhattanLength() < 20 &&
        sinceLast.elapsed() < kQuiet)
        QThread::msleep(static_cast<unsigned long>(kQuiet - sinceLast.elapsed()));
    last = point;
    sinceLast.start();
}

} // namespace

std::optional<Window> openAt(qint64 pid, QPoint point, Millis deadline) {
    keepApartFromLastClick(point);
    if (!xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
                  QString::number(point.y()), QStringLiteral("click"), QStringLiteral("3")})
             .ok())
        return std::nullopt;
    std::optional<Window> menu;
    waitUntil(
        [&] {
            const auto popups = popupWindows(pid);
            if (!popups.empty())
                menu = popups.front();
            return menu.has_value();
        },
        deadline);
    return menu;
}

std::optional<Window> openFromTray(qint64 pid, Millis deadline) {
    const auto icon = findTrayIcon(programWmClass(), deadline);
    if (!icon)
        return std::nullopt;
    return openAt(pid, icon->geometry.center(), deadline);
}

bool choose(qint64 pid, const QStringList& keys, Millis deadline) {
    // While a menu is open the program takes every key typed into its
    // windows, and the menu grabs the keyboard once it is mapped.
    if (!xdotool(QStringList{QStringLiteral("key")} + keys).ok())
        return false;
    return waitUntil([&] { return popupWindows(pid).empty(); }, deadline);
}

} // namespace vekta::desktop::menu
