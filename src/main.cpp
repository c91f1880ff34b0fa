#include <QtGlobal> // Q_OS_WIN

#ifdef Q_OS_WIN
// ---- Windows ------------------------------------------------------------------
// The Windows bindings (src/platform/windows) and Qt's own where they serve.
#include "app/clock_app.h"
#include "app/command_line.h"
#include "app/qt_timer_factory.h"
#include "platform/qt/qt_screen_metrics.h"
#include "platform/qt/qt_z_order.h"
#include "platform/windows/execution_state_screen_saver.h"
#include "platform/windows/play_sound_player.h"
#include "platform/windows/program_folder.h"
#include "platform/windows/raw_input_activity.h"
#include "platform/windows/registry_settings_backend.h"
#include "platform/windows/session_end.h"
#include "platform/windows/system_messages.h"
#include "platform/windows/waitable_wall_clock_timer.h"
#include "platform/windows/windows_local_clock.h"
#include "platform/windows/windows_pointer.h"
#include "platform/windows/windows_single_instance.h"
#include "platform/windows/windows_taskbar_presence.h"
#include "platform/windows/windows_tray_icon.h"
#include "platform/windows/windows_window_background.h"
#include "platform/windows/windows_window_position.h"

#include <QApplication>
#include <QPixmapCache>

#include <cstdio>

int main(int argc, char** argv) {
    // --help and --version answer and start no clock.
    if (const auto answer = vekta::commandLineAnswer(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // As on Linux: styles cache their drawings per palette, and every opening
    // of a dialog brings a new palette.
    QPixmapCache::setCacheLimit(1024);

    vekta::RegistrySettingsBackend settings;
    // A second clock on the same settings would fight over them: hand over to
    // the running one instead.
    vekta::WindowsSingleInstance instance(settings.fileName());
    if (instance.handOverToRunningInstance())
        return 0;
    // Broadcasts of the system (clock set, regional format, end of session)
    // and raw input come to one hidden window; it outlives every binding
    // that listens to it.
    vekta::SystemMessages messages;
    vekta::SessionEnd sessionEnd(messages);
    vekta::WindowsLocalClock clock;
    vekta::WaitableWallClockTimer secondTimer(messages);
    vekta::QtScreenMetrics screens;
    vekta::PlaySoundPlayer sound;
    vekta::WindowsTrayIcon tray;
    vekta::QtZOrder zOrder;
    vekta::WindowsWindowPosition windowPosition;
    vekta::WindowsPointer pointer;
    vekta::ExecutionStateScreenSaver screenSaver;
    vekta::WindowsWindowBackground windowBackground;
    vekta::RawInputActivity activity(messages, clock);
    vekta::WindowsTaskbarPresence taskbar;
    vekta::QtTimerFactory timers;
    const vekta::Services services{settings, clock,          secondTimer,
                                   screens,  sound,          tray,
                                   zOrder,   windowPosition, taskbar,
                                   pointer,  screenSaver,    windowBackground,
                                   activity, timers,         vekta::windowsProgramFolder()};
    vekta::ClockApp clockApp(services);

    QObject::connect(&instance, &vekta::WindowsSingleInstance::activationRequested, &clockApp,
                     &vekta::ClockApp::bringForward);
    // The end of the Windows session saves the place before Windows ends
    // the process: a direct call, inside the system's message.
    QObject::connect(&sessionEnd, &vekta::SessionEnd::shutdownRequested, &clockApp,
                     &vekta::ClockApp::shutdown, Qt::DirectConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &clockApp, &vekta::ClockApp::shutdown);

    clockApp.start();
    return app.exec();
}

#else
// ---- Linux --------------------------------------------------------------------
#include "app/clock_app.h"
#include "app/command_line.h"
#include "app/qt_timer_factory.h"
#include "platform/dbus/accessibility_bus_check.h"
#include "platform/dbus/bus_answer_check.h"
#include "platform/dbus/bus_idle_time_activity.h"
#include "platform/dbus/session_bus_tray_hosts.h"
#include "platform/dbus/status_notifier_item.h"
#include "platform/linux/file_change_notices.h"
#include "platform/linux/home_folder.h"
#include "platform/linux/large_blocks.h"
#include "platform/linux/linux_wall_clock_timer.h"
#include "platform/linux/program_folder.h"
#include "platform/linux/shutdown_signals.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/system_local_clock.h"
#include "platform/pulse/pulse_sound_player.h"
#include "platform/qt/qt_screen_metrics.h"
#include "platform/qt/qt_settings_backend.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/qt_z_order.h"
#include "platform/wayland/wayland_idle_activity.h"
#include "platform/x11/display_check.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_input_activity.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_screen_saver.h"
#include "platform/x11/x11_taskbar_presence.h"
#include "platform/x11/x11_window_background.h"
#include "platform/x11/x11_window_position.h"
#include "settings/background_settings.h"
#include "tray/tray_chooser.h"
#include "watchers/activity_service.h"
#include "watchers/compositor_activity.h"

#include <QApplication>
#include <QPixmapCache>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    // --help and --version answer without a display and start no clock.
    if (const auto answer = vekta::commandLineAnswer(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    vekta::ensureHomeIsSet();
    vekta::returnLargeBlocksWhenFreed();
    std::string why;
    vekta::DisplayCheck displayCheck;
    if (!displayCheck.prepare(why)) {
        std::fprintf(stderr, "vekta-dezez: %s\n", why.c_str());
        return 1;
    }
    // The clock redraws a glyph or two a second. Drawn through shared memory,
    // each redraw waits for a completion event from the X server, which
    // wakes Qt's event reader thread and then this one; sent as a plain
    // request it costs no answer. The rare full-screen drawing of the
    // standby screen does not miss the shared memory.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Qt's D-Bus calls wait up to 25 s each for a session bus daemon that
    // has hung; such a bus is left alone before anyone asks it.
    vekta::keepSessionBusFromWaiting(std::chrono::milliseconds(150));
    QApplication app(argc, argv);
    displayCheck.close(); // Qt holds a connection of its own now
    QApplication::setQuitOnLastWindowClosed(false);
    // Styles cache their drawings per palette, and every opening of a dialog
    // brings a new palette: left at Qt's 10 MB, the cache would fill with
    // drawings of dialogs long closed. A clock that runs all day keeps 1 MB.
    QPixmapCache::setCacheLimit(1024);

    // Signals are taken from the start: one that comes while the settings
    // are read waits in the pipe for the event loop, rather than ending the
    // program unsaved.
    vekta::ShutdownSignals stopSignals;
    // The settings file is kept on a thread of its own: a stalled network
    // home or another program's lock never stops the clock.
    const QString settingsPath = vekta::QtSettingsBackend::expectedPath();
    // A signal during the start's wait for the file ends the wait, and the
    // event loop serves it at once.
    // Changes someone else makes to the file are told by the kernel; the
    // store looks at the file then, rather than every second.
    vekta::FileChangeNotices settingsNotices;
    vekta::BackgroundSettings settings([] { return std::make_unique<vekta::QtSettingsBackend>(); },
                                       settingsPath.toStdString(), {},
                                       [&stopSignals] { return stopSignals.signalWaiting(); },
                                       [&settingsNotices, path = settingsPath.toStdString()] {
                                           return settingsNotices.watch(path);
                                       });
    QObject::connect(&settingsNotices, &vekta::FileChangeNotices::changed, &settingsNotices,
                     [&settings] { settings.lookNow(); });
    // A second clock on the same settings would fight over them: hand over to
    // the running one instead.
    vekta::SingleInstance instance(settingsPath);
    if (instance.handOverToRunningInstance())
        return 0;
    // Before the first window: a hung accessibility bus must not hold it up.
    vekta::keepAccessibilityFromWaiting(std::chrono::milliseconds(100));
    vekta::SystemLocalClock clock;
    vekta::LinuxWallClockTimer secondTimer;
    vekta::QtScreenMetrics screens;
    vekta::PulseSoundPlayer sound;
    // The icon goes to a notification area on the session bus while one is
    // there, else into the X tray; it moves when a panel comes or goes.
    vekta::QtTrayIcon embeddedTray;
    vekta::StatusNotifierItem busTray;
    vekta::SessionBusTrayHosts trayHosts;
    vekta::TrayChooser tray(embeddedTray, busTray, trayHosts);
    vekta::QtZOrder zOrder;
    vekta::X11WindowPosition windowPosition;
    vekta::X11TaskbarPresence taskbar;
    vekta::X11Pointer pointer;
    vekta::X11ScreenSaver screenSaver;
    vekta::X11WindowBackground windowBackground;
    // Every source of input the desktop offers reports to the idle watcher.
    vekta::ActivitySources activity;
    activity.add(std::make_unique<vekta::X11InputActivity>(clock));
    // Under XWayland the X server sees no input over native Wayland windows;
    // the compositor does and tells when the session was last used.
    if (vekta::isXWayland(vekta::applicationX11Display())) {
        activity.setPointerCanHide(true);
        activity.add(std::make_unique<vekta::CompositorActivity<vekta::WaylandIdleActivity>>(clock),
                     true);
        activity.add(std::make_unique<vekta::CompositorActivity<vekta::BusIdleTimeActivity>>(clock),
                     true);
    }
    vekta::QtTimerFactory timers;
    const vekta::Services services{settings, clock,          secondTimer,
                                   screens,  sound,          tray,
                                   zOrder,   windowPosition, taskbar,
                                   pointer,  screenSaver,    windowBackground,
                                   activity, timers,         vekta::programFolder()};
    vekta::ClockApp clockApp(services);

    QObject::connect(&instance, &vekta::SingleInstance::activationRequested, &clockApp,
                     &vekta::ClockApp::bringForward);
    QObject::connect(&stopSignals, &vekta::ShutdownSignals::shutdownRequested, &clockApp,
                     &vekta::ClockApp::shutdown);
    // The end of the desktop session also saves the place.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &clockApp,
                     &vekta::ClockApp::shutdown);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &clockApp, &vekta::ClockApp::shutdown);

    clockApp.start();
    const int status = app.exec();
    // The place is saved if the file system answers in time; a thread still
    // held up by it is not waited for, and the program ends around it.
    if (!settings.finish(std::chrono::milliseconds(100))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
#endif // Q_OS_WIN
