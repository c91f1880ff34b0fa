/*
 * Checks that SoundCues turns each cue call into one play request on the player it was given, for
 * the cue's file inside the folder passed at construction. A parameterized suite covers each cue
 * and the root-folder case. Two separate tests show that repeated calls are not merged and that an
 * empty folder silences every cue. FakeSoundPlayer records the requested paths in its played list,
 * which every test compares against.
 */
#include "watchers/sound_cues.h"

#include "fakes/fake_sound_player.h"
#include "fakes/test_case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vekta {
namespace {

using test::FakeSoundPlayer;

struct CueCase {
    const char* rule;
    // The cue member function under test, called on a fresh SoundCues object in the test body.
    void (SoundCues::*cue)();
    const char* folder;
    const char* expectedPath;
};

void PrintTo(const CueCase& c, std::ostream* os) {
    *os << c.rule;
}

class SoundCuesTest : public ::testing::TestWithParam<CueCase> {};

TEST_P(SoundCuesTest, PlaysItsFileFromTheProgramFolder) {
    const CueCase& c = GetParam();
    FakeSoundPlayer player;
    SoundCues cues(player, c.folder);

    (cues.*c.cue)();

    // Exactly one path is expected: the folder, one separator and the cue's file name, so "/"
    // yields "/2.wav" rather than "//2.wav".
    EXPECT_EQ(player.played, std::vector<std::string>{c.expectedPath}) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(
    Cues, SoundCuesTest,
    ::testing::Values(CueCase{"alarm plays 1.wav", &SoundCues::playAlarmCue, "/opt/vekta",
                              "/opt/vekta/1.wav"},
                      CueCase{"standby plays 13.wav", &SoundCues::playStandbyCue, "/opt/vekta",
                              "/opt/vekta/13.wav"},
                      CueCase{"a change of reading plays 2.wav", &SoundCues::playModeCue,
                              "/opt/vekta", "/opt/vekta/2.wav"},
                      CueCase{"the root folder gets no second separator", &SoundCues::playModeCue,
                              "/", "/2.wav"}),
    [](const auto& info) { return test::testCaseName(info.param.rule); });

TEST(SoundCues, EveryCallPlaysAgainSoTheLatestCueWins) {
    FakeSoundPlayer player;
    SoundCues cues(player, "/opt/vekta");

    cues.playModeCue();
    cues.playModeCue();
    cues.playAlarmCue();

    EXPECT_EQ(player.played, (std::vector<std::string>{"/opt/vekta/2.wav", "/opt/vekta/2.wav",
                                                       "/opt/vekta/1.wav"}));
}

TEST(SoundCues, UnknownProgramFolderPlaysNothing) {
    FakeSoundPlayer player;
    SoundCues cues(player, "");

    cues.playAlarmCue();
    cues.playStandbyCue();
    cues.playModeCue();

    EXPECT_TRUE(player.played.empty());
}

} // namespace
} // namespace vekta
