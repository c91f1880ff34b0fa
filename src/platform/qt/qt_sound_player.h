#pragma once

#include "watchers/sound_player.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>

class QAudioSink;
class QThread;

namespace vekta {

// A wave file as the sound player finds it, its samples read whole.
struct WaveFile {
    // Files larger than this are no sound cue; they are refused unread.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    enum Status {
        Missing,     // cannot be opened for reading: absent, a folder, no access
        NotAFile,    // a FIFO, device, socket or broken link: never opened
        TooLarge,    // larger than kMaxBytes
        NotPlayable, // no PCM wave sound, or one without samples
        Playable,
    };

    Status status = Missing;
    QAudioFormat format;
    QByteArray samples;
};

WaveFile readWaveFile(const QString& path);

class CuePlayback;

// Plays wave files through Qt Multimedia: the file's samples are handed to a
// fresh QAudioSink per play, which streams them to the default audio output.
// Reading the file and talking to the audio server happen on a thread of the
// player's own, so that a slow disk or sound server never holds up the
// caller. A new play stops the previous sink at once, so the latest sound
// wins. A file that is there but holds no playable sound gives the system's
// alert sound; without an audio output all is silent.
class QtSoundPlayer : public QObject, public SoundPlayer {
  public:
    explicit QtSoundPlayer(QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    // Returns at once; the file is read and played on the player's thread.
    void play(const std::string& path) override;
    // Connects to the sound server on the player's thread, ahead of a cue.
    void prepare() override;

    // For tests: waits until every play asked for so far has been handled,
    // and tells how many sinks are open then.
    int settledSinks();

  private:
    QThread* thread_;
    CuePlayback* playback_; // lives on thread_
};

} // namespace vekta
