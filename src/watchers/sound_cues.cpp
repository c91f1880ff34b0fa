#include "watchers/sound_cues.h"

#include "watchers/sound_player.h"

#include <utility>

namespace vekta {

SoundCues::SoundCues(SoundPlayer& player, std::string programFolder)
    : player_(player), folder_(std::move(programFolder)) {}

void SoundCues::playAlarmCue() {
    playFile("1.wav");
}

void SoundCues::playStandbyCue() {
    playFile("13.wav");
}

void SoundCues::playModeCue() {
    playFile("2.wav");
}

void SoundCues::prepare() {
    player_.prepare();
}

void SoundCues::playFile(const char* name) {
    // Without a known folder the name would point at the file-system root
    // or the working folder, neither of which holds the cues.
    if (folder_.empty())
        return;
    // The folder carries no trailing separator, except when it is the root.
    const bool hasSeparator = folder_.back() == '/' || folder_.back() == '\\';
    player_.play(folder_ + (hasSeparator ? "" : "/") + name);
}

} // namespace vekta
