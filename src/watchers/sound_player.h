#pragma once

#include <string>

namespace vekta {

// Plays a wave file without waiting. A new sound cuts the one still playing.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Plays the file when it exists and can be read; otherwise nothing sounds.
    virtual void play(const std::string& path) = 0;
    // Gets ready to play at once (a connection to the sound server), so
    // that the next play does not wait for it.
    virtual void prepare() {}
};

} // namespace vekta
