#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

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

// Reads and decodes the file at `path`; only regular files are opened.
WaveFile readWaveFile(const QString& path);

} // namespace vekta
