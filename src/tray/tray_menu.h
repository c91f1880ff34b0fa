#pragma once

#include <QWidget>

class QAction;
class QMenu;

namespace vekta {

class ClockWindow;

// The hidden owner of the tray menu and the program icon. It is never shown;
// its menu opens only as a pop-up.
class TrayMenu : public QWidget {
    Q_OBJECT
  public:
    explicit TrayMenu(QWidget* parent = nullptr);

    QMenu* menu = nullptr; // "TaskMenü"
    QAction* aboutItem = nullptr;
    QAction* aboutSeparator = nullptr;
    QMenu* readingMenu = nullptr;
    QAction* readingItems[4] = {}; // indices 1..3 equal the display modes
    QAction* readingSeparator = nullptr;
    QAction* standbyItem = nullptr;
    QAction* standbySeparator = nullptr;
    QAction* onTopItem = nullptr;
    QAction* optionsItem = nullptr;
    QAction* exitSeparator = nullptr;
    QAction* exitItem = nullptr;

    // Clears the three reading marks in order, then marks readingItems(mode) when
    // that item exists.
    void markReading(int mode);

    // The item handlers: each runs the clock window's command of its name.
    void connectCommands(ClockWindow& clock);
};

} // namespace vekta
