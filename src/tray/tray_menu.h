#pragma once

#include <QWidget>

class QAction;
class QMenu;

namespace vekta {

// The hidden owner of the tray menu and the program icon. It is never shown;
// its menu opens only as a pop-up. Each item sends the command of its name.
class TrayMenu : public QWidget {
    Q_OBJECT
  public:
    explicit TrayMenu(QWidget* parent = nullptr);

    // "TaskMenü", for the notification area and the right click on the clock.
    QMenu& menu() const { return *menu_; }

    // Clears the three reading marks in order, then marks the item of `mode`
    // when there is one (1 time, 2 date, 3 stardate).
    void markReading(int mode);
    void markOnTop(bool on);

  signals:
    void aboutChosen();
    void readingChosen(int mode);
    void standbyChosen();
    // "Immer im Vordergrund": its mark still shows the state before the click.
    void onTopChosen();
    void optionsChosen();
    void quitChosen();

  private:
    QMenu* menu_ = nullptr;
    QAction* readingItems_[4] = {}; // indices 1..3 equal the display modes
    QAction* onTopItem_ = nullptr;
};

} // namespace vekta
