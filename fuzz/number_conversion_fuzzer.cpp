// Fuzzes the conversions between stored setting texts and numbers with
// arbitrary bytes and checks the rules they promise: only plain decimal text
// converts, every conversion agrees with toDouble, rounding goes to the
// nearest integer with halves to the even one, and numberText reads back to
// the same number.

#include "settings/number_conversion.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using namespace vekta;

// Aborts after naming the rule, so the fuzzing engine counts the input as a crash and keeps it.
void fail(const char* what) {
    std::fprintf(stderr, "broken rule: %s\n", what);
    std::abort();
}

void check(bool rule, const char* what) {
    if (!rule)
        fail(what);
}

// Only space and tab count as blanks, so a newline or carriage return anywhere makes
// onlyNumberCharacters refuse the text.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Characters a plain decimal number, blanks around it included, may hold.
bool onlyNumberCharacters(std::string_view text) {
    // The check looks at characters only, not their order. "1e5" and "--" both pass, so it can
    // rule out letters and other signs but cannot prove the text is a number.
    for (const char c : text) {
        if (!(isBlank(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' ||
              c == 'e' || c == 'E'))
            return false;
    }
    return true;
}

void checkRounding(double value) {
    if (!std::isfinite(value))
        return;
    // Examples: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2. For -2, fmod returns -0.0, which
    // still equals 0.0.
    const double r = roundHalfEven(value);
    check(r == std::trunc(r), "roundHalfEven gives a whole number");
    const double distance = std::fabs(r - value);
    check(distance <= 0.5, "roundHalfEven goes to a nearest integer");
    if (distance == 0.5)
        check(std::fmod(r, 2.0) == 0.0, "roundHalfEven takes the even neighbour of a half");

    const std::int32_t clamped = roundToInt32(value);
    // The 32-bit limits are exact in a double, so this comparison is exact. For 3e9 the result
    // must be INT32_MAX.
    if (r >= std::numeric_limits<std::int32_t>::min() &&
        r <= std::numeric_limits<std::int32_t>::max())
        check(clamped == r, "roundToInt32 agrees with roundHalfEven within range");
    else
        check(clamped == (r < 0 ? std::numeric_limits<std::int32_t>::min()
                                : std::numeric_limits<std::int32_t>::max()),
              "roundToInt32 clamps beyond its range");
}

void checkNumberText(double value) {
    const std::string text = numberText(value);
    if (!std::isfinite(value)) {
        check(!toDouble(text), "the text of a non-finite number does not read back");
        return;
    }
    check(text.find(',') == std::string::npos, "numberText writes no comma");
    const auto back = toDouble(text);
    check(back.has_value(), "numberText reads back");
    check(*back == value, "numberText reads back to the same number");
    // A whole number below 1e15 must have no point or exponent, so 42.0 must be written as "42".
    // Larger numbers may use an exponent.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        check(text.find_first_of(".eE") == std::string::npos, "a whole number is written whole");
}

void checkText(std::string_view text) {
    const auto d = toDouble(text);
    const auto f = toSingle(text);
    const auto i16 = toInt16(text);
    const auto i32 = toInt32(text);

    if (!d) {
        check(!f && !i16 && !i32, "nothing converts that toDouble refuses");
        return;
    }
    check(std::isfinite(*d), "toDouble gives a finite number");
    check(onlyNumberCharacters(text), "only plain decimal text converts");
    check(text.find_first_of("0123456789") != std::string_view::npos, "a number has a digit");

    // A magnitude above FLT_MAX must be refused rather than turned into an infinity.
    if (std::fabs(*d) <= std::numeric_limits<float>::max()) {
        check(f.has_value(), "toSingle takes every double within the single range");
        check(*f == static_cast<float>(*d), "toSingle agrees with toDouble");
    } else {
        check(!f, "toSingle refuses what is beyond its range");
    }

    const double r = roundHalfEven(*d);
    // The integer conversions round before the range test. "32767.4" rounds to 32767 and converts,
    // but "32767.5" rounds to the even 32768 and must be refused.
    const bool fits16 = r >= std::numeric_limits<std::int16_t>::min() &&
                        r <= std::numeric_limits<std::int16_t>::max();
    check(i16.has_value() == fits16, "toInt16 converts exactly what rounds into 16 bits");
    if (i16)
        check(*i16 == r, "toInt16 agrees with roundHalfEven");
    const bool fits32 = r >= std::numeric_limits<std::int32_t>::min() &&
                        r <= std::numeric_limits<std::int32_t>::max();
    check(i32.has_value() == fits32, "toInt32 converts exactly what rounds into 32 bits");
    if (i32)
        check(*i32 == r, "toInt32 agrees with roundHalfEven");

    checkRounding(*d);
    checkNumberText(*d);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The string_view keeps embedded NUL bytes and has no terminator, so the conversions see every
    // byte.
    checkText(std::string_view(reinterpret_cast<const char*>(data), size));

    // The same bytes as a number: every double, NaN and the infinities included.
    if (size >= sizeof(double)) {
        double value;
        // memcpy reads the first eight bytes as a double without any alignment or aliasing
        // concerns.
        std::memcpy(&value, data, sizeof value);
        checkRounding(value);
        checkNumberText(value);
        if (std::isnan(value))
            check(roundToInt32(value) == 0, "roundToInt32 makes NaN 0");
    }
    // The function always returns 0; a broken rule aborts instead of returning.
    return 0;
}
