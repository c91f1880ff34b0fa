// A week in the life of the clock, tick by tick: the second tick, the idle
// deadline, the input and the hover timer drive the program's own core
// classes (the alarm check, the idle standby, the digit row, the button's
// looks), against a fake clock with timers on it, a fake pointer and an
// in-memory settings store. The run is fast
// enough for every `make test` and is the run `make sanitize` puts under
// AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.

#include "clock/button_hover.h"
#include "clock/digit_row.h"
#include "clock/window_drag.h"
#include "reading/display_text.h"
#include "reading/second_tick.h"
#include "settings/settings_store.h"
#include "standby/pointer_control.h"
#include "watchers/alarm_check.h"
#include "watchers/idle_standby.h"

#include "fakes/fake_local_clock.h"
#include "fakes/fake_pointer.h"
#include "fakes/fake_screen_metrics.h"
#include "fakes/fake_timers.h"
#include "fakes/memory_settings_backend.h"
#include "fakes/standard_glyph_widths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vekta {
namespace {

using namespace std::chrono;

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;

std::int64_t serial(int y, int mo, int d, int h, int mi, int s) {
    const sys_days date =
        year_month_day{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    return std::int64_t{date.time_since_epoch().count()} * kDay + h * kHour + mi * 60 + s;
}

LocalDateTime fromSerial(std::int64_t seconds) {
    const std::int64_t days = seconds / kDay; // the week lies after 1970
    const std::int64_t rest = seconds - days * kDay;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60)};
}

// The week's time zone is made up so that one week holds both changes of
// daylight saving and the turn of the year: one hour ahead of UTC, two
// hours ahead from the night to 31 December (02:00 becomes 03:00) until the
// night to 3 January (03:00 becomes 02:00 again).
const std::int64_t kSummerStartUtc = serial(2027, 12, 31, 1, 0, 0);
const std::int64_t kSummerEndUtc = serial(2028, 1, 3, 1, 0, 0);

std::int64_t zoneOffset(std::int64_t utc) {
    return utc >= kSummerStartUtc && utc < kSummerEndUtc ? 2 * kHour : kHour;
}

constexpr float kPanelWidth = 2295;

// A small deterministic generator, so that every run of the week is the same.
class Dice {
  public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

  private:
    std::uint64_t state_ = 20271229;
};

// The clock's state and what wakes it, wired as the program wires them: the
// second tick renders the digit row, looks at the pointer and checks the
// alarm; input and the idle deadline wake the idle standby; the hover timer
// (50 ms) puts the mode button back to rest.
class Week {
  public:
    test::MemorySettingsBackend backend;
    SettingsStore settings{backend};
    test::FakeLocalClock clock;
    test::FakePointer pointer;
    test::FakeScreenMetrics screens;
    test::FakeTimers timers{clock};

    DigitRowState row = initialDigitRow();
    int displayMode = kModeTime;
    AlarmCheck alarm{settings};
    IdleStandby idle{clock,
                     pointer,
                     timers,
                     {[this] { return standbyActive; },
                      [this] {
                          standbyMs.push_back(clock.steady);
                          standbyActive = true;
                      },
                      [] {}}};
    SecondTick secondTick;
    std::int64_t nextWakeMs = 0; // the second tick's armed instant, wall clock
    ButtonHover hover;
    bool standbyActive = false;
    std::int64_t alarmScreenClosesAtMs = -1; // the alarm screen is up until then

    // What the week saw.
    std::vector<std::string> rings;      // "dd.mm.yyyy hh:mm:ss" of every ringing
    std::vector<std::int64_t> standbyMs; // when standby came, ms of the run
    std::vector<std::string> dates;      // every date text shown, once each in order
    std::set<char> stardateYears;        // last year digits the stardate showed
    std::int64_t renders = 0;
    std::int64_t hoverRestsOutside = 0; // hoverTimer ticks with the pointer outside the window

    // The window stands at (600, 400) pixels; its place and size in twips,
    // as the window keeps them.
    WindowRectPx windowRect;
    void updateWindowRect() {
        windowRect = vekta::updateWindowRect(600 * 15.0, 400 * 15.0, kPanelWidth + 130, 905,
                                             screens.twipsPerPixel());
    }

    Week() {
        updateWindowRect();
        backend.set("Optionen/Alarm", "1");
        backend.set("Optionen/Alarmzeit", "02:30:00");
        backend.set("Optionen/SSaver", "1");
        backend.set("Optionen/SSaverTime", "1"); // 500 ticks of 100 ms
    }

    void setClock(std::int64_t utcMs, std::int64_t steadyMs) {
        clock.steady = steadyMs;
        const std::int64_t utc = utcMs / 1000;
        if (utc == clock.utc)
            return;
        clock.utc = utc;
        clock.time = fromSerial(utc + zoneOffset(utc));
    }

    void refreshReading() {
        const LocalDateTime now = clock.now();
        const auto text = readingText(displayMode, clock, now);
        ASSERT_TRUE(text.has_value());
        renderDigitRow(row, displayMode, *text, kPanelWidth, test::standardGlyphWidths());
        ++renders;
        // The rightmost shown slot ends at the panel's right edge.
        const int rightmost = displayMode == kModeTime ? 7 : 9;
        ASSERT_EQ(row.left[rightmost] + test::standardGlyphWidths()[row.glyph[rightmost]],
                  kPanelWidth)
            << *text;
        if (displayMode == kModeDate && (dates.empty() || dates.back() != *text))
            dates.push_back(*text);
        if (displayMode == kModeStardate)
            stardateYears.insert(text->front());
    }

    void checkAlarm(std::int64_t utcMs) {
        const ClockReading now = clock.read();
        const bool alarmScreenUp = alarmScreenClosesAtMs > utcMs;
        const AlarmDecision d = alarm.check(now, standbyActive, alarmScreenUp).decision;
        if (d.action == AlarmAction::None)
            return;
        rings.push_back(dateString(now.local) + " " + timeOfDay24(now.local));
        if (d.action == AlarmAction::OpenAlarmScreen)
            alarmScreenClosesAtMs = utcMs + 90 * 1000; // read and closed after a minute and a half
    }

    // The second timer's wake-up at `utcMs`.
    void onSecond(std::int64_t utcMs) {
        const TickPlan plan = secondTick.onWake({utcMs / 1000, int(utcMs % 1000) * 1'000'000});
        nextWakeMs = plan.wakeAt.seconds * 1000;
        if (!plan.refresh)
            return;
        refreshReading();
        if (::testing::Test::HasFatalFailure())
            return;
        idle.setOptions(settings.read(Setting::IdleStandby), settings.read(Setting::IdleLimit));
        idle.lookNow();
        checkAlarm(utcMs);
    }

    void pointerMoved() { idle.onActivity({Activity::Kind::PointerMotion, clock.steady}); }
    void keyPressed() { idle.onActivity({Activity::Kind::Input, clock.steady}); }
    // The watchers' timers that are due by now.
    void fireTimers() {
        while (test::FakeTimers::Timer* t = timers.nextDue()) {
            if (*t->dueMs > clock.steady)
                break;
            t->fire();
        }
    }

    void settleModeButton() {
        const PointerControl cursor(pointer, screens);
        updateWindowRect();
        hover.tick(cursor.x(), cursor.y(), windowRect);
        if (!windowRect.contains(cursor.x(), cursor.y())) {
            ++hoverRestsOutside;
            ASSERT_EQ(hover.look(), ButtonLook::Normal);
        }
    }
};

// The user: by day the pointer now and then trembles, wanders off or comes
// over the clock and its button; at night it rests. A move across the screen
// closes the standby screen. Every ten minutes the mode button is clicked.
void userActs(Week& w, Dice& dice, std::int64_t utcMs) {
    const LocalDateTime& t = w.clock.time;
    if (utcMs % (10 * 60 * 1000) == 0)
        w.displayMode = nextDisplayMode(w.displayMode);
    if (t.hour < 8 || t.hour >= 22 || utcMs % 1000 != 0)
        return;
    switch (dice.below(40)) {
    case 0: // a tremble of a few pixels
        w.pointer.at.x += dice.below(7) - 3;
        w.pointer.at.y += dice.below(7) - 3;
        w.pointerMoved();
        break;
    case 1: // across the screen
        w.pointer.at = {dice.below(1280), dice.below(1024)};
        w.standbyActive = false;
        w.pointerMoved();
        break;
    case 2: // over the clock, then a press and a release on the button
        w.pointer.at = {w.windowRect.left + 10 + dice.below(100), w.windowRect.top + 10};
        w.hover.moveOverButton(w.pointer.at.x, w.pointer.at.y, w.windowRect);
        w.hover.buttonPressed();
        w.hover.buttonReleased();
        w.standbyActive = false;
        w.pointerMoved();
        break;
    case 3: // a key, the pointer where it was
        w.standbyActive = false;
        w.keyPressed();
        break;
    default:
        break;
    }
}

TEST(SimulatedWeek, TheTicksRunAWeekThroughBothDaylightSavingChangesAndTheNewYear) {
    Week w;
    Dice dice;
    w.pointer.at = {100, 100};
    const std::int64_t startUtc = serial(2027, 12, 29, 11, 0, 0); // 12:00 local
    const std::int64_t endUtcMs = (startUtc + 7 * kDay) * 1000;

    const std::int64_t steady0 = 1'000'000 - startUtc * 1000; // the monotonic clock's offset
    w.setClock(startUtc * 1000, 1'000'000);
    w.idle.setOptions("1", "1");
    w.nextWakeMs = startUtc * 1000;
    for (std::int64_t ms = startUtc * 1000; ms < endUtcMs; ms += 50) {
        const std::int64_t steady = ms + steady0;
        w.setClock(ms, steady);
        userActs(w, dice, ms);
        w.settleModeButton();
        if (ms >= w.nextWakeMs)
            w.onSecond(ms);
        w.fireTimers();
        if (::testing::Test::HasFatalFailure())
            return;
    }

    // Once a day: at the change to summer time the skipped 02:30 rings at
    // 03:00; at its end the 02:30 that the clock shows twice rings once.
    EXPECT_EQ(w.rings, (std::vector<std::string>{"30.12.2027 02:30:00", "31.12.2027 03:00:00",
                                                 "01.01.2028 02:30:00", "02.01.2028 02:30:00",
                                                 "03.01.2028 02:30:00", "04.01.2028 02:30:00",
                                                 "05.01.2028 02:30:00"}));

    EXPECT_EQ(w.dates,
              (std::vector<std::string>{"29.12.2027", "30.12.2027", "31.12.2027", "01.01.2028",
                                        "02.01.2028", "03.01.2028", "04.01.2028", "05.01.2028"}));
    EXPECT_EQ(w.stardateYears, (std::set<char>{'7', '8'}));
    EXPECT_EQ(w.renders, 7 * kDay); // one a second, none skipped

    // Every night the pointer rests long enough for standby. Two entries lie
    // at least the idle limit apart, because only input restarts the count.
    EXPECT_GE(w.standbyMs.size(), 7u);
    for (std::size_t k = 1; k < w.standbyMs.size(); ++k)
        EXPECT_GE(w.standbyMs[k] - w.standbyMs[k - 1], 50'000) << k;
    EXPECT_GT(w.hoverRestsOutside, 0);
}

} // namespace
} // namespace vekta
