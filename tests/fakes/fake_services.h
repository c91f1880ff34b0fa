/*
 * Gathers one fake of each service the program uses and hands them out together as a Services
 * bundle. Tests set up or inspect single fakes through these members, then pass services() to the
 * code under test.
 */
#pragma once

#include "app/services.h"
#include "fakes/fake_activity_service.h"
#include "fakes/fake_local_clock.h"
#include "fakes/fake_pointer.h"
#include "fakes/fake_screen_metrics.h"
#include "fakes/fake_screen_saver.h"
#include "fakes/fake_sound_player.h"
#include "fakes/fake_timers.h"
#include "fakes/fake_tray_icon.h"
#include "fakes/fake_wall_clock_timer.h"
#include "fakes/fake_window_background.h"
#include "fakes/fake_window_position.h"
#include "fakes/fake_z_order.h"
#include "fakes/memory_settings_backend.h"

namespace vekta::test {

// Every service the program uses, as fakes, at 29 November 2010,
// 15:21:33 on one 1280 x 1024 screen; the cues lie in /opt/clock.
struct FakeServices {
    MemorySettingsBackend settings;
    FakeLocalClock clock;
    FakeWallClockTimer secondTimer;
    FakeScreenMetrics screens;
    FakeSoundPlayer sound;
    FakeTrayIcon tray;
    FakeZOrder zOrder;
    FakeWindowPosition windowPosition;
    FakeTaskbarPresence taskbar;
    FakePointer pointer;
    FakeScreenSaver screenSaver;
    FakeWindowBackground windowBackground;
    FakeActivityService activity;
    // Declared after clock, so clock is built before FakeTimers keeps a reference to it; timers
    // come due by clock.steady, not by the local time.
    FakeTimers timers{clock};

    FakeServices() {
        clock.time = {2010, 11, 29, 15, 21, 33};
        // The same instant as the local time in seconds since the epoch, so the fake's local time
        // sits at UTC with no offset.
        clock.utc = 1291044093;
    }

    Services services() {
        return {settings, clock,          secondTimer, screens, sound,       tray,
                zOrder,   windowPosition, taskbar,     pointer, screenSaver, windowBackground,
                activity, timers,         "/opt/clock"};
    }
};

} // namespace vekta::test
