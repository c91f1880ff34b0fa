/*
 * Reads a sound file through readRegularFile, capped at kMaxBytes, and decodes it from memory with
 * QWaveDecoder into a WaveFile whose status tells how far it got.
 */
#include "platform/qt/wave_file.h"

#include "platform/linux/regular_file.h"

#include <QBuffer>
#include <QWaveDecoder>

namespace vekta {

WaveFile readWaveFile(const QString& path) {
    WaveFile wave;
    FileContents file = readRegularFile(path, WaveFile::kMaxBytes);
    switch (file.status) {
    case FileContents::Unopenable:
        // An unopenable file keeps the default status, Missing.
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
    // From here every early return reports NotPlayable; only a decoded format with samples turns
    // it Playable.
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

} // namespace vekta
