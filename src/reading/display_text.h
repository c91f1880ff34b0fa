#pragma once

#include "reading/local_date_time.h"

#include <optional>
#include <string>

namespace vekta {

class LocalClock;

// The reading shown by the digit row, by display mode.
enum DisplayModeValue : int { kModeTime = 1, kModeDate = 2, kModeStardate = 3 };

// The reading after a click on the mode button: time, date, stardate, time.
// Any other value stays as it is.
constexpr int nextDisplayMode(int mode) {
    switch (mode) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return mode;
    }
}

// dd.mm.yyyy, whatever the regional date format.
std::string dateString(const LocalDateTime& t);

// Last digit of the year, month, day, ".", hour, minute: ten characters.
std::string stardateString(const LocalDateTime& t);

// The time of day in the regional long-time format.
std::string timeString(const LocalClock& clock, const LocalDateTime& t);

// hh:mm:ss on the 24-hour clock, whatever the regional format.
std::string timeOfDay24(const LocalDateTime& t);

// The text of a display mode at time t; nothing for a mode outside 1 to 3.
std::optional<std::string> readingText(int mode, const LocalClock& clock, const LocalDateTime& t);

} // namespace vekta
