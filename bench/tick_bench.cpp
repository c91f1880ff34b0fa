#include "clock/digit_row.h"
#include "clock/display_text.h"
#include "fakes/fake_local_clock.h"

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
        const auto text = vekta::ReadingText(mode, clock, clock.time);
        vekta::renderDigitRow(row, mode, *text, 2295, widths);
        benchmark::DoNotOptimize(row);
    }
}
BENCHMARK(BM_DigitRowRender)->Arg(1)->Arg(2)->Arg(3);

} // namespace
