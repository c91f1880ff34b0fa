#include "app/clock_app.h"

#include "about/about_box.h"
#include "app/wall_clock_timer.h"
#include "app/z_order.h"
#include "clock/taskbar_presence.h"
#include "options/options_dialog.h"
#include "reading/display_text.h"
#include "settings/number_conversion.h"
#include "standby/standby_screen.h"
#include "watchers/activity_service.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace vekta {

ClockApp::ClockApp(const Services& services, QObject* parent)
    : QObject(parent), services_(services), settings_(services.settings),
      cues_(services.sound, services.programFolder),
      window_(services.screens, services.windowPosition, services.pointer, services.clock),
      alarm_(settings_), idle_(services.clock, services.pointer, services.timers, idleHooks()) {
    connect(&window_, &ClockWindow::modeButtonClicked, this, &ClockApp::stepReading);
    connect(&window_, &ClockWindow::menuRequested, this,
            [this](QPoint at) { onTrayEvent(TrayEvent::RightButton, at); });
    connect(&window_, &ClockWindow::pressed, this, [this] { keepDialogsAbove(); });
    connect(&window_, &ClockWindow::closeRequested, this, &ClockApp::shutdown);
    // Stored at once, so that an X server that goes away before the program
    // can end loses no drag.
    connect(&window_, &ClockWindow::dragEnded, this, [this] {
        dragged_ = true;
        storePlace();
    });

    connect(&trayMenu_, &TrayMenu::aboutChosen, this, &ClockApp::showAbout);
    connect(&trayMenu_, &TrayMenu::readingChosen, this, &ClockApp::selectReading);
    connect(&trayMenu_, &TrayMenu::standbyChosen, this, &ClockApp::showStandby);
    connect(&trayMenu_, &TrayMenu::onTopChosen, this, &ClockApp::toggleOnTop);
    connect(&trayMenu_, &TrayMenu::optionsChosen, this, &ClockApp::showOptions);
    connect(&trayMenu_, &TrayMenu::quitChosen, this, &ClockApp::quit);

    services_.secondTimer.onWake([this] { onSecond(); });
}

ClockApp::~ClockApp() {
    // A file that answers only now finds no one to tell.
    services_.settings.valuesToCome({});
}

IdleStandby::Hooks ClockApp::idleHooks() {
    return {[this] { return standbyActive(); },
            [this] {
                cues_.playStandbyCue();
                standbyScreen().showStandby();
            },
            [this] { prepareStandbyScreen(); },
            [this] { return services_.activity.inputGoingOn(); }};
}

// A stored reading that is not 1, 2 or 3 shows the time; the stored value
// stays until the user next chooses a reading.
int ClockApp::storedReading() const {
    const auto mode = toInt16(settings_.read(Setting::Reading));
    return (mode && *mode >= kModeTime && *mode <= kModeStardate) ? int{*mode} : int{kModeTime};
}

StoredPosition ClockApp::storedPlace() const {
    return {toSingle(settings_.read(Setting::X)), toSingle(settings_.read(Setting::Y)),
            toSingle(settings_.read(Setting::XBackup)), toSingle(settings_.read(Setting::YBackup))};
}

// A value that is not a number counts as on, as a test that cannot be
// evaluated always has.
bool ClockApp::storedOnTop() const {
    const auto onTop = toDouble(settings_.read(Setting::OnTop));
    return !onTop || *onTop == 1;
}

void ClockApp::start() {
    // A settings file that does not answer yet leaves the defaults for now;
    // its values are taken in when they come.
    valuesKnown_ = !services_.settings.valuesToCome([this] {
        QMetaObject::invokeMethod(this, &ClockApp::takeInLateValues, Qt::QueuedConnection);
    });
    displayMode_ = storedReading();
    window_.placeAtStart(storedPlace());
    trayMenu_.markReading(displayMode_);
    showReading(services_.clock.read());
    window_.setWindowState(Qt::WindowNoState);
    services_.taskbar.keepOff(window_);
    window_.show();
    if (storedOnTop())
        setOnTop(true);

    // The first tick comes from the event loop, at once.
    readIdleOptions();
    services_.secondTimer.arm(services_.clock.read().wall());

    // What can wait for the first frame waits for it: the tray icon, the
    // stored backup of the place (a write to the disk) and the sources of
    // input (connections of their own to the display and the compositor).
    afterFirstFrame([this] { finishStart(); });
}

// Once the clock window has been painted for the first time (or shortly
// after the start if it never is, unmapped by the window manager): the
// call runs after that paint has gone to the screen.
void ClockApp::afterFirstFrame(std::function<void()> call) {
    struct FirstPaint : QObject {
        std::function<void()> call;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                runSoon();
            return false;
        }
        void runSoon() {
            if (!call)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, c = std::move(call)] {
                    c();
                    deleteLater();
                },
                Qt::QueuedConnection);
            call = nullptr;
        }
    };
    auto* first = new FirstPaint;
    first->setParent(this);
    first->call = std::move(call);
    window_.installEventFilter(first);
    QTimer::singleShot(kFirstFrameWaitMs, first, [first] { first->runSoon(); });
}

void ClockApp::finishStart() {
    if (shutDown_)
        return;
    services_.tray.add(trayMenu_.windowIcon(), QStringLiteral("VEKTA-Dezez"), trayMenu_.menu(),
                       [this](TrayEvent e, QPoint at) { onTrayEvent(e, at); });
    if (valuesKnown_)
        storeStartPlace();

    inputWatched_ = true;
    // The idle count started with the program; input anywhere restarts it.
    services_.activity.watch([this](const Activity& a) { idle_.onActivity(a); });
    // A source that asked the compositor without waiting answers later.
    services_.activity.onAnswer([this](bool) { takePointerSight(); });
    takePointerSight();
}

void ClockApp::takePointerSight() {
    const bool unseen = idle_.setPointerSight(services_.activity.pointerSight());
    if (unseen && !saidPointerUnseen_)
        std::fprintf(stderr, "vekta-dezez: the compositor reports no idle time and XWayland cannot "
                             "see the pointer over Wayland windows; no standby after idle time\n");
    saidPointerUnseen_ = saidPointerUnseen_ || unseen;
}

void ClockApp::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    idle_.stop();
    // The default place is not stored over the user's before the file has
    // answered; a drag meanwhile is the user's own.
    if (valuesKnown_ || dragged_)
        storePlace();
    services_.tray.remove();
    QCoreApplication::exit(0);
}

// The settings file answered after the start went on with the defaults:
// what the user has not changed since is taken from it, the place judged by
// the start's rules, and the start's backup place is written now.
void ClockApp::takeInLateValues() {
    if (valuesKnown_ || shutDown_)
        return;
    valuesKnown_ = true;
    if (!readingChosen_) {
        displayMode_ = storedReading();
        trayMenu_.markReading(displayMode_);
        showReading(services_.clock.read());
    }
    if (!dragged_) {
        window_.placeAtStart(storedPlace());
        storeStartPlace();
    }
    if (!onTopChosen_ && storedOnTop() != onTop_)
        setOnTop(!onTop_);
    if (options_)
        options_->takeStoredValues();
}

// Where this start placed the clock: the way back should a stored place
// ever be out of reach.
void ClockApp::storeStartPlace() {
    const TwipsPoint place = window_.place();
    settings_.write(
        {{Setting::XBackup, numberText(place.x)}, {Setting::YBackup, numberText(place.y)}});
}

void ClockApp::storePlace() {
    const TwipsPoint place = window_.placeToStore();
    const SettingWrite values[] = {{Setting::X, numberText(place.x)},
                                   {Setting::Y, numberText(place.y)}};
    // The place stored at the end of the last drag is not written again at
    // the end of the program: an end with nothing new to save touches no
    // disk, and waits for none.
    if (!settings_.holds(values))
        settings_.write(values);
}

// The clock comes to the front, but never over a dialog the user has open:
// the dialogs go back above it and the topmost keeps the keyboard, so that
// what was being typed there goes on.
void ClockApp::bringForward() {
    window_.raise();
    QWidget* front = about_ ? static_cast<QWidget*>(about_) : options_;
    if (options_ && about_ && options_->isActiveWindow())
        front = options_;
    keepDialogsAbove(front);
    (front ? front : static_cast<QWidget*>(&window_))->activateWindow();
}

// ---- The second -----------------------------------------------------------

// On each new second of the wall clock (and at once when the clock is set):
// the reading, the options of the idle watcher, a look at the pointer and
// the alarm; then the timer sleeps until the next second.
void ClockApp::onSecond() {
    if (shutDown_)
        return;
    const ClockReading now = services_.clock.read();
    const TickPlan plan = secondTick_.onWake(now.wall());
    services_.secondTimer.arm(plan.wakeAt);
    if (!plan.refresh)
        return;
    showReading(now);
    if (standby_)
        standby_->onSecond();
    readIdleOptions();
    // A pointer warped by another program sends no motion: this look sees it.
    // The first look waits for the first frame, as the other sources of
    // input do: on X11 it opens a connection of its own to the display.
    if (inputWatched_)
        idle_.lookOnSecond();
    // Last: an alarm screen waits here until it is closed.
    checkAlarm(now);
}

void ClockApp::showReading(const ClockReading& now) {
    // Nothing is drawn behind the standby screen: the clock catches up when
    // the screen closes.
    if (standby_ && standby_->isVisible())
        return;
    if (const auto text = readingText(displayMode_, services_.clock, now.local))
        window_.showReading(displayMode_, *text);
}

void ClockApp::readIdleOptions() {
    idle_.setOptions(settings_.read(Setting::IdleStandby), settings_.read(Setting::IdleLimit));
}

void ClockApp::checkAlarm(const ClockReading& now) {
    if (shutDown_)
        return;
    const bool screenUp = standby_ && standby_->isShownModally();
    const bool inStandby = standbyActive();
    const AlarmStep step = alarm_.check(now, inStandby, screenUp && !inStandby);
    if (step.prepare)
        prepareStandbyScreen();
    switch (step.decision.action) {
    case AlarmAction::None:
        break;
    case AlarmAction::OpenAlarmScreen:
        closeMenus();
        standbyScreen().showAlarmMessage(step.decision.message);
        cues_.playAlarmCue();
        standbyScreen().showModal();
        break;
    case AlarmAction::ChangeLines:
        cues_.playAlarmCue();
        standbyScreen().showAlarmMessage(step.decision.message);
        break;
    }
}

// ---- The standby screen ---------------------------------------------------

// A menu left open would stay drawn above the full-screen alarm screen and
// still be open once it has closed.
void ClockApp::closeMenus() {
    for (int i = 0; i < 8; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
}

StandbyScreen& ClockApp::standbyScreen() {
    if (!standby_) {
        standby_ = new StandbyScreen(services_.clock, services_.pointer, services_.screenSaver,
                                     services_.screens, services_.windowBackground, &window_);
        connect(standby_, &StandbyScreen::closed, this, [this] {
            showReading(services_.clock.read());
            keepDialogsAbove();
        });
    }
    return *standby_;
}

bool ClockApp::standbyActive() const {
    return standby_ && standby_->inStandbyUse();
}

// The standby screen's first showing would build the window, load fonts and
// connect to the sound server in the moment it is due. A few seconds before
// the alarm or the idle limit that is done instead; at rest, far from both,
// nothing more is held.
void ClockApp::prepareStandbyScreen() {
    if (standbyPrepared_)
        return;
    standbyPrepared_ = true;
    standbyScreen().prepare();
    cues_.prepare();
}

// ---- Commands -------------------------------------------------------------

void ClockApp::storeReading() {
    readingChosen_ = true;
    showReading(services_.clock.read());
    settings_.write(Setting::Reading, std::to_string(displayMode_));
    trayMenu_.markReading(displayMode_);
}

void ClockApp::selectReading(int mode) {
    cues_.playModeCue();
    displayMode_ = mode;
    storeReading();
}

void ClockApp::stepReading() {
    cues_.playModeCue();
    displayMode_ = nextDisplayMode(displayMode_);
    storeReading();
}

void ClockApp::showStandby() {
    cues_.playStandbyCue();
    // While the screen is already up this shows nothing a second time.
    standbyScreen().showStandby();
}

void ClockApp::toggleOnTop() {
    onTopChosen_ = true;
    setOnTop(!onTop_);
}

void ClockApp::setOnTop(bool on) {
    // Toggling never moves the window: it stays where the user put it.
    onTop_ = on;
    trayMenu_.markOnTop(onTop_);
    services_.zOrder.setTopmost(window_, onTop_);
    keepDialogsAbove();
    settings_.write(Setting::OnTop, onTop_ ? "1" : "0");
}

// Both dialogs exist once: asking again brings the open one to the front,
// with what the user has typed so far. They delete themselves when closed.
template <typename Dialog>
static void showOnce(QPointer<Dialog>& dialog, const std::function<Dialog*()>& create) {
    if (!dialog)
        dialog = create();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void ClockApp::showOptions() {
    showOnce<OptionsDialog>(options_, [this] {
        auto* dialog = new OptionsDialog(settings_, services_.screens,
                                         services_.screens.twipsPerPixel(), &window_);
        if (!valuesKnown_)
            dialog->awaitStoredValues();
        return dialog;
    });
    keepDialogsAbove(options_);
}

void ClockApp::showAbout() {
    showOnce<AboutBox>(about_, [this] {
        return new AboutBox(services_.screens, services_.screens.twipsPerPixel(), &window_);
    });
    keepDialogsAbove(about_);
}

void ClockApp::quit() {
    shutdown();
}

// A dialog the user opened is never hidden by the clock: it shares the
// clock's on-top state and is raised again whenever the clock may have come
// above it (it was pressed, or the standby screen, a window of the clock,
// closed).
void ClockApp::keepDialogsAbove(QWidget* front) {
    QWidget* const dialogs[] = {options_, about_};
    for (QWidget* dialog : dialogs) {
        if (dialog && dialog != front) {
            services_.zOrder.setTopmost(*dialog, onTop_);
            dialog->raise();
        }
    }
    if (front) {
        services_.zOrder.setTopmost(*front, onTop_);
        front->raise();
    }
}

// ---- Tray -----------------------------------------------------------------

void ClockApp::onTrayEvent(TrayEvent event, QPoint globalPos) {
    // A notification area that shows the menu itself runs its commands
    // outside this guard: a double click while its standby screen is up
    // must not play the cue again.
    if (trayBusy_ || shutDown_ || (standby_ && standby_->isShownModally()))
        return;
    // A double click that began while the menu was open closed the menu
    // with its first click, choosing nothing; its second arrives once the
    // menu is gone and belongs to the same busy spell.
    const std::int64_t now = services_.clock.steadyMs();
    if (event == TrayEvent::LeftDoubleClick && menuClosedAtMs_ &&
        now - *menuClosedAtMs_ < QApplication::doubleClickInterval())
        return;
    trayBusy_ = true;
    if (event == TrayEvent::LeftDoubleClick) {
        showStandby();
    } else {
        if (trayMenu_.menu().exec(globalPos))
            menuClosedAtMs_.reset();
        else
            menuClosedAtMs_ = services_.clock.steadyMs();
    }
    trayBusy_ = false;
}

} // namespace vekta
