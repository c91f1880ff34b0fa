#include "reading/display_text.h"

#include "reading/local_clock.h"

#include <string>

namespace vekta {
namespace {

// Decimal text of a field, with a leading "0" when it is a single character.
std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}

} // namespace

std::string DateString(const LocalDateTime& t) {
    return twoDigits(t.day) + "." + twoDigits(t.month) + "." + std::to_string(t.year);
}

std::string StardateString(const LocalDateTime& t) {
    const std::string year = std::to_string(t.year);
    return year.substr(year.size() - 1) + twoDigits(t.month) + twoDigits(t.day) + "." +
           twoDigits(t.hour) + twoDigits(t.minute);
}

std::string TimeString(const LocalClock& clock, const LocalDateTime& t) {
    return clock.longTimeText(t);
}

std::string TimeOfDay24(const LocalDateTime& t) {
    return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

std::optional<std::string> ReadingText(int mode, const LocalClock& clock, const LocalDateTime& t) {
    switch (mode) {
    case kModeTime:
        return TimeString(clock, t);
    case kModeDate:
        return DateString(t);
    case kModeStardate:
        return StardateString(t);
    default:
        return std::nullopt;
    }
}

} // namespace vekta
