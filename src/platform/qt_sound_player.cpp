#include "platform/qt_sound_player.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>
#include <QWaveDecoder>
#include <QtGlobal>

#include <cstdio>

namespace vekta {
namespace {

// The sink's buffer. PulseAudio drops roughly the first half of it when a
// stream starts (the cue files begin with silence to spare the sound), and
// the user-interface thread, which refills it, may stall for up to about this
// long without a gap in the sound. A larger buffer would lose more at the start.
constexpr int kBufferMs = 150;

// How long a sink stays open after it has handed over its last sample, so
// that the audio server plays out what it still holds. Stopping the sink at
// once would drop that tail, a good part of a short sound. A freshly started
// PulseAudio server was seen holding more than 1.5 s.
constexpr int kPlayOutMs = 3000;

} // namespace

WaveFile readWaveFile(const QString& path) {
    WaveFile wave;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wave;
    if (file.size() > WaveFile::kMaxBytes) {
        wave.status = WaveFile::TooLarge;
        return wave;
    }
    wave.status = WaveFile::NotPlayable;
    QWaveDecoder decoder(&file);
    if (!decoder.open(QIODevice::ReadOnly) || !decoder.audioFormat().isValid())
        return wave;
    wave.samples = decoder.readAll();
    if (wave.samples.isEmpty())
        return wave;
    wave.format = decoder.audioFormat();
    wave.status = WaveFile::Playable;
    return wave;
}

QtSoundPlayer::QtSoundPlayer(QObject* parent) : QObject(parent) {}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const std::string& path) {
    // The file is looked up anew on every call.
    const WaveFile wave = readWaveFile(QString::fromStdString(path));
    switch (wave.status) {
    case WaveFile::Missing:
        return;
    case WaveFile::TooLarge:
        warnOnce(warnedTooLarge_, "sound file larger than 16 MB, not played");
        return;
    case WaveFile::NotPlayable:
        QApplication::beep();
        return;
    case WaveFile::Playable:
        break;
    }
    if (!audioOutputPresent()) {
        warnOnce(warnedNoOutput_, "no audio output, sounds are silent");
        return;
    }

    // The new sound cuts the one still playing.
    if (current_) {
        current_->stop();
        current_->deleteLater();
    }
    auto* sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), wave.format, this);
    sink->setBufferSize(wave.format.bytesForDuration(kBufferMs * 1000));
    auto* source = new QBuffer(sink);
    source->setData(wave.samples);
    source->open(QIODevice::ReadOnly);
    connect(sink, &QAudioSink::stateChanged, sink, [sink, source](QAudio::State state) {
        if (state == QAudio::IdleState && source->atEnd()) {
            QTimer::singleShot(kPlayOutMs, sink, [sink] {
                sink->stop();
                sink->deleteLater();
            });
        } else if (state == QAudio::StoppedState && sink->error() != QAudio::NoError) {
            sink->deleteLater();
        }
    });
    sink->start(source);
    current_ = sink;
}

bool QtSoundPlayer::audioOutputPresent() {
    if (!probed_) {
        // The first look at the audio devices connects to the sound server.
        // Without one, Qt says so on stderr in its own words; those are held
        // back here so that the user reads one line of ours instead.
        probed_ = true;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        const bool present = !QMediaDevices::audioOutputs().isEmpty();
        qInstallMessageHandler(previous);
        return present;
    }
    return !QMediaDevices::audioOutputs().isEmpty();
}

void QtSoundPlayer::warnOnce(bool& warned, const char* message) {
    if (warned)
        return;
    warned = true;
    std::fprintf(stderr, "vekta-dezez: %s\n", message);
}

} // namespace vekta
