#pragma once

#include <QWidget>

class QAction;
class QMenu;

namespace vekta {

class Form2;

// The hidden owner of the tray menu and the program icon. It is never shown;
// its menu opens only as a pop-up.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);

    QMenu* MenuTask = nullptr; // "TaskMenü"
    QAction* mnuInfo = nullptr;
    QAction* Trenn3 = nullptr;
    QMenu* mnuDisp = nullptr;
    QAction* mnuTime[4] = {}; // indices 1..3 equal the display modes
    QAction* trenn4 = nullptr;
    QAction* mnuStandby = nullptr;
    QAction* trenn = nullptr;
    QAction* mnuOnTop = nullptr;
    QAction* mnuOptions = nullptr;
    QAction* Trenn1 = nullptr;
    QAction* mnuEnde = nullptr;

    // Clears the three reading marks in order, then marks mnuTime(mode) when
    // that item exists.
    void markReading(int mode);

    // The item handlers: each runs the clock window's command of its name.
    void connectCommands(Form2& clock);
};

} // namespace vekta
