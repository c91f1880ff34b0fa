#pragma once

#include <array>
#include <string_view>

// The digit row: ten glyph slots in the clock's panel. A render call gives each
// slot the glyph of one character of the reading (glyph pass), then lines the
// slots up right-aligned with the mode's gaps (layout pass). Positions are in
// twips relative to the panel.
namespace vekta {

inline constexpr int kSlotCount = 10;

// Glyph indices into the picture store: digit d is d + 1, "." is 11, ":" is 12.
inline constexpr int kGlyphDot = 11;
inline constexpr int kGlyphColon = 12;
inline constexpr int kGlyphCount = 12;

// A parked slot stands this far right of the panel's width, out of sight.
inline constexpr float kParkingOffsetTwips = 1000.0f;

struct DigitRowState {
    // Glyph index shown by each slot, 1..12.
    std::array<int, kSlotCount> glyph{};
    // Left edge of each slot in twips.
    std::array<float, kSlotCount> left{};

    friend bool operator==(const DigitRowState&, const DigitRowState&) = default;
};

// Width in twips of each glyph picture, indexed by glyph index (0 unused).
using GlyphWidths = std::array<float, kGlyphCount + 1>;

// The row as the window is created: "00000.0000" at the design places.
DigitRowState initialDigitRow();

// Glyph index for a character in a mode, or 0 when the mode does not show it.
int glyphIndexFor(char c, int mode);

// Gap in twips after slot k (0..8) in mode 1, 2 or 3.
float gapAfter(int slot, int mode);

void glyphPass(DigitRowState& row, std::string_view text, int mode);
void layoutPass(DigitRowState& row, int mode, float panelWidth, const GlyphWidths& widths);

// One redraw of the row for a mode whose reading is text. Modes outside 1 to 3
// leave the row as it is.
void renderDigitRow(DigitRowState& row, int mode, std::string_view text, float panelWidth,
                    const GlyphWidths& widths);

} // namespace vekta
