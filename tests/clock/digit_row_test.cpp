/*
 * Checks renderDigitRow, which fills a DigitRowState with a glyph index and a left edge in twips
 * for each of kSlotCount slots. The row is right-aligned to a panel edge using a table of glyph
 * widths. Worked cases pin every slot for time, date and stardate texts. Other tests check several
 * things: modes outside 1 to 3 change nothing; slots the text does not draw are parked at the
 * panel plus kParkingOffsetTwips and keep their old glyph; separators draw only in their own mode;
 * and text longer than the row is cut.
 */
#include "clock/digit_row.h"

#include "fakes/standard_glyph_widths.h"

#include <gtest/gtest.h>

#include <vector>

namespace vekta {
namespace {

// The panel's right edge in twips; every row is laid out so its last drawn slot ends here.
constexpr float kPanel = 2295;

struct RowCase {
    const char* name;
    int mode;
    const char* text;
    std::vector<int> glyphs;
    std::vector<float> lefts;
};

// Digits map to glyph digit+1, so '3' is 4 and '0' is 1; ':' is 12 and '.' is 11. In "15:21:33"
// the last '3' starts at 2175 and, being 120 twips wide, ends at 2295. In time mode, slots 8 and 9
// sit at 3295, the parking place.
const RowCase kWorked[] = {
    {"time",
     1,
     "15:21:33",
     {2, 6, 12, 3, 2, 12, 4, 4, 1, 1},
     {1155, 1305, 1455, 1590, 1740, 1890, 2025, 2175, 3295, 3295}},
    {"date",
     2,
     "29.11.2010",
     {3, 10, 11, 2, 2, 11, 3, 1, 2, 1},
     {945, 1075, 1205, 1330, 1465, 1600, 1725, 1875, 2025, 2175}},
    {"stardate",
     3,
     "01129.1521",
     {1, 2, 2, 3, 10, 11, 2, 6, 3, 2},
     {901, 1050, 1185, 1330, 1480, 1620, 1725, 1875, 2025, 2175}},
    {"time with leading zero",
     1,
     "09:05:03",
     {1, 10, 12, 1, 6, 12, 1, 4, 1, 1},
     {1155, 1305, 1455, 1590, 1740, 1890, 2025, 2175, 3295, 3295}},
    {"date with single-digit day and month",
     2,
     "05.03.2010",
     {1, 6, 11, 1, 4, 11, 3, 1, 2, 1},
     {945, 1075, 1205, 1330, 1465, 1600, 1725, 1875, 2025, 2175}},
};

// Left edges are floats compared exactly; the expected values are whole twips, so the layout must
// hit them without rounding drift.
TEST(DigitRow, WorkedRowsComeOutToTheTwip) {
    for (const RowCase& c : kWorked) {
        DigitRowState row = initialDigitRow();
        renderDigitRow(row, c.mode, c.text, kPanel, test::standardGlyphWidths());
        for (int i = 0; i < kSlotCount; ++i) {
            EXPECT_EQ(row.glyph[i], c.glyphs[i]) << c.name << " slot " << i;
            EXPECT_EQ(row.left[i], c.lefts[i]) << c.name << " slot " << i;
        }
    }
}

TEST(DigitRow, ModesOutsideOneToThreeLeaveTheRowAsItIs) {
    // Modes outside 1 to 3, negative or large, must leave the row equal to a fresh one.
    for (int mode : {0, 4, -1, 32767}) {
        DigitRowState row = initialDigitRow();
        renderDigitRow(row, mode, "15:21:33", kPanel, test::standardGlyphWidths());
        EXPECT_EQ(row, initialDigitRow()) << mode;
    }
}

TEST(DigitRow, TwelveHourTextKeepsSlotsEightAndNineParkedAndLettersKeepTheirGlyph) {
    DigitRowState row = initialDigitRow();
    renderDigitRow(row, 1, "11:22:44", kPanel, test::standardGlyphWidths());
    // A second render in the same mode with 11 characters: the ' ' and 'P' in slots 8 and 9 have
    // no glyph, so these slots keep the glyph they had and stay parked.
    renderDigitRow(row, 1, "03:21:33 PM", kPanel, test::standardGlyphWidths());
    EXPECT_EQ(row.glyph[7], 4); // "3"
    EXPECT_EQ(row.glyph[8], 1); // " " is not drawn: keeps its glyph
    EXPECT_EQ(row.glyph[9], 1); // "P" likewise
    EXPECT_EQ(row.left[8], kPanel + kParkingOffsetTwips);
    EXPECT_EQ(row.left[9], kPanel + kParkingOffsetTwips);
    // The '3' in slot 7 is glyph 4, 120 twips wide, and is the last drawn slot, so it ends at the
    // panel.
    EXPECT_EQ(row.left[7], kPanel - 120);
}

TEST(DigitRow, SeparatorsAreOnlyDrawnInTheirOwnModes) {
    EXPECT_EQ(glyphIndexFor('.', 1), 0);
    EXPECT_EQ(glyphIndexFor(':', 2), 0);
    EXPECT_EQ(glyphIndexFor(':', 3), 0);
    EXPECT_EQ(glyphIndexFor(':', 1), kGlyphColon);
    EXPECT_EQ(glyphIndexFor('.', 3), kGlyphDot);
    EXPECT_EQ(glyphIndexFor('7', 2), 8);
}

// Going from stardate to time parks slots 8 and 9 with their stardate glyph, '2' as glyph 3; going
// back puts them at 2025 and 2175 again.
TEST(DigitRow, StardateToTimeAndBackParksAndRestoresTheLastSlots) {
    DigitRowState row = initialDigitRow();
    renderDigitRow(row, 3, "01129.1521", kPanel, test::standardGlyphWidths());
    renderDigitRow(row, 1, "15:21:33", kPanel, test::standardGlyphWidths());
    EXPECT_EQ(row.glyph[8], 3); // parked with the old pictures
    EXPECT_EQ(row.left[8], kPanel + kParkingOffsetTwips);
    renderDigitRow(row, 3, "01129.1521", kPanel, test::standardGlyphWidths());
    EXPECT_EQ(row.left[8], 2025);
    EXPECT_EQ(row.left[9], 2175);
}

TEST(DigitRow, RightmostSlotEndsAtThePanelWhateverTheGlyphWidths) {
    GlyphWidths wide = test::standardGlyphWidths();
    // Widening the colon and '3' moves every left edge, but the rightmost drawn slot must still
    // end at the panel: slot 7 in mode 1, slot 9 in modes 2 and 3.
    wide[kGlyphColon] = 150;
    wide[4] = 97;
    for (int mode : {1, 2, 3}) {
        DigitRowState row = initialDigitRow();
        renderDigitRow(row, mode, mode == 1 ? "12:33:33" : "33.33.3333", kPanel, wide);
        const int rightmost = mode == 1 ? 7 : 9;
        EXPECT_EQ(row.left[rightmost] + wide[row.glyph[rightmost]], kPanel) << mode;
    }
}

TEST(DigitRow, TextLongerThanTheRowIsCutAtTenSlots) {
    DigitRowState row = initialDigitRow();
    // Only the first ten characters are drawn, so slot 9 holds '0' (glyph 1) at the same place as
    // in the worked date.
    renderDigitRow(row, 2, "29.11.2010999", kPanel, test::standardGlyphWidths());
    EXPECT_EQ(row.glyph[9], 1);
    EXPECT_EQ(row.left[9], 2175);
}

} // namespace
} // namespace vekta
