#pragma once

#include "platform/sound_player.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QAudioSink;

namespace vekta {

// A wave file as the sound player finds it, its samples read whole.
struct WaveFile {
    // Files larger than this are no sound cue; they are refused unread.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    enum Status {
        Missing,     // cannot be opened for reading: absent, a folder, no access
        TooLarge,    // larger than kMaxBytes
        NotPlayable, // no PCM wave sound, or one without samples
        Playable,
    };

    Status status = Missing;
    QAudioFormat format;
    QByteArray samples;
};

WaveFile readWaveFile(const QString& path);

// Plays wave files through Qt Multimedia: the file's samples are handed to a
// fresh QAudioSink per play, which streams them to the default audio output
// while the caller goes on. A new play stops the previous sink at once, so
// the latest sound wins. A file that is there but holds no playable sound
// gives the system's alert sound; without an audio output all is silent.
class QtSoundPlayer : public QObject, public SoundPlayer {
public:
    explicit QtSoundPlayer(QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    void play(const std::string& path) override;

private:
    bool audioOutputPresent();
    void warnOnce(bool& warned, const char* message);

    QPointer<QAudioSink> current_;
    bool probed_ = false;
    bool warnedNoOutput_ = false;
    bool warnedTooLarge_ = false;
};

} // namespace vekta
