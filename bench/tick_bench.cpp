// The plain C++ part of the clock's timer ticks, without any window: the
// watchers and the digit row's model, each on the inputs of a tick that has
// nothing to do (alarm on and far away, idle standby on, pointer resting
// outside the window).
#include "clock/button_hover.h"
#include "clock/digit_row.h"
#include "fakes/fake_local_clock.h"
#include "fakes/memory_settings_backend.h"
#include "reading/display_text.h"
#include "settings/settings_store.h"
#include "watchers/alarm_watcher.h"
#include "watchers/idle_watcher.h"

#include <benchmark/benchmark.h>

namespace {

// One redraw of the digit row's model: the reading text, the glyph pass and
// the layout pass, as the 800 ms timer does it.
void BM_DigitRowRender(benchmark::State& state) {
    vekta::test::FakeLocalClock clock;
    clock.time = {2010, 11, 29, 15, 21, 33};
    vekta::GlyphWidths widths{};
    for (int k = 1; k <= 10; ++k)
        widths[k] = 120;
    widths[11] = widths[12] = 105;
    vekta::DigitRowState row = vekta::initialDigitRow();
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        clock.time.second = (clock.time.second + 1) % 60;
        const auto text = vekta::readingText(mode, clock, clock.time);
        vekta::renderDigitRow(row, mode, *text, 2295, widths);
        benchmark::DoNotOptimize(row);
    }
}
BENCHMARK(BM_DigitRowRender)->Arg(1)->Arg(2)->Arg(3);

vekta::test::MemorySettingsBackend seededSettings() {
    vekta::test::MemorySettingsBackend settings;
    settings.set("Optionen/Alarm", "1");
    settings.set("Optionen/Alarmzeit", "03:21:00");
    settings.set("Optionen/SSaver", "1");
    settings.set("Optionen/SSaverTime", "10");
    return settings;
}

// One settings read from an in-memory store, as each watcher tick makes two.
void BM_SettingsRead(benchmark::State& state) {
    auto backend = seededSettings();
    vekta::SettingsStore settings(backend);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.read(vekta::Setting::AlarmTime));
}
BENCHMARK(BM_SettingsRead);

// One alarm decision with the alarm on and hours away; the wall clock moves
// on by a second every fifth tick, as with the 200 ms timer.
void BM_AlarmWatcherTick(benchmark::State& state) {
    vekta::AlarmWatcher watcher;
    vekta::AlarmTickInput in{"1", "03:21:00", {2010, 11, 29, 15, 21, 33}, 1291044093, false, false};
    long n = 0;
    for (auto _ : state) {
        if (++n % 5 == 0) {
            in.local.second = (in.local.second + 1) % 60;
            ++in.utcSeconds;
        }
        benchmark::DoNotOptimize(watcher.tick(in));
    }
}
BENCHMARK(BM_AlarmWatcherTick);

// One look of the idle watcher (one a second) with idle standby on and the
// pointer still. The pointer jumps every hundred looks, so the ten-minute
// limit is never reached.
void BM_IdleWatcherTick(benchmark::State& state) {
    vekta::IdleWatcher watcher;
    std::int64_t now = 0;
    int x = 1000;
    for (auto _ : state) {
        now += 1000;
        if (now % 100'000 == 0)
            x ^= 64;
        watcher.setOptions(now, "1", "10");
        watcher.pointerAt(now, x, 100);
        benchmark::DoNotOptimize(watcher.standbyDue(now, false));
    }
}
BENCHMARK(BM_IdleWatcherTick);

// One hover decision with the pointer outside the window.
void BM_ButtonHoverTick(benchmark::State& state) {
    vekta::ButtonHover hover;
    const vekta::WindowRectPx window{559, 494, 721, 530};
    for (auto _ : state) {
        hover.tick(1000, 100, window);
        benchmark::DoNotOptimize(hover);
    }
}
BENCHMARK(BM_ButtonHoverTick);

} // namespace
