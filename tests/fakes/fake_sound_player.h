#pragma once

#include "watchers/sound_player.h"

#include <string>
#include <vector>

namespace vekta::test {

// Records the path of every sound it is asked to play, in order.
class FakeSoundPlayer : public SoundPlayer {
  public:
    std::vector<std::string> played;
    int prepared = 0;

    void play(const std::string& path) override { played.push_back(path); }
    void prepare() override { ++prepared; }
};

} // namespace vekta::test
