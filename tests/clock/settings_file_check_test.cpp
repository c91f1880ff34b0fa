/*
 * Checks isReadableSettingsText on small settings texts. Empty text, sections, keys, comments,
 * CRLF line ends and UTF-8 umlauts pass; a NUL byte, invalid or cut UTF-8, an unclosed section,
 * and lines without a key fail.
 */
#include "clock/settings_file_check.h"

#include <gtest/gtest.h>

#include <string>

namespace vekta {
namespace {

TEST(SettingsFileCheck, TellsReadableSettingsFromDamagedFiles) {
    // The NUL case is built with an explicit length of 15 so the zero byte stays in the string; a
    // plain literal would end at it.
    const struct {
        const char* rule;
        std::string text;
        bool readable;
    } cases[] = {
        {"empty file", "", true},
        {"sections and keys", "[Position]\nX=1500\r\nY=750\n\n; note\n[Optionen]\nAlarmzeit=07:05:00\n", true},
        {"umlauts in UTF-8", "[Optionen]\nA=\xc3\x9c" "ber\n", true},
        {"NUL byte", std::string("[Position]\nX=1\0", 15), false},
        {"invalid UTF-8", "[Position]\nX=\xff\xfe\n", false},
        {"truncated UTF-8 at the end", "[Position]\nX=\xc3", false},
        {"unclosed section", "[Position\nX=1\n", false},
        {"line without a key", "[Position]\ngarbage\n", false},
        {"line starting with =", "[Position]\n=1\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isReadableSettingsText(c.text), c.readable) << c.rule;
}

} // namespace
} // namespace vekta
