/*
 * Checks how the command-line reader turns an argument list into an answer: the help text, the
 * version text, or nothing, in which case the clock starts. answerTo builds a full argv with the
 * program name first, calls commandLineAnswer, and maps the returned text back to an Answer by
 * comparing it with helpText and versionText. Any other text fails the test. The table test runs
 * many argument lists through it, and further tests check a null-terminated argv and the shape of
 * both texts.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace vekta {
namespace {

enum class Answer { None, Help, Version };

struct Case {
    std::vector<const char*> args; // after the program's name
    Answer expected;
};

// The program name goes first because commandLineAnswer takes argc and argv as main receives them;
// an empty answer means no question was asked.
Answer answerTo(const std::vector<const char*>& args) {
    std::vector<const char*> argv{"vekta-dezez"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto answer = commandLineAnswer(int(argv.size()), argv.data());
    if (!answer)
        return Answer::None;
    if (*answer == helpText())
        return Answer::Help;
    if (*answer == versionText())
        return Answer::Version;
    // A third kind of text is its own failure, but the case still gets None so the rest of the
    // table runs.
    ADD_FAILURE() << "an answer that is neither help nor version: " << *answer;
    return Answer::None;
}

TEST(CommandLine, AnswersHelpAndVersionAndLeavesEverythingElseToTheClock) {
    const Case cases[] = {
        {{}, Answer::None},
        {{"--help"}, Answer::Help},
        {{"-h"}, Answer::Help},
        {{"--version"}, Answer::Version},
        // Qt's own options and what nobody asked for start the clock as before.
        {{"-display", ":1"}, Answer::None},
        {{"-platform", "xcb"}, Answer::None},
        {{"--unknown"}, Answer::None},
        {{"-help"}, Answer::None},
        {{"--Help"}, Answer::None},
        {{"--help=1"}, Answer::None},
        {{"-v"}, Answer::None},
        // The question may come after Qt's options; the first one asked wins.
        {{"-display", ":1", "--version"}, Answer::Version},
        {{"--version", "--help"}, Answer::Version},
        {{"--help", "--version"}, Answer::Help},
        // After "--" nothing is an option.
        {{"--", "--help"}, Answer::None},
    };
    // The arguments are joined only to name the failing case in the message.
    for (const Case& c : cases) {
        std::string line;
        for (const char* arg : c.args)
            line += std::string(arg) + " ";
        EXPECT_EQ(answerTo(c.args), c.expected) << "arguments: " << line;
    }
}

TEST(CommandLine, NullTerminatedArgumentListsEndAtTheNull) {
    // argc says 3, but the null at index 1 ends the list, so the "--help" after it is never read
    // and no answer comes back.
    const char* argv[] = {"vekta-dezez", nullptr, "--help"};
    EXPECT_FALSE(commandLineAnswer(3, argv));
}

TEST(CommandLine, VersionGivesThePackageVersionThenTheAboutBoxLine) {
    // The numbers come from the build's version record; the form is fixed.
    const std::string text = versionText();
    ASSERT_EQ(text.back(), '\n');
    const std::size_t firstEnd = text.find('\n');
    const std::string first = text.substr(0, firstEnd);
    // The second line runs from after the first newline up to the final one: for "a\nbc\n", size 5
    // and firstEnd 1 give substr(2, 2), which is "bc".
    const std::string second = text.substr(firstEnd + 1, text.size() - firstEnd - 2);
    // rfind with position 0 returning 0 is a starts-with check.
    EXPECT_EQ(first.rfind("vekta-dezez ", 0), 0u) << first;
    EXPECT_EQ(second.rfind("VEKTA-Dezez Version ", 0), 0u) << second;
    // No newline inside the second line, so the text is exactly two lines.
    EXPECT_EQ(second.find('\n'), std::string::npos);
}

TEST(CommandLine, HelpNamesBothQuestionsAndTheSettingsFile) {
    const std::string text = helpText();
    for (const char* part : {"--help", "--version", "Vekta_Devur.conf"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.back(), '\n');
}

} // namespace
} // namespace vekta
