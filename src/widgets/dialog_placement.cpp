#include "widgets/dialog_placement.h"

#include <algorithm>

namespace vekta {
namespace {

// The start of a span of the given length, kept inside [areaStart, areaStart + areaLength).
int keepInside(int start, int length, int areaStart, int areaLength) {
    start = std::min(start, areaStart + areaLength - length);
    return std::max(start, areaStart);
}

} // namespace

PixelPoint centredOver(const PixelRect& owner, int width, int height, const PixelRect& workArea) {
    const int x = owner.x + (owner.width - width) / 2;
    const int y = owner.y + (owner.height - height) / 2;
    return {keepInside(x, width, workArea.x, workArea.width),
            keepInside(y, height, workArea.y, workArea.height)};
}

} // namespace vekta
