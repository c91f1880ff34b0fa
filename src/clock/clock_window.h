#pragma once

#include "about/about_box.h"
#include "clock/button_hover.h"
#include "clock/digit_row.h"
#include "clock/own_move_check.h"
#include "clock/window_drag.h"
#include "clock/window_placement.h"
#include "geometry/twips.h"
#include "options/options_dialog.h"
#include "watchers/activity_service.h"
#include "reading/local_clock.h"
#include "app/services.h"
#include "tray/tray_icon.h"
#include "reading/second_tick.h"
#include "settings/settings_store.h"
#include "standby/pointer_control.h"
#include "state/shared_state.h"
#include "watchers/alarm_watcher.h"
#include "watchers/idle_watcher.h"
#include "watchers/sound_cues.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

class QMouseEvent;
class QTimer;

namespace vekta {

class TrayMenu;
class StandbyScreen;
class PictureBox;

// The clock window: a borderless black bar with the round mode button at its
// left end and the reading as a row of glyph pictures. It brings the program
// up in start() and takes it down in shutdown().
class ClockWindow : public QWidget {
    Q_OBJECT
public:
  ClockWindow(const Services& services, SharedState& shared, TrayMenu& trayMenu,
              QWidget* parent = nullptr);

  // Start-up: restores the reading and the place, draws the row, shows the window.
  void start();
  // Redraws the digit row for the current displayMode.
  void refreshReading();
  // The second timer's wake-up: on each new second of the wall clock (and
  // at once when the clock is set) redraws the reading, checks the alarm and
  // looks at the pointer; then sleeps until the next second.
  void onSecond();
  // Writes the position, removes the tray icon and ends the program.
  void shutdown();

  // Commands of the tray menu.
  void selectReading(std::int16_t mode);
  void showStandby();
  void toggleOnTop();
  void showOptions();
  void showAbout();
  void quit();
  // A click on the round button steps time, date, stardate, time.
  void stepReading();
  // Removes the tray icon.
  void removeTrayIcon();
  // The alarm watcher: rings once per alarm occurrence.
  void checkAlarm();
  // The idle watcher's look at the pointer: standby after the set idle
  // minutes without input and with a still pointer.
  void watchIdle();
  // Input somewhere on the desktop, from the activity service.
  void onActivity(const Activity& activity);
  // The hover timer: puts the button back to rest once the pointer has left.
  void settleModeButton();
  // The window rectangle in screen pixels, for the hover test.
  void updateWindowRect();

  // The standby screen, also the alarm screen; made on first use.
  StandbyScreen& standbyScreen();

  PointerControl pointerControl;

  // Window position in twips, as the settings store keeps it.
  double Left() const;
  double Top() const;
  void setLeft(double twips);
  void setTop(double twips);

  std::int16_t displayMode = 0;
  bool trayBusy = false;

  PictureBox* panel = nullptr;
  std::array<PictureBox*, kSlotCount> glyphSlots{};
  PictureBox* modeButton = nullptr;
  // The idle limit's deadline: one shot, armed anew after every restart
  // of the idle count.
  QTimer* idleTimer = nullptr;
  // A look at the pointer after motion, at most ten a second.
  QTimer* motionTimer = nullptr;
  QTimer* hoverTimer = nullptr;

  // The options dialog and the about box while they are open.
  OptionsDialog* optionsDialog() const { return options_; }
  AboutBox* aboutBox() const { return about_; }

  const DigitRowState& digitRow() const { return row_; }
  // When the idle count reaches its limit (monotonic milliseconds), if ahead.
  std::optional<std::int64_t> idleDeadlineMs() const {
      return idle_.deadlineMs(services_.clock.steadyMs());
  }
  const WindowDrag& drag() const { return drag_; }
  const WindowRectPx& windowRect() const { return windowRect_; }
  SettingsStore& settings() { return settings_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyDigitRow();
    // Puts the open dialogs in the clock's layer (on top or not) and above
    // the clock, `front` the topmost of them.
    void keepDialogsAbove(QWidget* front = nullptr);
    void refreshReading(const ClockReading& now);
    void checkAlarm(const ClockReading& now);
    void prepareForAlarm(const std::string& alarm, const std::string& alarmTime,
                         const LocalDateTime& now);
    void prepareStandbyScreen();
    void readIdleOptions();
    void lookAtPointer(std::int64_t atMs);
    void decideIdle();
    void armIdleDeadline();
    void onTrayEvent(TrayEvent event, QPoint globalPos);
    void popUpMenu(QPoint globalPos);
    void dragHandlePressed(QWidget* control, QMouseEvent* event);
    void dragHandleMoved(QWidget* control, QMouseEvent* event);
    void dragHandleReleased(QMouseEvent* event);
    // Hands the drag to the window manager where the program's own moves
    // have no effect.
    void handOverDrag();
    void buttonPressed(QMouseEvent* event);
    void buttonMoved(QMouseEvent* event);
    void buttonReleased(QMouseEvent* event);
    void showButtonLook();
    void markReadingAndStore();
    QPointF twipsIn(QWidget* control, QMouseEvent* event) const;
    void restorePosition();
    ScreenLayout screenLayout() const;
    // Brings the window back onto a screen after the screens changed.
    void keepOnScreen();
    TwipsPerPixel factors() const;
    void syncPosition();

    Services services_;
    SharedState& shared_;
    TrayMenu& trayMenu_;
    SettingsStore settings_;
    SoundCues cues_;
    WindowDrag drag_;
    OwnMoveCheck ownMoves_;
    QElapsedTimer sinceStart_;
    bool dragHandedOver_ = false;
    ButtonHover hover_;
    WindowRectPx windowRect_;
    QPointer<OptionsDialog> options_;
    QPointer<AboutBox> about_;
    StandbyScreen* standby_ = nullptr;
    AlarmWatcher alarm_;
    IdleWatcher idle_;
    SecondTick secondTick_;
    std::int64_t lastLookMs_ = 0;
    std::int64_t lastMotionMs_ = 0;
    // Where the idle deadline timer is armed for, while it runs.
    std::int64_t idleDeadlineMs_ = 0;
    DigitRowState row_ = initialDigitRow();
    DigitRowState shownRow_{};
    std::string shownText_;
    GlyphWidths glyphWidths_{};
    bool shutDown_ = false;
    bool standbyPrepared_ = false;
};

} // namespace vekta
