/*
 * Tests the alarm-time helpers through tables of cases: which time box is reported wrong, what
 * number a box's text counts as, and the stored text built from both boxes. Each row carries a
 * rule that is streamed on failure, so a failing row names itself.
 */
#include "options/alarm_time_validation.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

// One row: the texts of the two boxes as typed, and the box expected to be reported wrong, or
// nullopt when both pass.
struct TimeCase {
    const char* rule;
    const char* hours;
    const char* minutes;
    std::optional<TimeBox> wrong;
};

// When both boxes fail, the minute box is reported, as the 24/60 and empty/empty rows show.
// Letters count as 0 and so pass the range check. Length is counted in characters, not UTF-8
// bytes.
TEST(AlarmTimeValidation, MinuteIsCheckedBeforeHour) {
    const TimeCase cases[] = {
        {"two digits each, in range", "07", "05", std::nullopt},
        {"hour of one character", "7", "05", TimeBox::Hours},
        {"minute of one character", "07", "5", TimeBox::Minutes},
        {"minute 60", "12", "60", TimeBox::Minutes},
        {"minute 59", "12", "59", std::nullopt},
        {"minute 00", "12", "00", std::nullopt},
        {"hour 24", "24", "00", TimeBox::Hours},
        {"hour 23", "23", "00", std::nullopt},
        {"hour 00", "00", "00", std::nullopt},
        {"both wrong names the minute box", "24", "60", TimeBox::Minutes},
        {"both too short names the minute box", "", "", TimeBox::Minutes},
        {"empty minute box", "12", "", TimeBox::Minutes},
        {"empty hour box", "", "00", TimeBox::Hours},
        {"letters have the value 0", "ab", "cd", std::nullopt},
        {"a number followed by a letter counts", "9x", "59", std::nullopt},
        {"leading blank, then a digit", " 7", "05", std::nullopt},
        {"two umlauts are two characters", "\xC3\xA4\xC3\xB6", "00", std::nullopt},
        {"one umlaut is one character", "\xC3\xA4", "00", TimeBox::Hours},
    };
    for (const TimeCase& c : cases)
        EXPECT_EQ(invalidTimeBox(c.hours, c.minutes), c.wrong) << c.rule;
}

// The value is the number at the start of the text: "7a" gives 7, "a7" gives 0, and a sign, a
// leading blank and a decimal part are read.
TEST(AlarmTimeValidation, NumericValueIsTheNumberAtTheStart) {
    const std::pair<const char*, double> cases[] = {
        {"59", 59}, {"60", 60}, {"07", 7}, {"7a", 7}, {"a7", 0},    {"", 0},
        {" 5", 5},  {"-5", -5}, {"+5", 5}, {"5.", 5}, {"1.5", 1.5}, {".", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(timeBoxValue(text), value) << '"' << text << '"';
}

TEST(AlarmTimeValidation, AlarmTimeTextAddsZeroSeconds) {
    EXPECT_EQ(alarmTimeText("07", "05"), "07:05:00");
    EXPECT_EQ(alarmTimeText("23", "59"), "23:59:00");
}

} // namespace
} // namespace vekta
