#pragma once

#include <chrono>

namespace vekta {

// Qt's accessibility bridge, made at the first accessibility event (the
// first window), asks the accessibility bus's launcher (org.a11y.Bus on the
// session bus) whether a screen reader runs, with two property reads that
// wait up to 25 s each: a launcher that holds its name and has hung holds
// up the window and every signal for 50 s. This asks the launcher first,
// waiting no longer than `deadline`. When it does not answer in time, Qt is
// told to take accessibility as wanted (QT_LINUX_ACCESSIBILITY_ALWAYS_ON),
// which skips the two reads and asks for the bus's address without waiting:
// a screen reader still reaches the clock once the launcher answers again.
// When a screen reader is wanted and the accessibility bus itself does not
// answer within `deadline`, Qt is kept from joining it (the clock then runs
// without a screen reader, and says so on stderr).
// Called after the QApplication is made and before the first window.
void keepAccessibilityFromWaiting(std::chrono::milliseconds deadline);

} // namespace vekta
