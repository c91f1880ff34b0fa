/*
 * Checks the fixed date and stardate forms, the choice of text by reading mode, and the time text
 * taken unchanged from the clock's regional format.
 */
#include "reading/display_text.h"

#include "fakes/fake_local_clock.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

// One moment with the date and stardate texts it must give.
struct TextCase {
    LocalDateTime t;
    const char* date;
    const char* stardate;
};

// Day and month always two digits; stardate: year digit, month, day, ".", hour, minute.
const TextCase kTexts[] = {
    {{2010, 11, 29, 15, 21, 33}, "29.11.2010", "01129.1521"},
    {{2009, 3, 5, 7, 4, 59}, "05.03.2009", "90305.0704"},
    {{2011, 1, 1, 0, 0, 10}, "01.01.2011", "10101.0000"},
    {{2019, 12, 31, 23, 59, 0}, "31.12.2019", "91231.2359"},
    {{2020, 11, 29, 15, 21, 0}, "29.11.2020", "01129.1521"}, // the year digit repeats
    {{2010, 3, 5, 0, 0, 0}, "05.03.2010", "00305.0000"},
    {{2026, 12, 31, 23, 59, 59}, "31.12.2026", "61231.2359"},
    {{2027, 1, 1, 0, 0, 0}, "01.01.2027", "70101.0000"}, // new year
};

TEST(DisplayText, DateAndStardateFollowTheirFixedForms) {
    for (const TextCase& c : kTexts) {
        // For example, 29.11.2010 15:21:33 gives year digit 0, month 11, day 29, then hour 15 and
        // minute 21, making 01129.1521; the seconds are dropped.
        EXPECT_EQ(dateString(c.t), c.date);
        EXPECT_EQ(stardateString(c.t), c.stardate);
        // Five characters, the dot at index 5, and four more make ten characters in every case.
        EXPECT_EQ(stardateString(c.t).size(), 10u);
        EXPECT_EQ(stardateString(c.t)[5], '.');
    }
}

TEST(DisplayText, ReadingTextByMode) {
    test::FakeLocalClock clock;
    const LocalDateTime t{2010, 11, 29, 15, 21, 33};
    // Modes 1 to 3 give time, date and stardate; 0 and 4, outside that range, give no text.
    EXPECT_EQ(readingText(1, clock, t), "15:21:33");
    EXPECT_EQ(readingText(2, clock, t), "29.11.2010");
    EXPECT_EQ(readingText(3, clock, t), "01129.1521");
    EXPECT_EQ(readingText(0, clock, t), std::nullopt);
    EXPECT_EQ(readingText(4, clock, t), std::nullopt);
}

TEST(DisplayText, TimeTextIsTheRegionalFormatUnchanged) {
    test::FakeLocalClock clock;
    clock.regionalFormat = test::twelveHourFormat;
    const LocalDateTime t{2010, 11, 29, 15, 21, 33};
    // The twelve-hour regional format passes through as it is, while timeOfDay24 pads hours,
    // minutes and seconds to two digits in 24-hour form.
    EXPECT_EQ(timeString(clock, t), "03:21:33 PM");
    EXPECT_EQ(timeOfDay24(t), "15:21:33");
    EXPECT_EQ(timeOfDay24({2010, 1, 1, 9, 5, 3}), "09:05:03");
}

} // namespace
} // namespace vekta
