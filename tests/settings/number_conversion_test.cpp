/*
 * Checks the text-to-number conversions of stored setting values, the rounding helpers and
 * numberText. One table feeds a parameterised test: each row gives a text and the expected double,
 * single and 16-bit results, where nullopt means that conversion must fail. Separate tests pin
 * half-to-even rounding, the clamping of roundToInt32, and the way numberText writes whole numbers
 * and fractions.
 */
#include "settings/number_conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vekta {
namespace {

// rule only labels a failing row; each optional holds the expected result of one conversion, and
// an empty one means that conversion must reject the text.
struct ConversionCase {
    const char* rule;
    std::string text;
    std::optional<double> asDouble;
    std::optional<float> asSingle;
    std::optional<std::int16_t> asInt16;
};

// Rows climb the range ladder: "1e39" fits a double but exceeds the single maximum, "40000" fits a
// single but not 16 bits, and "32767.5" rounds half-to-even up to 32768 and so overflows the
// 16-bit result even though both floating results hold it.
const ConversionCase kCases[] = {
    {"plain integer", "1500", 1500, 1500, 1500},
    {"blanks around are dropped", "  42\t", 42, 42, 42},
    {"leading plus", "+7", 7, 7, 7},
    {"negative", "-15", -15, -15, -15},
    {"fraction rounds half to even down", "300.5", 300.5, 300.5f, 300},
    {"fraction rounds half to even up", "301.5", 301.5, 301.5f, 302},
    {"exponent", "1e3", 1000, 1000, 1000},
    {"empty fails", "", std::nullopt, std::nullopt, std::nullopt},
    {"blanks only fail", "   ", std::nullopt, std::nullopt, std::nullopt},
    {"letters fail", "abc", std::nullopt, std::nullopt, std::nullopt},
    {"trailing letters fail", "12abc", std::nullopt, std::nullopt, std::nullopt},
    {"comma fails", "1,5", std::nullopt, std::nullopt, std::nullopt},
    {"NaN fails", "NaN", std::nullopt, std::nullopt, std::nullopt},
    {"infinity fails", "inf", std::nullopt, std::nullopt, std::nullopt},
    {"beyond double fails", "1e309", std::nullopt, std::nullopt, std::nullopt},
    {"beyond single fits double", "1e39", 1e39, std::nullopt, std::nullopt},
    {"beyond 16 bits fits single", "40000", 40000, 40000, std::nullopt},
    {"16-bit ceiling", "32767", 32767, 32767, 32767},
    {"16-bit floor", "-32768", -32768, -32768, -32768},
    {"rounds into overflow", "32767.5", 32767.5, 32767.5f, std::nullopt},
    {"lone dot fails", ".", std::nullopt, std::nullopt, std::nullopt},
    {"dangling exponent fails", "1e", std::nullopt, std::nullopt, std::nullopt},
    {"embedded NUL fails",
     std::string("1\0"
                 "2",
                 3),
     std::nullopt, std::nullopt, std::nullopt},
    {"huge digit string fails as a 16-bit number", std::string(400, '9'), std::nullopt,
     std::nullopt, std::nullopt},
};

class NumberConversion : public ::testing::TestWithParam<ConversionCase> {};

// All three conversions run on the same text, so each row states the whole outcome for that text
// at once.
TEST_P(NumberConversion, ConvertsOrFails) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(toDouble(c.text), c.asDouble) << c.rule;
    EXPECT_EQ(toSingle(c.text), c.asSingle) << c.rule;
    EXPECT_EQ(toInt16(c.text), c.asInt16) << c.rule;
}

// ValuesIn turns each kCases row into its own test instance, so one failing row does not hide the
// others.
INSTANTIATE_TEST_SUITE_P(StoredTexts, NumberConversion, ::testing::ValuesIn(kCases));

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    // Only exact halves go to the even neighbour: 2.5 gives 2 and -3.5 gives -4, while 261.67
    // rounds normally to 262. 1e15 + 0.5 is still exact in a double, so it tests a half far from
    // zero; -0 compares equal to 0 under EXPECT_EQ, so the sign of zero is not checked.
    const std::pair<double, double> cases[] = {
        {0.5, 0}, {1.5, 2},      {2.5, 2},    {-2.5, -2}, {-3.5, -4},        {2.4, 2},
        {2.6, 3}, {261.67, 262}, {86.33, 86}, {-0.5, -0}, {1e15 + 0.5, 1e15}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(roundHalfEven(value), expected) << value;
}

TEST(RoundToInt32, ClampsInsteadOfOverflowing) {
    EXPECT_EQ(roundToInt32(1e30), INT32_MAX);
    EXPECT_EQ(roundToInt32(-1e30), INT32_MIN);
    // 0.0 / 0.0 is NaN, which must give 0 rather than either limit.
    EXPECT_EQ(roundToInt32(0.0 / 0.0), 0);
}

TEST(NumberText, WholeNumbersHaveNoFractionAndFractionsReadBack) {
    EXPECT_EQ(numberText(1500), "1500");
    EXPECT_EQ(numberText(-15), "-15");
    EXPECT_EQ(numberText(0), "0");
    // The fraction is not compared as text; it only has to convert back to the same double.
    EXPECT_EQ(toDouble(numberText(1500.5)), 1500.5);
}

} // namespace
} // namespace vekta
