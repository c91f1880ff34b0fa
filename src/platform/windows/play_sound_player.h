#pragma once

#include "watchers/sound_player.h"

#include <QObject>

class QThread;

namespace vekta {

class SoundWorker;

// Plays wave files with PlaySound, asynchronously, from memory: the file is
// read whole on a thread of the player's own (a slow disk never holds up the
// caller) and handed to Windows, which plays it without waiting. A new sound
// cuts the one still playing. Only a file on a disk is read: a missing one
// is silence, a device, pipe or console in its place is never read and said
// once on stderr, as is a file over 16 MB. A file that is there but holds no
// sound Windows can play gives the system's default sound, as an alert.
class PlaySoundPlayer : public QObject, public SoundPlayer {
  public:
    explicit PlaySoundPlayer(QObject* parent = nullptr);
    ~PlaySoundPlayer() override;

    void play(const std::string& path) override;

    // For tests: waits until every play asked for so far has been handed
    // to Windows, and tells how many were (not counting silent ones).
    int settledPlays();

  private:
    QThread* thread_;
    SoundWorker* worker_; // lives on thread_
};

} // namespace vekta
