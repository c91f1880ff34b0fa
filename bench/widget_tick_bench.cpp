// The cost of the clock's timer ticks: the real program and its windows on Qt's
// offscreen platform with the recording fakes of the tests in place of the
// operating system, so each figure is the window's own work per tick. The
// settings are those of the desktop benchmark: alarm and idle standby on,
// nothing due. The pointer rests outside the window.
//
// Figures named "+paint" also deliver the repaint the tick asked for (the
// widgets draw into the offscreen backing store); the others stop at the
// tick's return, as the event loop would before painting.
#include "app/clock_app.h"
#include "clock/clock_window.h"
#include "fakes/fake_services.h"
#include "fakes/find_widget.h"
#include "platform/linux/system_local_clock.h"
#include "platform/qt/qt_settings_backend.h"
#include "reading/display_text.h"
#include "settings/background_settings.h"
#include "widgets/picture_box.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace vekta {
namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
  public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The started program on fakes; its timers run only when the benchmark
// fires them.
struct ClockOnFakes {
    test::FakeServices fakes;
    test::MemorySettingsBackend& settings = fakes.settings;
    test::FakeLocalClock& clock = fakes.clock;
    test::FakePointer& pointer = fakes.pointer;
    std::unique_ptr<ClockApp> app;
    ClockWindow* window = nullptr;
    QTimer* hoverTimer = nullptr;
    PaintCounter paintCounter;

    ClockOnFakes() {
        settings.set("Optionen/Alarm", "1");
        settings.set("Optionen/Alarmzeit", "03:21:00");
        settings.set("Optionen/SSaver", "1");
        settings.set("Optionen/SSaverTime", "10");
        pointer.at = {1000, 100};
        app = std::make_unique<ClockApp>(fakes.services());
        app->start();
        window = test::findTopLevel<ClockWindow>(QStringLiteral("Form2"));
        hoverTimer = window->findChild<QTimer*>(QStringLiteral("HoverTimer"));
        hoverTimer->stop();
        for (PictureBox* box : window->findChildren<PictureBox*>())
            box->installEventFilter(&paintCounter);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        paintCounter.paints = 0;
    }

    // One second of the wall clock passes.
    void nextSecond() {
        clock.time.second = (clock.time.second + 1) % 60;
        ++clock.utc;
        clock.steady += 1000;
        fakes.secondTimer.armed.clear();
    }

    // The reading the window is given on each second.
    void showReading() {
        window->showReading(kModeTime, *readingText(kModeTime, clock, clock.time));
    }

    void paint() { QCoreApplication::sendPostedEvents(); }

    // Every hundred looks the pointer jumps by 64 pixels, which restarts the
    // idle count at least every 200 seconds: the ten-minute limit is never
    // reached and the standby screen never opens.
    void keepAwake(long looks) {
        if (looks % 100 == 0)
            pointer.at.x ^= 64;
    }
};

void reportPaints(benchmark::State& state, const ClockOnFakes& c) {
    state.counters["paints"] =
        benchmark::Counter(double(c.paintCounter.paints), benchmark::Counter::kAvgIterations);
}

// One refreshReading whose reading moved on by a second: one glyph changes
// (two or more when the tens roll over).
void BM_RefreshReading_GlyphChanges(benchmark::State& state) {
    ClockOnFakes c;
    for (auto _ : state) {
        c.nextSecond();
        c.showReading();
    }
}
BENCHMARK(BM_RefreshReading_GlyphChanges);

void BM_RefreshReading_GlyphChanges_Paint(benchmark::State& state) {
    ClockOnFakes c;
    for (auto _ : state) {
        c.nextSecond();
        c.showReading();
        c.paint();
    }
    reportPaints(state, c);
}
BENCHMARK(BM_RefreshReading_GlyphChanges_Paint);

// One refreshReading within the same second: nothing to change.
void BM_RefreshReading_NoChange(benchmark::State& state) {
    ClockOnFakes c;
    for (auto _ : state)
        c.showReading();
}
BENCHMARK(BM_RefreshReading_NoChange);

// One alarm check (one a second) with the alarm on and far away.
void BM_AlarmTick(benchmark::State& state) {
    ClockOnFakes c;
    SettingsStore settings(c.settings);
    AlarmCheck alarm(settings);
    for (auto _ : state) {
        c.nextSecond();
        benchmark::DoNotOptimize(alarm.check(c.clock.read(), false, false));
    }
}
BENCHMARK(BM_AlarmTick);

// One look of the idle standby at a still pointer (one a second), idle
// standby on.
void BM_IdleTick(benchmark::State& state) {
    ClockOnFakes c;
    IdleStandby idle(c.clock, c.pointer, c.fakes.timers, {[] { return false; }, [] {}, [] {}});
    idle.setOptions("1", "10");
    long n = 0;
    for (auto _ : state) {
        c.clock.steady += 1000;
        idle.lookNow();
        c.keepAwake(++n);
    }
}
BENCHMARK(BM_IdleTick);

// One hover tick with the pointer outside the window and the button at rest.
void BM_HoverTick(benchmark::State& state) {
    ClockOnFakes c;
    for (auto _ : state)
        QMetaObject::invokeMethod(c.hoverTimer, "timeout");
}
BENCHMARK(BM_HoverTick);

// One second at rest: the second tick (the reading, the idle watcher's look
// at the pointer, the alarm). The hover timer sleeps while the button rests.
template <bool Paint> void simulatedSecond(benchmark::State& state) {
    ClockOnFakes c;
    long second = 0;
    for (auto _ : state) {
        c.nextSecond();
        c.fakes.secondTimer.fire();
        if (Paint)
            c.paint();
        c.keepAwake(++second);
    }
    if (Paint)
        reportPaints(state, c);
}
void BM_SimulatedSecond(benchmark::State& state) {
    simulatedSecond<false>(state);
}
void BM_SimulatedSecond_Paint(benchmark::State& state) {
    simulatedSecond<true>(state);
}
BENCHMARK(BM_SimulatedSecond);
BENCHMARK(BM_SimulatedSecond_Paint);

// The real services the ticks call, for where the time goes on the desktop:
// a settings read through QSettings (four a second) and a wall-clock
// reading (tzset and localtime_r).
void BM_QtSettingsBackendRead(benchmark::State& state) {
    QtSettingsBackend store;
    store.write("Optionen", "Alarm", "1");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.read("Optionen", "Alarm"));
}
BENCHMARK(BM_QtSettingsBackendRead);

// The same read as the running program makes it: from the memory of the
// store whose file is kept on a thread of its own.
void BM_BackgroundSettingsRead(benchmark::State& state) {
    BackgroundSettings store([] { return std::make_unique<QtSettingsBackend>(); },
                             QtSettingsBackend::expectedPath().toStdString());
    store.write("Optionen", "Alarm", "1");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.read("Optionen", "Alarm"));
}
BENCHMARK(BM_BackgroundSettingsRead);

void BM_SystemLocalClockRead(benchmark::State& state) {
    SystemLocalClock clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(clock.read());
}
BENCHMARK(BM_SystemLocalClockRead);

} // namespace
} // namespace vekta

namespace {

// The offscreen platform says on every start of a window that it cannot
// raise it; that line would only clutter the figures.
void dropRaiseNotice(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("does not support raise()")))
        return;
    qt_message_output(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(dropRaiseNotice);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The real settings store of the benchmark above writes into a folder of
    // its own, never into the user's configuration.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QDir(config.path()).absolutePath().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
