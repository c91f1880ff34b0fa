#pragma once

#include "app/services.h"
#include "clock/clock_window.h"
#include "reading/local_clock.h"
#include "reading/second_tick.h"
#include "settings/settings_store.h"
#include "tray/tray_icon.h"
#include "tray/tray_menu.h"
#include "watchers/alarm_check.h"
#include "watchers/idle_standby.h"
#include "watchers/sound_cues.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

namespace vekta {

class AboutBox;
class OptionsDialog;
class StandbyScreen;

// The program: brings it up in start() and takes it down in shutdown(),
// runs the commands of the menu and the round button, and wakes on each
// second to show the reading, look for idle time and check the alarm. It
// owns the windows and is the only part that knows more than one of them.
class ClockApp : public QObject {
    Q_OBJECT
  public:
    explicit ClockApp(const Services& services, QObject* parent = nullptr);
    ~ClockApp() override;

    // Restores the reading, the place and the on-top state, shows the clock
    // and the tray icon, and starts the second tick and the watchers.
    void start();
    // Stores the clock's place, removes the tray icon and ends the program.
    void shutdown();
    // A second start of the program: the running clock comes forward.
    void bringForward();

    // The commands.
    void selectReading(int mode);
    // The round button: time, date, stardate, time.
    void stepReading();
    void showStandby();
    void toggleOnTop();
    void showOptions();
    void showAbout();
    void quit();

  private:
    IdleStandby::Hooks idleHooks();
    // The stored values as the start uses them.
    int storedReading() const;
    StoredPosition storedPlace() const;
    bool storedOnTop() const;
    // The settings file answered after the start went on without it.
    void takeInLateValues();
    void storeStartPlace();
    // How long the start waits for the clock's first frame at the most.
    static constexpr int kFirstFrameWaitMs = 500;
    void afterFirstFrame(std::function<void()> call);
    void finishStart();
    void storePlace();
    // Where the idle watcher's looks can miss the pointer, as the sources of
    // input tell it now; said once when standby can never come of idle time.
    void takePointerSight();
    void onSecond();
    void showReading(const ClockReading& now);
    void storeReading();
    void setOnTop(bool on);
    void checkAlarm(const ClockReading& now);
    void readIdleOptions();
    void onTrayEvent(TrayEvent event, QPoint globalPos);
    StandbyScreen& standbyScreen();
    void closeMenus();
    bool standbyActive() const;
    void prepareStandbyScreen();
    // Puts the open dialogs in the clock's layer (on top or not) and above
    // the clock, `front` the topmost of them.
    void keepDialogsAbove(QWidget* front = nullptr);

    Services services_;
    SettingsStore settings_;
    SoundCues cues_;
    TrayMenu trayMenu_;
    ClockWindow window_;
    StandbyScreen* standby_ = nullptr;
    QPointer<OptionsDialog> options_;
    QPointer<AboutBox> about_;
    AlarmCheck alarm_;
    IdleStandby idle_;
    SecondTick secondTick_;
    int displayMode_ = 1;
    bool onTop_ = false;
    bool trayBusy_ = false;
    // When the menu last closed without a choice (steady milliseconds).
    std::optional<std::int64_t> menuClosedAtMs_;
    bool shutDown_ = false;
    // The stored values have been read; until then the start's defaults are
    // not written over them, and what the user changes meanwhile wins.
    bool valuesKnown_ = true;
    bool readingChosen_ = false;
    bool dragged_ = false;
    bool onTopChosen_ = false;
    bool standbyPrepared_ = false;
    bool saidPointerUnseen_ = false;
    // The first frame is out and the sources of input are watched.
    bool inputWatched_ = false;
};

} // namespace vekta
