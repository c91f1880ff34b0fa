/*
 * Checks which file texts isReadableSettingsText accepts as settings. The rows cover empty files,
 * section and key lines, line splitting by CR, ';', quotes and backslashes, and UTF-8 that is
 * truncated, overlong, a surrogate or above U+10FFFF. The per-row comments in the table give the
 * reasons.
 */
#include "settings/settings_file_check.h"

#include <gtest/gtest.h>

#include <string>

namespace vekta {
namespace {

TEST(SettingsFileCheck, TellsReadableSettingsFromDamagedFiles) {
    const struct {
        const char* rule;
        // text is a std::string so a row can carry a NUL byte when built with an explicit length:
        // "[Position]\nX=1" is 14 bytes, and a length of 15 keeps the NUL after it.
        std::string text;
        bool readable;
    } cases[] = {
        {"empty file", "", true},
        {"sections and keys",
         "[Position]\nX=1500\r\nY=750\n\n; note\n[Optionen]\nAlarmzeit=07:05:00\n", true},
        {"umlauts in UTF-8",
         "[Optionen]\nA=\xc3\x9c"
         "ber\n",
         true},
        {"NUL byte", std::string("[Position]\nX=1\0", 15), false},
        {"invalid UTF-8", "[Position]\nX=\xff\xfe\n", false},
        {"truncated UTF-8 at the end", "[Position]\nX=\xc3", false},
        {"unclosed section", "[Position\nX=1\n", false},
        {"line without a key", "[Position]\ngarbage\n", false},
        {"line starting with =", "[Position]\n=1\n", false},
        // Lines as the store's INI reader splits them; a line it cannot read
        // sets a format error that would make every later write fail.
        {"# starts no comment", "[Position]\n# note\nX=1\n", false},
        {"a lone CR ends a line", "[Position]\nX=1\rgarbage\n", false},
        {"; within a line ends it", "[Position]\ngarbage;X=1\n", false},
        {"= within quotes is no key", "[Position]\n\"a=b\"\n", false},
        {"comment after a value", "[Position]\nX=1;note\n", true},
        {"quotes carry a value over a line break", "[Position]\nX=\"a\ngarbage\"\n", true},
        {"backslash continues a line", "[Position]\nX=1\\\ngarbage\n", true},
        {"section without a name", "[ ]\nX=1\n", false},
        {"byte order mark", "\xef\xbb\xbf[Position]\nX=1\n", false},
        // UTF-8 that would come back changed when the store writes the file.
        {"four-byte UTF-8", "[Optionen]\nA=\xf0\x9f\x95\x90\n", true},
        {"overlong UTF-8", "[Optionen]\nA=\xe0\x80\xaf\n", false},
        {"UTF-16 surrogate", "[Optionen]\nA=\xed\xa0\x80\n", false},
        {"beyond U+10FFFF", "[Optionen]\nA=\xf4\x90\x80\x80\n", false},
    };
    // rule is streamed into the failure message, so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(isReadableSettingsText(c.text), c.readable) << c.rule;
}

} // namespace
} // namespace vekta
