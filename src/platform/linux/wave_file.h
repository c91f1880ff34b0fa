#pragma once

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
        NotPlayable, // no wave sound, or one without samples
        Playable,
    };

    // How the samples are stored, each in the machine's own byte order.
    enum class SampleType {
        UInt8,   // 8-bit files as they are
        Int16,   // 16-bit files, and 24-bit and A-law/u-law ones made 16-bit
        Int32,   // 32-bit integer files
        Float32, // floating-point files, 64-bit ones made 32-bit
    };

    struct Format {
        SampleType type = SampleType::Int16;
        int sampleRate = 0;
        int channels = 0;
    };

    Status status = Missing;
    Format format;
    // Whole frames only: a cut-off last frame is left out.
    QByteArray samples;
};

// Reads and decodes the file at `path`; only regular files are opened.
WaveFile readWaveFile(const QString& path);

} // namespace vekta
