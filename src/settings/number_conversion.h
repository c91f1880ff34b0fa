#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Conversions between stored setting texts and numbers.
//
// A text converts when, after leading and trailing blanks are dropped, it is a
// plain decimal number: an optional sign, digits with at most one "." and an
// optional exponent. Everything else fails the conversion: empty text, letters,
// "NaN" and "inf", a comma (ambiguous between a decimal and a thousands
// separator), and a value outside the target type's range. Rounding to an
// integer goes to the nearest integer, halves to the even neighbour.
namespace vekta {

std::optional<double> toDouble(std::string_view text);
std::optional<float> toSingle(std::string_view text);
std::optional<std::int16_t> toInt16(std::string_view text);
std::optional<std::int32_t> toInt32(std::string_view text);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// roundHalfEven into a 32-bit integer; values beyond its range are clamped.
std::int32_t roundToInt32(double value);

// Decimal text of a number as the store keeps it: whole numbers without a
// fraction ("1500"), others with "." and no trailing zeros ("1500.5").
std::string numberText(double value);

} // namespace vekta
