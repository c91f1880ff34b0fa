/*
 * Tests the alarm rules of AlarmWatcher against a simulated clock, along with the helpers
 * alarmMessage, alarmSecondOfDay and secondsToAlarm and the date and stardate reading texts.
 * AlarmRun holds an in-memory settings backend, a fake local clock and the watcher. Tests move
 * real time by changing utcMs, and the local wall time is derived from it through the offsetAt
 * function. On every tick the settings are read again and handed to watcher.tick, and each ringing
 * decision is recorded as text. Suspends, clock jumps and zone changes come from editing utcMs or
 * offsetAt between runs.
 */
#include "watchers/alarm_watcher.h"

#include "fakes/fake_local_clock.h"
#include "fakes/memory_settings_backend.h"
#include "reading/display_text.h"
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vekta {
namespace {

using namespace std::chrono;

// Seconds in an hour; zone offsets below are given in seconds as well.
constexpr std::int64_t kHour = 3600;

// Division rounding toward negative infinity: a/b truncates toward zero, so one is subtracted when
// there is a remainder and the signs differ, e.g. floorDiv(-1, 1000) is -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// A date and time as seconds since 1970, the time zone left out.
std::int64_t serial(int y, int mo, int d, int h, int mi, int s) {
    // Counts days since 1970-01-01 with the chrono civil calendar and adds the time of day, so
    // serial(1970, 1, 2, 0, 0, 0) is 86400.
    const sys_days date =
        year_month_day{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    return std::int64_t{date.time_since_epoch().count()} * 86400 + h * kHour + mi * 60 + s;
}

LocalDateTime fromSerial(std::int64_t seconds) {
    // The inverse of serial; floorDiv keeps rest in 0..86399 even for negative seconds, so -1
    // becomes 31.12.1969 23:59:59.
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t rest = seconds - days * 86400;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60)};
}

// The clock window's alarm timer against a simulated clock. Real time runs
// in UTC; the local wall clock is UTC plus the zone's offset, which the test
// may switch (daylight saving, travel) or jump (suspend, the clock set by
// hand). Every ringing is noted as "dd.mm.yyyy hh:mm:ss open|lines".
class AlarmRun {
  public:
    test::MemorySettingsBackend backend;
    // The store reads through this backend on every tick, so a value set in the backend takes
    // effect at the next tick.
    SettingsStore store{backend};
    test::FakeLocalClock clock;
    AlarmWatcher watcher;
    // Real time in milliseconds since 1970, UTC; tests change it directly to simulate suspends and
    // jumps of the clock.
    std::int64_t utcMs = 0;
    // Maps a UTC second to the zone offset in seconds; by default the offset is a fixed hour east.
    std::function<std::int64_t(std::int64_t)> offsetAt = [](std::int64_t) { return kHour; };
    bool standbyActive = false;
    bool alarmScreenUp = false;
    std::vector<std::string> rings;
    std::string lastMessage;

    // A null alarmTime leaves Optionen/Alarmzeit unset, which the noon test relies on.
    explicit AlarmRun(const char* alarmTime = "07:05:00", const char* alarm = "1") {
        backend.set("Optionen/Alarm", alarm);
        if (alarmTime)
            backend.set("Optionen/Alarmzeit", alarmTime);
    }

    // Starts at a local time, read with the offset in force at that moment.
    void startAt(std::int64_t localSerial, int ms = 0) {
        // Takes two steps because the offset depends on the very UTC instant being sought: the
        // local time is first read as UTC to estimate the instant, then the offset at that
        // estimate is applied. At the default hour, 07:04:50 local gives 06:04:50 UTC.
        const std::int64_t roughUtc = localSerial - offsetAt(localSerial);
        utcMs = (localSerial - offsetAt(roughUtc)) * 1000 + ms;
    }
    // Starts at a local time in a zone `fromHours` east of UTC, which
    // becomes `toHours` east `changeAfter` seconds later, as when the user
    // picks another time zone.
    void startWithZoneChange(std::int64_t localSerial, int fromHours, int toHours,
                             std::int64_t changeAfter) {
        const std::int64_t from = fromHours * kHour;
        const std::int64_t to = toHours * kHour;
        // The offset is held constant first so startAt resolves the start without ambiguity, and
        // only then is the change instant fixed. E.g. 05:00 at +1 starts at 04:00 UTC; with
        // changeAfter 60 and toHours 2, the wall clock reads 06:01 after the change.
        offsetAt = [from](std::int64_t) { return from; };
        startAt(localSerial);
        const std::int64_t change = utcMs / 1000 + changeAfter;
        offsetAt = [=](std::int64_t utc) { return utc < change ? from : to; };
    }
    void tick() {
        const std::int64_t utc = floorDiv(utcMs, 1000);
        clock.time = fromSerial(utc + offsetAt(utc));
        // Both settings are read anew each tick and passed with the wall time, the UTC second and
        // the two flags.
        const std::string alarm = store.read(Setting::Alarm);
        const std::string alarmTime = store.read(Setting::AlarmTime);
        const AlarmDecision d =
            watcher.tick({alarm, alarmTime, clock.now(), utc, standbyActive, alarmScreenUp});
        // Only ringing ticks are recorded, stamped with that tick's wall time on the 24-hour clock
        // and the action.
        if (d.action == AlarmAction::None)
            return;
        rings.push_back(dateString(clock.time) + " " + timeOfDay24(clock.time) +
                        (d.action == AlarmAction::OpenAlarmScreen ? " open" : " lines"));
        lastMessage = d.message;
    }
    // Ticks every stepMs for the given span of real time.
    void run(std::int64_t seconds, int stepMs = 200) {
        // A tick comes before each step, so run(30) at 200 ms gives 150 ticks, the last 29.8 s in,
        // and leaves utcMs 30 s later.
        for (std::int64_t t = 0; t < seconds * 1000; t += stepMs) {
            tick();
            utcMs += stepMs;
        }
    }
};

using Rings = std::vector<std::string>;

const char kMessage0705[] = "Es ist jetzt 07:05\r\rSie wollten um diese\rZeit geweckt werden.";

TEST(AlarmMessage, IsTheWakeUpTextWithTheFirstFiveCharactersOfTheAlarmTime) {
    // Only the first five characters of the stored time appear in the text, so its seconds are
    // dropped.
    EXPECT_EQ(alarmMessage("07:05:00"), kMessage0705);
    EXPECT_EQ(alarmMessage("12:00:00"),
              "Es ist jetzt 12:00\r\rSie wollten um diese\rZeit geweckt werden.");
}

TEST(AlarmSecondOfDay, AcceptsOnlyHoursMinutesSecondsOnThe24HourClock) {
    const struct {
        const char* text;
        int second; // -1: never matches a time of day
    } cases[] = {{"07:05:00", 7 * 3600 + 5 * 60},
                 {"00:00:00", 0},
                 {"23:59:59", 86399},
                 {"7:05:00", -1},
                 {"07:05", -1},
                 {"07.05.00", -1},
                 {"24:00:00", -1},
                 {"07:60:00", -1},
                 {"07:05:00 ", -1},
                 {"", -1},
                 {"ab:cd:ef", -1}};
    // value_or(-1) turns a rejected text into -1; 07:05:00 gives 7*3600 + 5*60 = 25500.
    for (const auto& c : cases)
        EXPECT_EQ(alarmSecondOfDay(c.text).value_or(-1), c.second) << '"' << c.text << '"';
}

TEST(AlarmWatcher, RingsOnceAtTheAlarmSecondAndOpensTheAlarmScreen) {
    AlarmRun run;
    // Starting at 07:04:50.100 puts five ticks inside the alarm second, the first at 07:05:00.100,
    // and only that one rings.
    run.startAt(serial(2010, 11, 29, 7, 4, 50), 100);
    run.run(30);
    EXPECT_EQ(run.rings, Rings{"29.11.2010 07:05:00 open"});
    EXPECT_EQ(run.lastMessage, kMessage0705);
}

TEST(AlarmWatcher, OnlyAnAlarmSettingThatReadsAsOneSwitchesItOn) {
    const struct {
        const char* alarm;
        bool rings;
    } cases[] = {{"1", true},   {"1.0", true},    {" 1", true}, {"0", false}, {"2", false},
                 {"-1", false}, {"0.999", false}, {"", false},  {"an", false}}; // not a number: off
    for (const auto& c : cases) {
        AlarmRun run("07:05:00", c.alarm);
        run.startAt(serial(2010, 11, 29, 7, 4, 50));
        run.run(30);
        EXPECT_EQ(run.rings.size(), c.rings ? 1u : 0u) << '"' << c.alarm << '"';
    }
}

TEST(AlarmWatcher, WithNoStoredAlarmTimeItRingsAtNoon) {
    AlarmRun run(nullptr);
    run.startAt(serial(2010, 11, 29, 11, 59, 50));
    run.run(30);
    EXPECT_EQ(run.rings, Rings{"29.11.2010 12:00:00 open"});
    EXPECT_EQ(run.lastMessage, "Es ist jetzt 12:00\r\rSie wollten um diese\rZeit geweckt werden.");
}

TEST(AlarmWatcher, AlarmTimesInAnyOtherFormNeverRing) {
    for (const char* time : {"7:05:00", "07:05", "07.05.00", "24:00:00"}) {
        AlarmRun run(time);
        run.startAt(serial(2010, 11, 29, 0, 0, 0));
        // A whole day at 1 s steps is 86400 ticks, so no time of day that the text could be taken
        // for is missed.
        run.run(24 * kHour, 1000);
        EXPECT_TRUE(run.rings.empty()) << '"' << time << '"';
    }
}

TEST(AlarmWatcher, WithStandbyUpTheLinesChangeOnceInsteadOfOpeningAScreen) {
    AlarmRun run;
    run.standbyActive = true;
    run.startAt(serial(2010, 11, 29, 7, 4, 50), 100);
    run.run(30);
    EXPECT_EQ(run.rings, Rings{"29.11.2010 07:05:00 lines"});
}

TEST(AlarmWatcher, TheRegionalTimeFormatPlaysNoPart) {
    AlarmRun run("15:21:33");
    // The fake clock shows its long time on the 12-hour clock, yet the alarm is matched and
    // recorded on the 24-hour clock.
    run.clock.regionalFormat = test::twelveHourFormat;
    run.startAt(serial(2010, 11, 29, 15, 21, 30));
    run.run(10);
    EXPECT_EQ(run.clock.longTimeText(run.clock.time), "03:21:39 PM");
    EXPECT_EQ(run.rings, Rings{"29.11.2010 15:21:33 open"});
}

TEST(AlarmWatcher, AnAlarmScreenClosedWithinTheAlarmSecondStaysClosed) {
    AlarmRun run;
    // Ticks fall at .900, .100, .300, .500 and .700, so 07:05:00 is ticked again at .900 after the
    // ring. alarmScreenUp stays false here, so the watcher itself must know that it already rang
    // in that second.
    run.startAt(serial(2010, 11, 29, 7, 4, 59), 900);
    run.run(1); // rings on the tick at 07:05:00.100; the screen is closed at once
    ASSERT_EQ(run.rings.size(), 1u);
    run.run(60);
    EXPECT_EQ(run.rings, Rings{"29.11.2010 07:05:00 open"});
}

TEST(AlarmWatcher, TicksWhileTheAlarmScreenIsUpNeverOpenItAgain) {
    AlarmRun run;
    run.startAt(serial(2010, 11, 29, 7, 4, 59), 900);
    run.run(1);
    run.alarmScreenUp = true; // ticks arrive from inside the modal screen
    run.run(120);
    EXPECT_EQ(run.rings, Rings{"29.11.2010 07:05:00 open"});

    // Left up until the next day, the screen takes the new ringing as lines.
    run.run(24 * kHour, 1000);
    EXPECT_EQ(run.rings, (Rings{"29.11.2010 07:05:00 open", "30.11.2010 07:05:00 lines"}));
}

TEST(AlarmWatcher, AnAlarmSecondBetweenTwoSlowTicksStillRingsOnce) {
    const std::int64_t alarmUtcMs = (serial(2010, 11, 29, 7, 5, 0) - kHour) * 1000;
    for (const int stepMs : {1000, 1500, 3000, 30000, 59000}) {
        AlarmRun run;
        run.startAt(serial(2010, 11, 29, 7, 3, 0), 700);
        // The first tick at or after the alarm second rings.
        std::int64_t firstAfter = run.utcMs;
        // Walks the tick grid to the first tick at or after the alarm. With 59 s steps from
        // 07:03:00.700 the ticks are 07:03:59.7, 07:04:58.7 and 07:05:57.7, so the ring is
        // expected at 07:05:57.
        while (firstAfter < alarmUtcMs)
            firstAfter += stepMs;
        const LocalDateTime expected = fromSerial(floorDiv(firstAfter, 1000) + kHour);

        run.run(5 * 60, stepMs);
        EXPECT_EQ(run.rings, Rings{"29.11.2010 " + timeOfDay24(expected) + " open"}) << stepMs;
    }
}

TEST(AlarmWatcher, AfterAGapOfRealTimeOnlyAnAlarmPassedAtMostAMinuteAgoRings) {
    // The machine sleeps from 05:00 and wakes at the given time; ticking
    // then goes on for ten minutes.
    const struct {
        int h, m, s;
        const char* ring;
    } cases[] = {{7, 5, 0, "29.11.2010 07:05:00 open"},
                 {7, 5, 40, "29.11.2010 07:05:40 open"},
                 {7, 6, 0, "29.11.2010 07:06:00 open"},
                 {7, 6, 1, nullptr},
                 {9, 0, 0, nullptr}};
    for (const auto& c : cases) {
        AlarmRun run;
        run.startAt(serial(2010, 11, 29, 5, 0, 0));
        run.run(10);
        // Jumps from 05:00:10 straight to the wake time, and the first tick after the jump rings
        // only if the alarm lies at most 60 s back: 07:06:00 rings, 07:06:01 does not.
        run.utcMs += (serial(2010, 11, 29, c.h, c.m, c.s) - serial(2010, 11, 29, 5, 0, 10)) * 1000;
        run.run(10 * 60);
        EXPECT_EQ(run.rings, c.ring ? Rings{c.ring} : Rings{}) << c.h << ":" << c.m << ":" << c.s;
    }
}

TEST(AlarmWatcher, TheClockSetForwardByHoursOverTheAlarmDoesNotRingLate) {
    AlarmRun run;
    run.startAt(serial(2010, 11, 29, 4, 30, 0));
    run.run(10);
    // Lands at 07:30:10, 25 minutes past the alarm, well beyond the minute allowed after a gap.
    run.utcMs += 3 * kHour * 1000; // now 07:30
    run.run(30 * 60);
    EXPECT_TRUE(run.rings.empty());
}

TEST(AlarmWatcher, TheNextDayItRingsAgain) {
    AlarmRun run;
    run.startAt(serial(2010, 11, 29, 7, 0, 0));
    // Two days and ten minutes from 07:00 at 1 s steps cross 07:05 on three mornings.
    run.run(2 * 24 * kHour + 10 * 60, 1000);
    EXPECT_EQ(run.rings, (Rings{"29.11.2010 07:05:00 open", "30.11.2010 07:05:00 open",
                                "01.12.2010 07:05:00 open"}));
}

TEST(AlarmWatcher, SettingTheClockBackAcrossTheAlarmTimeMakesANewOccurrence) {
    AlarmRun run;
    run.startAt(serial(2010, 11, 29, 7, 4, 50));
    run.run(70);                 // rang at 07:05:00; now 07:06:00
    // run(70) left utcMs at 07:06:00. Going back ten minutes puts 07:05:00 ahead again, so it is a
    // new occurrence and rings a second time.
    run.utcMs -= 10 * 60 * 1000; // set back to 06:56:00
    run.run(10 * 60);
    EXPECT_EQ(run.rings, (Rings{"29.11.2010 07:05:00 open", "29.11.2010 07:05:00 open"}));

    AlarmRun notAcross;
    notAcross.startAt(serial(2010, 11, 29, 7, 4, 50));
    notAcross.run(70);
    notAcross.utcMs -= 30 * 1000; // back to 07:05:30, still after the alarm
    notAcross.run(10 * 60);
    EXPECT_EQ(notAcross.rings, Rings{"29.11.2010 07:05:00 open"});
}

// The first tick has no earlier tick to compare with: it rings only inside the alarm second, and
// even one second late stays silent.
TEST(AlarmWatcher, TheFirstTickRingsOnlyWithinTheAlarmSecond) {
    AlarmRun atAlarm;
    atAlarm.startAt(serial(2010, 11, 29, 7, 5, 0), 900);
    atAlarm.run(10);
    EXPECT_EQ(atAlarm.rings, Rings{"29.11.2010 07:05:00 open"});

    AlarmRun secondLater;
    secondLater.startAt(serial(2010, 11, 29, 7, 5, 1));
    secondLater.run(10);
    EXPECT_TRUE(secondLater.rings.empty());
}

// Central European time: on 31 March 2024 at 01:00 UTC the clocks go from
// 02:00 to 03:00; on 27 October 2024 at 01:00 UTC from 03:00 back to 02:00.
std::int64_t springForward(std::int64_t utc) {
    // With springForward, 00:59:59 UTC is 01:59:59 local and the next second, 01:00:00 UTC, is
    // 03:00:00 local.
    return utc < serial(2024, 3, 31, 1, 0, 0) ? kHour : 2 * kHour;
}
std::int64_t fallBack(std::int64_t utc) {
    return utc < serial(2024, 10, 27, 1, 0, 0) ? 2 * kHour : kHour;
}

TEST(AlarmWatcher, AnAlarmInTheHourSkippedBySummerTimeRingsOnceAtTheChange) {
    const struct {
        const char* alarm;
        const char* ring;
    } cases[] = {
        {"01:59:59", "31.03.2024 01:59:59 open"}, {"02:00:00", "31.03.2024 03:00:00 open"},
        {"02:30:00", "31.03.2024 03:00:00 open"}, {"02:59:59", "31.03.2024 03:00:00 open"},
        {"03:00:00", "31.03.2024 03:00:00 open"}, {"03:00:01", "31.03.2024 03:00:01 open"}};
    for (const auto& c : cases) {
        AlarmRun run(c.alarm);
        run.offsetAt = springForward;
        // utcMs is set directly because the start is known in UTC. Alarms from 02:00:00 to
        // 02:59:59 never appear on the wall clock, so they ring at 03:00:00, the first time shown
        // past them.
        run.utcMs = serial(2024, 3, 31, 0, 50, 0) * 1000; // 01:50 local
        run.run(30 * 60);                                 // until 03:20 local
        EXPECT_EQ(run.rings, Rings{c.ring}) << c.alarm;
    }
}

TEST(AlarmWatcher, AnAlarmInTheHourRepeatedAtTheEndOfSummerTimeRingsOnce) {
    const struct {
        const char* alarm;
        const char* ring;
    } cases[] = {{"01:59:59", "27.10.2024 01:59:59 open"},
                 {"02:00:00", "27.10.2024 02:00:00 open"},
                 {"02:30:00", "27.10.2024 02:30:00 open"},
                 {"02:59:59", "27.10.2024 02:59:59 open"},
                 {"03:00:00", "27.10.2024 03:00:00 open"}};
    for (const auto& c : cases) {
        AlarmRun run(c.alarm);
        run.offsetAt = fallBack;
        // Run to 02:10 UTC, which is 03:10 at one hour. Local 02:00:00 to 02:59:59 comes twice,
        // from 00:00 and again from 01:00 UTC, yet each alarm there rings only on the first pass.
        run.utcMs = serial(2024, 10, 26, 23, 50, 0) * 1000; // 01:50 summer time
        run.run(2 * kHour + 20 * 60);                       // until 03:10 winter time
        EXPECT_EQ(run.rings, Rings{c.ring}) << c.alarm;
    }
}

TEST(AlarmWatcher, ATimeZoneChangeActsLikeTheChangeOfSummerTime) {
    // Travelling east over the alarm time: the skipped alarm rings at once.
    AlarmRun east;
    east.startAt(serial(2010, 11, 29, 6, 30, 0));
    // At 05:40 UTC the offset becomes three hours, so the wall clock leaps from 06:40 to 08:40.
    // Real time runs on smoothly here, and the skipped 07:05 rings at 08:40 although that is over
    // an hour past it.
    const std::int64_t change = east.utcMs / 1000 + 10 * 60; // at 06:40 local
    east.offsetAt = [change](std::int64_t utc) { return utc < change ? kHour : 3 * kHour; };
    east.run(30 * 60);
    EXPECT_EQ(east.rings, Rings{"29.11.2010 08:40:00 open"});

    // Travelling west after the alarm: the same morning does not ring twice,
    // the next one does.
    AlarmRun west;
    west.offsetAt = [](std::int64_t) { return 3 * kHour; };
    west.startAt(serial(2010, 11, 29, 7, 0, 0));
    // At 04:10 UTC the wall clock falls from 07:10 to 05:10 and shows 07:05 again at 06:05 UTC
    // without ringing. 27 hours at 1 s steps end at 08:00 local on 30.11, after that morning's
    // alarm.
    const std::int64_t back = west.utcMs / 1000 + 10 * 60; // at 07:10 local, back to 05:10
    west.offsetAt = [back](std::int64_t utc) { return utc < back ? 3 * kHour : kHour; };
    west.run(27 * kHour, 1000);
    EXPECT_EQ(west.rings, (Rings{"29.11.2010 07:05:00 open", "30.11.2010 07:05:00 open"}));
}

TEST(AlarmWatcher, AfterAChangeOfTimeZoneTheAlarmFollowsTheNewZonesWallClock) {
    // The zone changes from one offset to the other while the clock runs.
    const struct {
        const char* rule;
        const char* alarm;
        std::int64_t start; // local, in the first zone
        int fromHours, toHours;
        int changeAfter, runFor; // seconds
        Rings rings;
    } cases[] = {
        {"east, landing before the alarm",
         "07:05:00",
         serial(2010, 11, 29, 5, 0, 0),
         1,
         2,
         60,
         3 * kHour,
         {"29.11.2010 07:05:00 open"}},
        {"west, before the alarm",
         "07:05:00",
         serial(2010, 11, 29, 6, 30, 0),
         1,
         0,
         60,
         2 * kHour,
         {"29.11.2010 07:05:00 open"}},
        {"east over midnight, skipping the alarm",
         "00:10:00",
         serial(2010, 11, 29, 23, 50, 0),
         1,
         3,
         60,
         30 * 60,
         {"30.11.2010 01:51:00 open"}},
        {"west back over midnight after the alarm",
         "00:10:00",
         serial(2010, 11, 30, 0, 5, 0),
         3,
         1,
         10 * 60,
         3 * kHour,
         {"30.11.2010 00:10:00 open"}},
    };
    // In the third case 23:50 at +1 is 22:50 UTC; a minute later at +3 the wall clock reads 01:51
    // on 30.11, and the skipped 00:10 rings then. In the fourth, 00:10 rings and the second pass
    // after 00:15 falls to 22:15 stays silent.
    for (const auto& c : cases) {
        AlarmRun run(c.alarm);
        run.startWithZoneChange(c.start, c.fromHours, c.toHours, c.changeAfter);
        run.run(c.runFor);
        EXPECT_EQ(run.rings, c.rings) << c.rule;
    }
}

TEST(AlarmWatcher, AfterASuspendOnlyTheLatestOccurrencePassedAtMostAMinuteAgoRings) {
    // The machine sleeps from `sleep` to `wake` (local times) and then ticks on.
    const struct {
        const char* rule;
        const char* alarm;
        std::int64_t start, sleep, wake;
        int runFor; // seconds after waking
        Rings rings;
    } cases[] = {
        {"two days, woken 30 s after the alarm",
         "07:05:00",
         serial(2010, 11, 29, 5, 0, 0),
         serial(2010, 11, 29, 5, 0, 10),
         serial(2010, 12, 1, 7, 5, 30),
         24 * kHour,
         {"01.12.2010 07:05:30 open", "02.12.2010 07:05:00 open"}},
        {"over midnight, woken 50 s after the alarm",
         "00:00:20",
         serial(2010, 11, 29, 23, 50, 0),
         serial(2010, 11, 29, 23, 55, 0),
         serial(2010, 11, 30, 0, 1, 10),
         10 * 60,
         {"30.11.2010 00:01:10 open"}},
        {"over midnight, woken 61 s after the alarm",
         "00:00:20",
         serial(2010, 11, 29, 23, 50, 0),
         serial(2010, 11, 29, 23, 55, 0),
         serial(2010, 11, 30, 0, 1, 21),
         24 * kHour,
         {"01.12.2010 00:00:20 open"}},
        {"over the new year, woken before the alarm",
         "00:00:20",
         serial(2026, 12, 31, 23, 0, 0),
         serial(2026, 12, 31, 23, 30, 0),
         serial(2027, 1, 1, 0, 0, 5),
         10 * 60,
         {"01.01.2027 00:00:20 open"}},
    };
    // On day one of the first case, two mornings pass unticked without a ring; 01.12 rings on
    // waking, 30 s after its alarm. At 61 s late the missed alarm is dropped, and only the next
    // day's alarm rings.
    for (const auto& c : cases) {
        AlarmRun run(c.alarm);
        run.startAt(c.start);
        // Local serials at the constant hour differ by real seconds: the run ticks up to the
        // sleep, the gap goes onto utcMs without ticks, then ticking resumes.
        run.run(c.sleep - c.start);
        run.utcMs += (c.wake - c.sleep) * 1000;
        run.run(c.runFor);
        EXPECT_EQ(run.rings, c.rings) << c.rule;
    }
}

// The digit row's readings come from the same local clock as the alarm. The
// window redraws every 800 ms, so after midnight, the new year, a change of
// zone or a suspend the date and stardate texts are the new ones within a
// second.
TEST(ClockJumps, DateAndStardateTextsChangeOnTheFirstRedrawAfterTheLocalClock) {
    const struct {
        const char* rule;
        std::int64_t start; // local, in the first zone
        int fromHours, toHours;
        int changeAfter;      // seconds until the zone changes or the suspend ends
        int suspendedSeconds; // real time slept at that moment
        std::vector<std::string> dates, stardates;
    } cases[] = {
        {"midnight",
         serial(2010, 11, 29, 23, 59, 58),
         1,
         1,
         2,
         0,
         {"29.11.2010", "30.11.2010"},
         {"01129.2359", "01130.0000"}},
        {"new year",
         serial(2026, 12, 31, 23, 59, 59),
         1,
         1,
         1,
         0,
         {"31.12.2026", "01.01.2027"},
         {"61231.2359", "70101.0000"}},
        {"zone east over the new year",
         serial(2026, 12, 31, 23, 30, 0),
         1,
         3,
         60,
         0,
         {"31.12.2026", "01.01.2027"},
         {"61231.2330", "70101.0131"}},
        {"zone west back over midnight",
         serial(2010, 11, 30, 0, 0, 30),
         1,
         0,
         10,
         0,
         {"30.11.2010", "29.11.2010"},
         {"01130.0000", "01129.2300"}},
        {"suspended over the new year",
         serial(2026, 12, 31, 22, 0, 0),
         1,
         1,
         30,
         2 * 3600,
         {"31.12.2026", "01.01.2027"},
         {"61231.2200", "70101.0000"}},
    };
    for (const auto& c : cases) {
        // The alarm is off, so the run only moves the clock. Equal from and to hours mean no zone
        // change, and a suspend is added at the change instant, before that tick.
        AlarmRun run("12:00:00", "0");
        run.startWithZoneChange(c.start, c.fromHours, c.toHours, c.changeAfter);

        std::vector<std::string> dates, stardates;
        std::int64_t firstNewMs = -1; // real time of the first redraw with the new texts
        for (std::int64_t t = 0; t < (c.changeAfter + 3) * 1000; t += 200) {
            if (t == c.changeAfter * 1000)
                run.utcMs += c.suspendedSeconds * 1000;
            run.tick();
            // Every fourth 200 ms tick stands for an 800 ms redraw, and only a text differing from
            // the last kept one is stored.
            if (t % 800 == 0) {
                const LocalDateTime now = run.clock.now();
                // readingText is dereferenced, so both modes must yield a text.
                const std::string date = *readingText(kModeDate, run.clock, now);
                const std::string stardate = *readingText(kModeStardate, run.clock, now);
                if (dates.empty() || dates.back() != date)
                    dates.push_back(date);
                if (stardates.empty() || stardates.back() != stardate) {
                    stardates.push_back(stardate);
                    // At midnight, redraws at 0, 800, 1600 and 2400 ms show 23:59:58, 23:59:58,
                    // 23:59:59 and 00:00:00, so firstNewMs is 2400, inside 2000..2999.
                    if (stardates.size() == 2)
                        firstNewMs = t;
                }
            }
            run.utcMs += 200;
        }
        EXPECT_EQ(dates, c.dates) << c.rule;
        EXPECT_EQ(stardates, c.stardates) << c.rule;
        EXPECT_GE(firstNewMs, c.changeAfter * 1000) << c.rule;
        EXPECT_LT(firstNewMs, c.changeAfter * 1000 + 1000) << c.rule;
    }
}

TEST(SecondsToAlarm, CountsToTheNextTimeTheWallClockShowsTheAlarmTime) {
    const struct {
        const char* alarm;
        const char* time;
        LocalDateTime now;
        std::optional<int> seconds;
    } cases[] = {
        {"1", "07:05:00", {2010, 11, 29, 7, 4, 55}, 5},
        {"1", "07:05:00", {2010, 11, 29, 7, 5, 0}, 0},
        {"1", "07:05:00", {2010, 11, 29, 7, 5, 1}, 86399}, // tomorrow
        {"1", "00:00:00", {2010, 12, 31, 23, 59, 58}, 2},  // across midnight
        {"0", "07:05:00", {2010, 11, 29, 7, 4, 55}, std::nullopt},
        {"1", "7:05", {2010, 11, 29, 7, 4, 55}, std::nullopt},
    };
    // At 07:05:01 the next showing is a day less one second away, 86399; an alarm that is off or a
    // malformed time gives no count.
    for (const auto& c : cases)
        EXPECT_EQ(secondsToAlarm(c.alarm, c.time, c.now), c.seconds) << c.alarm << " " << c.time;
}

} // namespace
} // namespace vekta
