#pragma once

#include <string>

namespace vekta {

class SettingsBackend;
class LocalClock;
class ScreenMetrics;
class SoundPlayer;
class TrayIcon;
class ZOrder;
class WindowPosition;
class TaskbarPresence;
class Pointer;
class ScreenSaver;
class WindowBackground;
class ActivityService;
class WallClockTimer;
class TimerFactory;

// The operating-system services the program uses, handed to its
// coordinator by constructor so that tests can put fakes in their place.
struct Services {
    SettingsBackend& settings;
    LocalClock& clock;
    // Wakes the clock on each whole second of the wall clock.
    WallClockTimer& secondTimer;
    ScreenMetrics& screens;
    SoundPlayer& sound;
    TrayIcon& tray;
    ZOrder& zOrder;
    WindowPosition& windowPosition;
    TaskbarPresence& taskbar;
    Pointer& pointer;
    ScreenSaver& screenSaver;
    // Black filled in by the window system, for the standby screen.
    WindowBackground& windowBackground;
    // Input anywhere on the desktop, for the idle watcher.
    ActivityService& activity;
    // The one-shot timers of the watchers.
    TimerFactory& timers;
    // The folder of the executable, where the sound cues lie.
    std::string programFolder;
};

} // namespace vekta
