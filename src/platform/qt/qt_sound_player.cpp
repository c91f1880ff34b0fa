#include "platform/qt/qt_sound_player.h"

#include "platform/linux/regular_file.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QWaveDecoder>
#include <QtGlobal>

#include <cstdio>

namespace vekta {
namespace {

// The sink's buffer. PulseAudio drops roughly the first half of it when a
// stream starts (the cue files begin with silence to spare the sound), and
// the player's thread, which refills it, may stall for up to about this
// long without a gap in the sound. A larger buffer would lose more at the start.
constexpr int kBufferMs = 150;

// How long a sink stays open after it has handed over its last sample, so
// that the audio server plays out what it still holds. Stopping the sink at
// once would drop that tail, a good part of a short sound. A freshly started
// PulseAudio server was seen holding more than 1.5 s.
constexpr int kPlayOutMs = 3000;

// How long the end of the program waits for the player's thread to finish.
constexpr unsigned long kEndWaitMs = 500;

} // namespace

WaveFile readWaveFile(const QString& path) {
    WaveFile wave;
    FileContents file = readRegularFile(path, WaveFile::kMaxBytes);
    switch (file.status) {
    case FileContents::Unopenable:
        return wave;
    case FileContents::NotRegular:
        wave.status = WaveFile::NotAFile;
        return wave;
    case FileContents::TooLarge:
        wave.status = WaveFile::TooLarge;
        return wave;
    case FileContents::Read:
        break;
    }
    wave.status = WaveFile::NotPlayable;
    QBuffer buffer(&file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QWaveDecoder decoder(&buffer);
    if (!decoder.open(QIODevice::ReadOnly) || !decoder.audioFormat().isValid())
        return wave;
    wave.samples = decoder.readAll();
    if (wave.samples.isEmpty())
        return wave;
    wave.format = decoder.audioFormat();
    wave.status = WaveFile::Playable;
    return wave;
}

// The player's half on its own thread: reads the file, opens the sinks.
class CuePlayback : public QObject {
  public:
    void play(const QString& path);
    void prepare() { audioOutputPresent(); }

  private:
    bool audioOutputPresent();
    static void warnOnce(bool& warned, const QString& message);

    QPointer<QAudioSink> current_;
    bool probed_ = false;
    bool warnedNoOutput_ = false;
    bool warnedTooLarge_ = false;
    QSet<QString> warnedNotAFile_;
};

QtSoundPlayer::QtSoundPlayer(QObject* parent)
    : QObject(parent), thread_(new QThread), playback_(new CuePlayback) {
    thread_->setObjectName(QStringLiteral("sound cues"));
    playback_->moveToThread(thread_);
    connect(thread_, &QThread::finished, playback_, &QObject::deleteLater);
    thread_->start();
}

QtSoundPlayer::~QtSoundPlayer() {
    thread_->quit();
    // A sound server that hangs must not hold up the end of the program:
    // the thread is left to the process's end then.
    if (thread_->wait(kEndWaitMs))
        delete thread_;
}

void QtSoundPlayer::play(const std::string& path) {
    QMetaObject::invokeMethod(
        playback_,
        [playback = playback_, file = QString::fromStdString(path)] { playback->play(file); },
        Qt::QueuedConnection);
}

void QtSoundPlayer::prepare() {
    QMetaObject::invokeMethod(
        playback_, [playback = playback_] { playback->prepare(); }, Qt::QueuedConnection);
}

int QtSoundPlayer::settledSinks() {
    int sinks = 0;
    QMetaObject::invokeMethod(
        playback_,
        [playback = playback_, &sinks] {
            sinks = int(playback->findChildren<QAudioSink*>().size());
        },
        Qt::BlockingQueuedConnection);
    return sinks;
}

void CuePlayback::play(const QString& path) {
    // The file is looked up anew on every call.
    const WaveFile wave = readWaveFile(path);
    switch (wave.status) {
    case WaveFile::Missing:
        return;
    case WaveFile::NotAFile:
        if (!warnedNotAFile_.contains(path)) {
            warnedNotAFile_.insert(path);
            std::fprintf(stderr, "vekta-dezez: sound file %s is %s, not played\n", qPrintable(path),
                         describe(pathKind(path)));
        }
        return;
    case WaveFile::TooLarge:
        warnOnce(warnedTooLarge_, QStringLiteral("sound file larger than 16 MB, not played"));
        return;
    case WaveFile::NotPlayable:
        // The alert sound belongs to the window system's connection, which
        // lives on the user-interface thread.
        QMetaObject::invokeMethod(
            qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
        return;
    case WaveFile::Playable:
        break;
    }
    if (!audioOutputPresent()) {
        warnOnce(warnedNoOutput_, QStringLiteral("no audio output, sounds are silent"));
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

bool CuePlayback::audioOutputPresent() {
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

void CuePlayback::warnOnce(bool& warned, const QString& message) {
    if (warned)
        return;
    warned = true;
    std::fprintf(stderr, "vekta-dezez: %s\n", qPrintable(message));
}

} // namespace vekta
