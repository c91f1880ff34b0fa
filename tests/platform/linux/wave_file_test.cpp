// The wave reader on real files: what it opens, what it refuses, and the
// samples and format it hands to the sound player for each kind of wave.

#include "platform/linux/wave_file.h"

#include "fakes/test_case_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <sys/stat.h>

namespace vekta {
namespace {

// How a wave file to be written stores its samples.
struct Layout {
    // The defaults describe a 16-bit mono PCM file at 8000 Hz, which is what the shorter waveBytes
    // overload and most cases use; each case changes only the fields it tests.
    quint16 encoding = 1; // 1 PCM, 3 floating point, 6 A-law
    quint16 channels = 1;
    quint32 rate = 8000;
    quint16 bits = 16;
    bool extensible = false; // WAVE_FORMAT_EXTENSIBLE, the encoding in its GUID
    bool bigEndian = false;  // RIFX
};

// A wave file of `layout` whose data chunk declares `declared` bytes, holds
// `samples`, and is followed by `trailing` bytes.
QByteArray waveBytes(const Layout& layout, quint32 declared, const QByteArray& samples,
                     const QByteArray& trailing = {}) {
    // Writes a 32-bit field in the byte order the layout asks for: little-endian for RIFF and
    // big-endian for RIFX. Every header field goes through u32 or u16, so one flag turns the whole
    // file.
    auto u32 = [&](quint32 v) {
        QByteArray b(4, '\0');
        layout.bigEndian ? qToBigEndian(v, b.data()) : qToLittleEndian(v, b.data());
        return b;
    };
    auto u16 = [&](quint16 v) {
        QByteArray b(2, '\0');
        layout.bigEndian ? qToBigEndian(v, b.data()) : qToLittleEndian(v, b.data());
        return b;
    };
    // Bytes per frame, one sample from each channel: stereo at 16 bits gives 2 × 16 / 8 = 4, and
    // mono at 24 bits gives 3. The value fills both the byte rate (rate × frameBytes) and the
    // block alignment.
    const quint16 frameBytes = layout.channels * layout.bits / 8;
    // The fmt fields in order are tag, channels, rate, byte rate, block alignment and bits. An
    // extensible header writes 0xFFFE as the tag and carries the real encoding in its extension.
    QByteArray fmt = u16(layout.extensible ? 0xFFFE : layout.encoding) + u16(layout.channels) +
                     u32(layout.rate) + u32(layout.rate * frameBytes) + u16(frameBytes) +
                     u16(layout.bits);
    // The extension holds its own size (22), the valid bits, a channel mask that depends on the
    // channel count, and then the encoding as the first two bytes of the sub-format GUID, followed
    // by that GUID's fixed tail.
    if (layout.extensible)
        fmt += u16(22) + u16(layout.bits) + u32(layout.channels == 2 ? 3 : 4) +
               u16(layout.encoding) + QByteArray::fromHex("000000001000800000aa00389b71");
    // `declared` is written as the data size whatever `samples` holds, so a case can claim more
    // bytes than follow, or fewer. The trailing bytes sit after the samples inside the RIFF body,
    // where the reader has to stop at the declared end.
    const QByteArray body = "WAVE" + QByteArray("fmt ") + u32(fmt.size()) + fmt + "data" +
                            u32(declared) + samples + trailing;
    // The RIFF size counts everything after its own eight bytes, which is exactly the body.
    return (layout.bigEndian ? "RIFX" : "RIFF") + u32(body.size()) + body;
}

// A 16-bit mono wave file at 8000 Hz.
QByteArray waveBytes(quint32 declared, const QByteArray& samples, const QByteArray& trailing = {}) {
    // Layout{} gives 16-bit mono at 8000 Hz.
    return waveBytes(Layout{}, declared, samples, trailing);
}

// A 16-bit mono AIFF file at 8000 Hz: a sound file, but no wave.
QByteArray aiffBytes(const QByteArray& bigEndianSamples) {
    auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    // Each 16-bit mono frame takes two bytes, so the 400 bytes of kSamples give 200 frames.
    const quint32 frames = quint32(bigEndianSamples.size() / 2);
    // channels, frames, bits, then 8000 as an 80-bit float
    const QByteArray comm =
        QByteArray::fromHex("0001") + u32(frames) + QByteArray::fromHex("0010400bfa00000000000000");
    // The SSND chunk starts with an offset and a block size, both zero here, and the samples
    // follow.
    const QByteArray ssnd = u32(0) + u32(0) + bigEndianSamples;
    const QByteArray body =
        "AIFF" + QByteArray("COMM") + u32(comm.size()) + comm + "SSND" + u32(ssnd.size()) + ssnd;
    // The container is FORM rather than RIFF or RIFX, so the file is well formed but is no wave.
    return "FORM" + u32(body.size()) + body;
}

// A failed ASSERT here ends only this helper. The test goes on and then reads whatever is at the
// path.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The bytes are captured by value, so the returned maker stays usable after the temporary array in
// the case table is gone.
auto writes(const QByteArray& bytes) {
    return [bytes](const QString& path) { writeFile(path, bytes); };
}

using Type = WaveFile::SampleType;

// One row of the table. `rule` names the generated test and is added to every failure message.
struct WaveCase {
    const char* rule;
    std::function<void(const QString& path)> make;
    WaveFile::Status status;
    // Checked for every status, so a refused file must also come back with no samples.
    qsizetype sampleBytes;
    // For a playable file: the format the player is given, and the samples
    // exactly where they are known.
    WaveFile::Format format = {Type::Int16, 8000, 1};
    // Left empty where only the count is checked. A-law is one such case: 100 bytes decode to 100
    // frames of two bytes, which is 200.
    std::optional<QByteArray> samples = std::nullopt;
};

// gtest prints a parameter through PrintTo, so failures show the rule rather than raw bytes.
void PrintTo(const WaveCase& c, std::ostream* os) {
    *os << c.rule;
}

class ReadWaveFileTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(ReadWaveFileTest, FindsWhatTheFileHolds) {
    const WaveCase& c = GetParam();
    QTemporaryDir dir;
    // Each case gets a fresh folder. The "missing" case creates nothing at this path, and the link
    // cases put their link here.
    const QString path = dir.filePath("2.wav");
    c.make(path);

    const WaveFile wave = readWaveFile(path);

    // The status is asserted so that a wrong status stops the case before the format checks, which
    // mean something only for a playable file.
    ASSERT_EQ(wave.status, c.status) << c.rule;
    EXPECT_EQ(wave.samples.size(), c.sampleBytes) << c.rule;
    // Refused files have their count checked above and nothing more.
    if (c.status != WaveFile::Playable)
        return;
    EXPECT_EQ(wave.format.type, c.format.type) << c.rule;
    EXPECT_EQ(wave.format.sampleRate, c.format.sampleRate) << c.rule;
    EXPECT_EQ(wave.format.channels, c.format.channels) << c.rule;
    // Comparing the samples as spaced hex makes a failure show which bytes differ.
    if (c.samples)
        EXPECT_EQ(wave.samples.toHex(' '), c.samples->toHex(' ')) << c.rule;
}

// 400 bytes of 0x10 make 200 frames of 16-bit mono.
const QByteArray kSamples(400, '\x10'); // 200 frames
// Two 16-bit samples as the machine stores them, and as a RIFX file does.
const QByteArray kTwoSamples = QByteArray::fromHex("0102fffe");
// Each two-byte sample of kTwoSamples with its bytes reversed. A RIFX file written with these must
// come back as kTwoSamples.
const QByteArray kTwoSamplesSwapped = QByteArray::fromHex("0201feff");

INSTANTIATE_TEST_SUITE_P(
    Files, ReadWaveFileTest,
    ::testing::Values(
        WaveCase{"a missing file is not there", [](const QString&) {}, WaveFile::Missing, 0},
        WaveCase{"a folder named like the file cannot be opened",
                 [](const QString& p) { QDir().mkpath(p); }, WaveFile::Missing, 0},
        // A FIFO would hold the reader up in open() until someone writes.
        WaveCase{"a FIFO is never opened",
                 [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
                 WaveFile::NotAFile, 0},
        WaveCase{"a link to a device is never opened",
                 [](const QString& p) { QFile::link(QStringLiteral("/dev/zero"), p); },
                 WaveFile::NotAFile, 0},
        WaveCase{"a link to nothing is no file",
                 [](const QString& p) { QFile::link(p + QStringLiteral(".gone"), p); },
                 WaveFile::NotAFile, 0},
        WaveCase{"an empty file holds no sound", writes({}), WaveFile::NotPlayable, 0},
        WaveCase{"text is no wave", writes(QByteArray(5000, 'x')), WaveFile::NotPlayable, 0},
        WaveCase{"an AIFF file is no wave", writes(aiffBytes(kSamples)), WaveFile::NotPlayable, 0},
        WaveCase{"a wave header without samples holds no sound", writes(waveBytes(0, {})),
                 WaveFile::NotPlayable, 0},
        WaveCase{"a wave header cut off before its data holds no sound",
                 writes(waveBytes(400, kSamples).left(30)), WaveFile::NotPlayable, 0},
        WaveCase{"a file over 16 MB is refused",
                 [](const QString& p) {
                     QFile f(p);
                     ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                     // The file is grown to one byte past kMaxBytes, so the size limit alone has
                     // to refuse it.
                     f.resize(WaveFile::kMaxBytes + 1); // sparse: nothing is written
                 },
                 WaveFile::TooLarge, 0},
        WaveCase{"a wave file is read whole", writes(waveBytes(400, kSamples)), WaveFile::Playable,
                 400},
        WaveCase{"the samples end where the data chunk ends",
                 writes(waveBytes(400, kSamples, "LIST" + QByteArray(4, '\0'))), WaveFile::Playable,
                 400},
        WaveCase{"a data chunk longer than the file plays what is there",
                 writes(waveBytes(100000, kSamples)), WaveFile::Playable, 400},
        WaveCase{"a cut-off last frame is left out", writes(waveBytes(401, kSamples + 'z')),
                 WaveFile::Playable, 400},
        // Each kind of sample, and the format the sound server is told.
        WaveCase{"16-bit samples are handed on as they are",
                 writes(waveBytes(4, kTwoSamples)),
                 WaveFile::Playable,
                 4,
                 {Type::Int16, 8000, 1},
                 kTwoSamples},
        WaveCase{"8-bit samples stay unsigned bytes",
                 writes(waveBytes({.bits = 8}, 3, QByteArray::fromHex("0080ff"))),
                 WaveFile::Playable,
                 3,
                 {Type::UInt8, 8000, 1},
                 QByteArray::fromHex("0080ff")},
        WaveCase{"24-bit samples keep their upper 16 bits",
                 writes(waveBytes({.bits = 24}, 6, QByteArray::fromHex("112233445566"))),
                 WaveFile::Playable,
                 4,
                 {Type::Int16, 8000, 1},
                 QByteArray::fromHex("22335566")},
        WaveCase{"32-bit samples are handed on as they are",
                 writes(waveBytes({.bits = 32}, 4, QByteArray::fromHex("01020304"))),
                 WaveFile::Playable,
                 4,
                 {Type::Int32, 8000, 1},
                 QByteArray::fromHex("01020304")},
        WaveCase{"32-bit floating-point samples are handed on as they are",
                 writes(waveBytes({.encoding = 3, .bits = 32}, 4, QByteArray::fromHex("0000003f"))),
                 WaveFile::Playable,
                 4,
                 {Type::Float32, 8000, 1},
                 QByteArray::fromHex("0000003f")},
        WaveCase{"64-bit floating-point samples are made 32-bit",
                 writes(waveBytes({.encoding = 3, .bits = 64}, 8,
                                  QByteArray::fromHex("000000000000e03f"))),
                 WaveFile::Playable,
                 4,
                 {Type::Float32, 8000, 1},
                 QByteArray::fromHex("0000003f")},
        WaveCase{"stereo at 44.1 kHz keeps its rate and both channels",
                 writes(waveBytes({.channels = 2, .rate = 44100}, 4, kTwoSamples)),
                 WaveFile::Playable,
                 4,
                 {Type::Int16, 44100, 2},
                 kTwoSamples},
        WaveCase{
            "an extensible wave header is read",
            writes(waveBytes({.channels = 2, .rate = 48000, .extensible = true}, 4, kTwoSamples)),
            WaveFile::Playable,
            4,
            {Type::Int16, 48000, 2},
            kTwoSamples},
        WaveCase{"a big-endian RIFX file is turned to the machine's byte order",
                 writes(waveBytes({.bigEndian = true}, 4, kTwoSamplesSwapped)),
                 WaveFile::Playable,
                 4,
                 {Type::Int16, 8000, 1},
                 kTwoSamples},
        WaveCase{"A-law samples are decoded to 16 bits",
                 writes(waveBytes({.encoding = 6, .bits = 8}, 100, QByteArray(100, '\xd5'))),
                 WaveFile::Playable,
                 200,
                 {Type::Int16, 8000, 1}}),
    [](const auto& info) { return test::testCaseName(info.param.rule); });

// The cue files are shipped in VEKTA_CUE_FOLDER, and each must read as 16-bit mono at 44.1 kHz.
TEST(ReadWaveFile, ReadsTheGeneratedCues) {
    for (const char* name : {"1.wav", "13.wav", "2.wav"}) {
        const QString path = QString(VEKTA_CUE_FOLDER) + "/" + name;
        const WaveFile wave = readWaveFile(path);
        ASSERT_EQ(wave.status, WaveFile::Playable) << name;
        EXPECT_EQ(wave.format.sampleRate, 44100) << name;
        EXPECT_EQ(wave.format.channels, 1) << name;
        EXPECT_EQ(wave.format.type, Type::Int16) << name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // 44 bytes is the RIFF header (12) plus a 16-byte fmt chunk with its 8-byte header plus
        // the data chunk's 8-byte header. The samples must therefore be every byte after that,
        // unchanged, which also requires the cues to hold no other chunks.
        EXPECT_EQ(wave.samples, file.readAll().mid(44)) << name;
    }
}

} // namespace
} // namespace vekta
