#include "platform/linux/wave_file.h"

#include "platform/linux/regular_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace vekta {
namespace {

// The bytes of a file already read, as libsndfile's reader sees a file.
struct Bytes {
    const QByteArray& data;
    sf_count_t at = 0;
};

Bytes& bytesOf(void* self) {
    return *static_cast<Bytes*>(self);
}

sf_count_t lengthOf(void* self) {
    return bytesOf(self).data.size();
}

sf_count_t seekIn(sf_count_t offset, int whence, void* self) {
    Bytes& bytes = bytesOf(self);
    const sf_count_t base = whence == SEEK_CUR   ? bytes.at
                            : whence == SEEK_END ? bytes.data.size()
                                                 : 0;
    const sf_count_t to = base + offset;
    if (to < 0 || to > bytes.data.size())
        return -1;
    bytes.at = to;
    return to;
}

sf_count_t readFrom(void* into, sf_count_t count, void* self) {
    Bytes& bytes = bytesOf(self);
    const sf_count_t n = std::clamp<sf_count_t>(bytes.data.size() - bytes.at, 0, count);
    std::memcpy(into, bytes.data.constData() + bytes.at, size_t(n));
    bytes.at += n;
    return n;
}

sf_count_t writeTo(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t positionIn(void* self) {
    return bytesOf(self).at;
}

struct CloseSoundFile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, CloseSoundFile>;

// How the samples of a wave file of this encoding are handed on; none for
// encodings that are no plain samples (ADPCM, GSM, ...), whose decoded size
// is many times the file's.
std::optional<WaveFile::SampleType> sampleTypeFor(int encoding) {
    switch (encoding) {
    case SF_FORMAT_PCM_U8:
        return WaveFile::SampleType::UInt8;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_ULAW:
        return WaveFile::SampleType::Int16;
    case SF_FORMAT_PCM_32:
        return WaveFile::SampleType::Int32;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return WaveFile::SampleType::Float32;
    default:
        return std::nullopt;
    }
}

// The frames of `file` as `type`, whole frames only; empty when none could
// be decoded.
QByteArray samplesOf(SNDFILE* file, const SF_INFO& info, WaveFile::SampleType type) {
    const qsizetype sampleBytes = type == WaveFile::SampleType::UInt8   ? 1
                                  : type == WaveFile::SampleType::Int16 ? 2
                                                                        : 4;
    const qsizetype frameBytes = sampleBytes * info.channels;
    QByteArray samples(qsizetype(info.frames) * frameBytes, Qt::Uninitialized);
    sf_count_t frames = 0;
    switch (type) {
    case WaveFile::SampleType::UInt8:
        // 8-bit wave samples are unsigned bytes already: taken as they are.
        frames = sf_read_raw(file, samples.data(), samples.size()) / frameBytes;
        break;
    case WaveFile::SampleType::Int16:
        frames = sf_readf_short(file, reinterpret_cast<short*>(samples.data()), info.frames);
        break;
    case WaveFile::SampleType::Int32:
        frames = sf_readf_int(file, reinterpret_cast<int*>(samples.data()), info.frames);
        break;
    case WaveFile::SampleType::Float32:
        frames = sf_readf_float(file, reinterpret_cast<float*>(samples.data()), info.frames);
        break;
    }
    samples.truncate(qsizetype(std::max<sf_count_t>(frames, 0)) * frameBytes);
    return samples;
}

} // namespace

WaveFile readWaveFile(const QString& path) {
    WaveFile wave;
    const FileContents file = readRegularFile(path, WaveFile::kMaxBytes);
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
    SF_VIRTUAL_IO io{lengthOf, seekIn, readFrom, writeTo, positionIn};
    Bytes bytes{file.bytes};
    SF_INFO info{};
    const SoundFile sound(sf_open_virtual(&io, SFM_READ, &info, &bytes));
    // Every sample of the encodings below takes at least a byte of the file:
    // a header that claims more is not believed.
    if (!sound || info.frames <= 0 || info.channels <= 0 ||
        info.frames * info.channels > WaveFile::kMaxBytes)
        return wave;
    // libsndfile knows many kinds of sound file; a cue is a wave file.
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX)
        return wave;
    const std::optional<WaveFile::SampleType> type = sampleTypeFor(info.format & SF_FORMAT_SUBMASK);
    if (!type)
        return wave;
    wave.samples = samplesOf(sound.get(), info, *type);
    if (wave.samples.isEmpty())
        return wave;
    wave.format = {*type, info.samplerate, info.channels};
    wave.status = WaveFile::Playable;
    return wave;
}

} // namespace vekta
