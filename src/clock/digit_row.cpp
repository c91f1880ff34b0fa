/*
 * Turns a reading into the ten glyph slots of the clock's panel: renderDigitRow checks the mode,
 * glyphPass picks a glyph for each character, and layoutPass then sets each slot's left edge from
 * the right end leftwards, using the glyph widths and the mode's gap table.
 */
#include "clock/digit_row.h"

#include "reading/display_text.h"

namespace vekta {
namespace {

// One row per mode, indexed by mode - 1; entry k is the gap after slot k, and entries 7 and 8 of
// the time row are never read because time stops at slot 7.
constexpr std::array<std::array<float, 9>, 3> kGaps{{
    {30, 30, 30, 30, 30, 30, 30, 0, 0},   // time: slot 7 is the rightmost
    {10, 10, 20, 15, 15, 20, 30, 30, 30}, // date dd.mm.yyyy
    {29, 15, 25, 30, 20, 0, 30, 30, 30},  // stardate yMMdd.hhmm
}};

bool isShownMode(int mode) {
    return mode >= kModeTime && mode <= kModeStardate;
}

} // namespace

DigitRowState initialDigitRow() {
    DigitRowState row;
    row.glyph = {1, 1, 1, 1, 1, kGlyphDot, 1, 1, 1, 1};
    row.left = {600, 720, 840, 960, 1080, 1230, 1320, 1440, 1560, 1680};
    return row;
}

int glyphIndexFor(char c, int mode) {
    if (c >= '0' && c <= '9')
        return c - '0' + 1;
    if (mode == kModeTime && c == ':')
        return kGlyphColon;
    if ((mode == kModeDate || mode == kModeStardate) && c == '.')
        return kGlyphDot;
    return 0;
}

float gapAfter(int slot, int mode) {
    return kGaps[mode - 1][slot];
}

void glyphPass(DigitRowState& row, std::string_view text, int mode) {
    // Characters beyond the tenth have no slot; they are passed over.
    for (std::size_t i = 0; i < text.size() && i < kSlotCount; ++i) {
        // A character the mode does not show gives 0 and leaves the slot's previous glyph in
        // place.
        if (const int glyph = glyphIndexFor(text[i], mode))
            row.glyph[i] = glyph;
    }
}

void layoutPass(DigitRowState& row, int mode, float panelWidth, const GlyphWidths& widths) {
    const auto width = [&](int slot) { return widths[row.glyph[slot]]; };
    int rightmost = kSlotCount - 1;
    if (mode == kModeTime) {
        row.left[9] = panelWidth + kParkingOffsetTwips;
        row.left[8] = panelWidth + kParkingOffsetTwips;
        rightmost = 7;
    }
    // Example in time mode with a panel 1800 twips wide and glyphs 100 wide: slot 7 starts at 1700
    // and slot 6 at 1700 - 100 - 30 = 1570.
    row.left[rightmost] = panelWidth - width(rightmost);
    for (int k = rightmost - 1; k >= 0; --k)
        row.left[k] = row.left[k + 1] - width(k) - gapAfter(k, mode);
}

void renderDigitRow(DigitRowState& row, int mode, std::string_view text, float panelWidth,
                    const GlyphWidths& widths) {
    if (!isShownMode(mode))
        return;
    glyphPass(row, text, mode);
    layoutPass(row, mode, panelWidth, widths);
}

} // namespace vekta
