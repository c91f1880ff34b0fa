#pragma once

#include "clock/digit_row.h"

namespace vekta::test {

// The glyph widths of the pictures at 15 twips per pixel (96 dpi): digits
// 120 twips wide, "." and ":" 105.
inline GlyphWidths standardGlyphWidths() {
    GlyphWidths w{};
    for (int k = 1; k <= 10; ++k)
        w[k] = 120;
    w[kGlyphDot] = 105;
    w[kGlyphColon] = 105;
    return w;
}

} // namespace vekta::test
