#include "platform/qt_sound_player.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <QWaveDecoder>

#include <cstdio>

namespace vekta {
namespace {

// Whether the open file starts with a wave header Qt can play. QSoundEffect
// would find out too, but it complains on stderr on every attempt.
bool isPlayableWave(QFile& file) {
    QWaveDecoder decoder(&file);
    return decoder.open(QIODevice::ReadOnly) && decoder.audioFormat().isValid() &&
           decoder.size() > 0;
}

} // namespace

QtSoundPlayer::QtSoundPlayer(QObject* parent) : QObject(parent) {}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const std::string& path) {
    // The file is looked up anew on every call; one that cannot be opened
    // for reading (missing, a folder, no access) means silence.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() > kMaxFileBytes) {
        warnOnce(warnedTooLarge_, "sound file larger than 16 MB, not played");
        return;
    }
    if (!isPlayableWave(file)) {
        QApplication::beep();
        return;
    }
    file.close();
    if (!audioOutputPresent()) {
        warnOnce(warnedNoOutput_, "no audio output, sounds are silent");
        return;
    }

    // The new cue cuts the one still playing.
    if (current_) {
        current_->stop();
        current_->deleteLater();
    }
    auto* effect = new QSoundEffect(this);
    current_ = effect;
    connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(file.fileName()));
    effect->play();
}

bool QtSoundPlayer::audioOutputPresent() {
    if (!outputChecked_) {
        outputChecked_ = true;
        outputPresent_ = !QMediaDevices::audioOutputs().isEmpty();
    }
    return outputPresent_;
}

void QtSoundPlayer::warnOnce(bool& warned, const char* message) {
    if (warned)
        return;
    warned = true;
    std::fprintf(stderr, "vekta-dezez: %s\n", message);
}

} // namespace vekta
