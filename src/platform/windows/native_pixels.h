#pragma once

#include <QPoint>
#include <QRect>

namespace vekta {

// Qt places windows in device-independent pixels; Windows, for a program that
// is aware of each monitor's scale, in the monitor's own pixels. These turn
// one into the other on the screen that holds the point (the primary screen
// when none does). At 100 % scale both are the same.
QPoint nativeFromLogical(QPoint logical);
QPoint logicalFromNative(QPoint native);

} // namespace vekta
