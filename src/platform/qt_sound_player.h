#pragma once

#include "platform/sound_player.h"

#include <QObject>
#include <QPointer>

class QAudioSink;

namespace vekta {

// Plays wave files through Qt Multimedia: the file's samples are read at once
// and handed to a fresh QAudioSink per play, which streams them to the
// default audio output while the caller goes on. A new play stops the sink of
// the previous one at once, so the latest sound wins.
class QtSoundPlayer : public QObject, public SoundPlayer {
public:
    // Files larger than this are no sound cue; they are refused unread.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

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
