/*
 * Checks the alarm's hour and minute box texts before OK stores anything, and joins them into the
 * stored alarm time text.
 */
#include "options/alarm_time_validation.h"

#include "options/utf8_text.h"

namespace vekta {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isWrong(std::string_view text, double limit) {
    // Fewer than two characters is wrong, so "7" fails while "07" passes; "60" fails against the
    // minute limit of 59.
    return utf8Length(text) < 2 || timeBoxValue(text) > limit;
}

} // namespace

double timeBoxValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    double sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        sign = text[i] == '-' ? -1 : 1;
        ++i;
    }
    double value = 0;
    while (i < text.size() && isDigit(text[i]))
        value = value * 10 + (text[i++] - '0');
    if (i < text.size() && text[i] == '.') {
        ++i;
        // Each fraction digit weighs a tenth of the one before: ".25" adds 0.2, then 0.05.
        for (double scale = 0.1; i < text.size() && isDigit(text[i]); scale /= 10)
            value += (text[i++] - '0') * scale;
    }
    // With no digits after the blanks and sign, value stays 0.
    return sign * value;
}

std::optional<TimeBox> invalidTimeBox(std::string_view hours, std::string_view minutes) {
    if (isWrong(minutes, 59))
        return TimeBox::Minutes;
    if (isWrong(hours, 23))
        return TimeBox::Hours;
    return std::nullopt;
}

std::string alarmTimeText(std::string_view hours, std::string_view minutes) {
    std::string text(hours);
    text += ':';
    text += minutes;
    text += ":00";
    return text;
}

} // namespace vekta
