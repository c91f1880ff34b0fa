#pragma once

#include <string>

namespace vekta {

class SoundPlayer;

// The three sound cues of the program: each plays one wave file from the
// program's folder without waiting. The player looks the file up on every
// call, so a file added or removed while the program runs counts at once,
// and a missing one means silence.
class SoundCues {
  public:
    SoundCues(SoundPlayer& player, std::string programFolder);

    void playAlarmCue();   // "1.wav"
    void playStandbyCue(); // "13.wav"
    void playModeCue();    // "2.wav", on a change of reading
    // Readies the player, so that a cue soon to come sounds at once.
    void prepare();

  private:
    void playFile(const char* name);

    SoundPlayer& player_;
    std::string folder_;
};

} // namespace vekta
