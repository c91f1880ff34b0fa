#pragma once

#include "platform/sound_player.h"

#include <QObject>
#include <QPointer>

class QSoundEffect;

namespace vekta {

// Plays wave files through Qt Multimedia. Each play gets a fresh QSoundEffect:
// one effect reused for many plays now and then stayed silent and stuck in the
// playing state. The effect is this object's child until it has finished or
// has been cut off by the next play.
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

    QPointer<QSoundEffect> current_;
    bool outputChecked_ = false;
    bool outputPresent_ = false;
    bool warnedNoOutput_ = false;
    bool warnedTooLarge_ = false;
};

} // namespace vekta
