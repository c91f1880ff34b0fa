#include "settings/number_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vekta {
namespace {

// Only space and tab are blanks here; a line break is left in place and fails the shape check.
std::string_view trimBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Accepts [+-]digits[.digits][(e|E)[+-]digits] with at least one mantissa digit.
bool isPlainDecimal(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // A lone sign or a lone "." has no mantissa digit and fails, while ".5" and "5." both pass.
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == t.size();
}

} // namespace

std::optional<double> toDouble(std::string_view text) {
    text = trimBlanks(text);
    if (!isPlainDecimal(text))
        return std::nullopt;
    // std::from_chars does not accept a leading "+", so it is dropped once the shape is known to
    // be good; a "-" stays.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Too large a text such as "1e400" makes from_chars report result_out_of_range, so it fails
    // here rather than becoming infinity.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<float> toSingle(std::string_view text) {
    const auto value = toDouble(text);
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*value);
}

std::optional<std::int16_t> toInt16(std::string_view text) {
    const auto value = toDouble(text);
    if (!value)
        return std::nullopt;
    // Rounding comes before the range check: "32767.4" gives 32767, while "32767.5" rounds to the
    // even 32768 and fails.
    const double rounded = roundHalfEven(*value);
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

std::optional<std::int32_t> toInt32(std::string_view text) {
    const auto value = toDouble(text);
    if (!value)
        return std::nullopt;
    const double rounded = roundHalfEven(*value);
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

double roundHalfEven(double value) {
    const double nearest = std::round(value); // halves away from zero
    // Exact halves go to the even neighbour: for 2.5, round(1.25) is 1, giving 2; for -3.5,
    // round(-1.75) is -2, giving -4.
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return nearest;
}

std::int32_t roundToInt32(double value) {
    // NaN has no nearest integer, so it gives 0; infinities are clamped by the comparisons below.
    if (std::isnan(value))
        return 0;
    const double rounded = roundHalfEven(value);
    if (rounded <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (rounded >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

std::string numberText(double value) {
    // Below 1e15 a whole double fits a long long exactly, so 1500.0 becomes "1500". Other values
    // use to_chars' shortest form, so 1e20 becomes "1e+20".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, end);
}

} // namespace vekta
