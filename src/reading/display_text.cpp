/*
 * Turns a LocalDateTime into the digit row's texts: fixed date, stardate and 24-hour layouts built
 * from zero-padded fields, and the regional time through LocalClock. readingText picks among them
 * by mode.
 */
#include "reading/display_text.h"

#include "reading/local_clock.h"

#include <string>

namespace vekta {
namespace {

// Decimal text of a field, with a leading "0" when it is a single character.
std::string twoDigits(int value) {
    // Pads only a one-character result: 5 becomes "05", 12 stays "12", and -5 already has two
    // characters and stays "-5".
    std::string text = std::to_string(value);
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}

} // namespace

std::string dateString(const LocalDateTime& t) {
    return twoDigits(t.day) + "." + twoDigits(t.month) + "." + std::to_string(t.year);
}

std::string stardateString(const LocalDateTime& t) {
    const std::string year = std::to_string(t.year);
    // 2024-03-07 09:05 gives "4", "03", "07", ".", "09", "05", making "40307.0905".
    return year.substr(year.size() - 1) + twoDigits(t.month) + twoDigits(t.day) + "." +
           twoDigits(t.hour) + twoDigits(t.minute);
}

std::string timeString(const LocalClock& clock, const LocalDateTime& t) {
    return clock.longTimeText(t);
}

std::string timeOfDay24(const LocalDateTime& t) {
    return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

std::optional<std::string> readingText(int mode, const LocalClock& clock, const LocalDateTime& t) {
    switch (mode) {
    case kModeTime:
        return timeString(clock, t);
    case kModeDate:
        return dateString(t);
    case kModeStardate:
        return stardateString(t);
    default:
        return std::nullopt;
    }
}

} // namespace vekta
