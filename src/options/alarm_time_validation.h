#pragma once

#include <optional>
#include <string>
#include <string_view>

// The check OK runs on the two alarm time boxes before anything is written.
namespace vekta {

enum class TimeBox { Hours, Minutes };

// The numeric value of a time box text: the decimal number at the start of the
// text (after leading blanks, with an optional sign and fraction), 0 if there is
// none. "7a" is 7, "a7" is 0.
double timeBoxValue(std::string_view text);

// The box whose text is wrong and takes the focus after the message, or nothing
// when both are right. A text is wrong when it has fewer than two characters or
// its value is above the limit (59 for the minute, 23 for the hour). The minute
// box is checked first, so with both wrong the minute box is named.
std::optional<TimeBox> invalidTimeBox(std::string_view hours, std::string_view minutes);

// "Alarmzeit" as OK writes it: hour text, ":", minute text, ":00".
std::string alarmTimeText(std::string_view hours, std::string_view minutes);

} // namespace vekta
