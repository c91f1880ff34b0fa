#pragma once

#include "watchers/sound_player.h"

#include <memory>
#include <string>
#include <thread>

namespace vekta {

// Plays wave files through the PulseAudio client library (also what
// PipeWire's PulseAudio server answers to), with no thread of its own that
// could wait on the sound server.
//
// Two threads do the work, and neither ever waits for the server:
// - a reader thread looks the file up and decodes it, so that a slow disk
//   never holds up the caller. Only the latest file asked for is read: an
//   older one would be cut off at once anyway.
// - libpulse's threaded main loop talks to the server. Everything it does is
//   asynchronous: a server that stops answering (frozen, or stuck on a
//   device) leaves the stream waiting and the cue silent, never the thread.
// A new sound cuts the one still playing; a sound plays out whole before its
// stream closes. When the connection to the server is lost (the server
// ended or restarted), the next cue connects anew.
//
// The end of the player stops the stream and the connection, then the main
// loop, whose thread is only ever in poll() or in the player's short
// callbacks, so it always joins at once. The reader thread is waited for
// briefly; one that is still in a read of a hung file system is left behind
// holding only state of its own, and gives up as soon as the read returns.
class PulseSoundPlayer : public SoundPlayer {
  public:
    PulseSoundPlayer();
    ~PulseSoundPlayer() override;
    PulseSoundPlayer(const PulseSoundPlayer&) = delete;
    PulseSoundPlayer& operator=(const PulseSoundPlayer&) = delete;

    // Returns at once; the file is read and played on the player's threads.
    void play(const std::string& path) override;
    // Connects to the sound server, unless connected, ahead of a cue.
    void prepare() override;

    // For tests: waits until every play asked for so far has been handled,
    // and tells how many sounds are playing or waiting for the server then.
    int settledSounds();

    struct Requests;
    class Output;

  private:
    std::shared_ptr<Requests> requests_;
    std::unique_ptr<Output> output_;
    std::thread reader_;
};

} // namespace vekta
