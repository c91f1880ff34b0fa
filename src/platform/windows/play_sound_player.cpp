#include "platform/windows/play_sound_player.h"

#include "platform/windows/regular_file.h"

#include <QSet>
#include <QThread>

#include <cstdio>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// After windows.h, whose types it uses: a block of its own, so that sorting
// the includes keeps the order.
#include <mmsystem.h>

namespace vekta {
namespace {

// Files larger than this are no sound cue; they are refused unread.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

// How long the end of the program waits for the player's thread.
constexpr unsigned long kEndWaitMs = 500;

} // namespace

// The player's half on its own thread: reads the file and hands it over.
class SoundWorker : public QObject {
  public:
    ~SoundWorker() override {
        // Windows reads the samples while it plays: the sound stops before
        // they go.
        if (!playing_.isEmpty())
            PlaySoundW(nullptr, nullptr, 0);
    }

    void play(const QString& path) {
        WindowsFile file = readWindowsFile(path, kMaxBytes);
        switch (file.status) {
        case WindowsFile::Missing:
            return;
        case WindowsFile::NotRegular:
            if (!warnedNotAFile_.contains(path)) {
                warnedNotAFile_.insert(path);
                std::fprintf(stderr, "vekta-dezez: sound file %s is not a file, not played\n",
                             qPrintable(path));
            }
            return;
        case WindowsFile::TooLarge:
            if (!warnedTooLarge_) {
                warnedTooLarge_ = true;
                std::fprintf(stderr, "vekta-dezez: sound file larger than 16 MB, not played\n");
            }
            return;
        case WindowsFile::Read:
            break;
        }
        // PlaySound stops the sound still playing before it starts this one,
        // and only then may the old samples go.
        PlaySoundW(reinterpret_cast<LPCWSTR>(file.bytes.constData()), nullptr,
                   SND_MEMORY | SND_ASYNC);
        playing_ = std::move(file.bytes);
        ++plays_;
    }

    int plays() const { return plays_; }

  private:
    QByteArray playing_;
    int plays_ = 0;
    bool warnedTooLarge_ = false;
    QSet<QString> warnedNotAFile_;
};

PlaySoundPlayer::PlaySoundPlayer(QObject* parent)
    : QObject(parent), thread_(new QThread), worker_(new SoundWorker) {
    thread_->setObjectName(QStringLiteral("sound cues"));
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

PlaySoundPlayer::~PlaySoundPlayer() {
    thread_->quit();
    // A disk that hangs must not hold up the end of the program: the thread
    // is left to the process's end then.
    if (thread_->wait(kEndWaitMs))
        delete thread_;
}

void PlaySoundPlayer::play(const std::string& path) {
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, file = QString::fromStdString(path)] { worker->play(file); },
        Qt::QueuedConnection);
}

int PlaySoundPlayer::settledPlays() {
    int plays = 0;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, &plays] { plays = worker->plays(); },
        Qt::BlockingQueuedConnection);
    return plays;
}

} // namespace vekta
