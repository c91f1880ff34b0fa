#include "options/time_key_filter.h"

#include <gtest/gtest.h>

namespace vekta {
namespace {

TEST(TimeKeyFilter, OnlyDigitsAndBackspacePass) {
    const std::pair<char32_t, bool> cases[] = {
        {U'0', true},       {U'5', true},  {U'9', true},       {8, true}, // backspace
        {U'a', false},      {U'Z', false}, {U' ', false},      {U'-', false},
        {U'+', false},      {U':', false}, {U'.', false},      {U'/', false}, // '0' - 1
        {U';', false},                                                        // '9' + 2
        {0, false},         {9, false},    {13, false},        {22, false},   // Ctrl+V
        {27, false},        {127, false},  {U'\u00E4', false},                // ä
        {U'\u0416', false},                                                   // Cyrillic Zhe
        {U'\u0663', false}, // Arabic-Indic digit three
        {U'\uFF15', false}, // fullwidth digit five
        {U'\u00B2', false}, // superscript two
        {0xD800, false},    // a lone surrogate, which no character is
        {0x1F600, false},   // beyond the basic plane
    };
    for (const auto& [c, passes] : cases)
        EXPECT_EQ(passesTimeKeyFilter(c), passes) << "U+" << std::hex << unsigned(c);
}

} // namespace
} // namespace vekta
