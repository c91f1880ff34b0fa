#pragma once

// The clock's menu as the desktop tests reach it: from the tray icon or by a
// right click on the clock window, with the items chosen by the keyboard.

#include "desktop_harness.h"

#include <QPoint>
#include <QStringList>

namespace vekta::desktop::menu {

// Keys that choose an item of the open menu. The first Down selects the first
// item, Down and Up skip the separators, Up from nothing selects the last item
// and Right opens the submenu at its first item.
inline const QStringList kAbout{QStringLiteral("Down"), QStringLiteral("Return")};
inline const QStringList kDate{QStringLiteral("Down"), QStringLiteral("Down"),
                               QStringLiteral("Right"), QStringLiteral("Down"),
                               QStringLiteral("Return")};
inline const QStringList kOnTop{QStringLiteral("Down"), QStringLiteral("Down"),
                                QStringLiteral("Down"), QStringLiteral("Down"),
                                QStringLiteral("Return")};
inline const QStringList kOptions{QStringLiteral("Down"), QStringLiteral("Down"),
                                  QStringLiteral("Down"), QStringLiteral("Down"),
                                  QStringLiteral("Down"), QStringLiteral("Return")};
inline const QStringList kQuit{QStringLiteral("Up"), QStringLiteral("Return")};

// Right-clicks at `point` and waits until the program `pid` shows its menu.
// The menu, empty when none opened in time.
std::optional<Window> openAt(qint64 pid, QPoint point, Millis deadline = 5s);
// Right-clicks the program's tray icon, once it is embedded, the same way.
std::optional<Window> openFromTray(qint64 pid, Millis deadline = 10s);
// Types `keys` into the open menu and waits until every menu of the program
// has closed. True when they did.
bool choose(qint64 pid, const QStringList& keys, Millis deadline = 5s);

} // namespace vekta::desktop::menu
