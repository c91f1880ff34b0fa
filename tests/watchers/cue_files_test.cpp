// Checks the sound cue files the build generates beside the executable.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kAudible = 0.01; // of full scale; quieter counts as silence

struct Wave {
    bool valid = false;
    std::string error;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<double> samples; // first channel, full scale = 1
};

std::uint32_t le(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Reads a RIFF/WAVE file chunk by chunk, checking the sizes it declares.
Wave readWave(const std::string& path) {
    Wave w;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        w.error = "no RIFF/WAVE header";
        return w;
    }
    if (le(bytes, 4, 4) != bytes.size() - 8) {
        w.error = "RIFF size does not match the file";
        return w;
    }
    std::size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = le(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size()) {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        if (id == "fmt ") {
            w.format = static_cast<int>(le(bytes, body, 2));
            w.channels = static_cast<int>(le(bytes, body + 2, 2));
            w.rate = static_cast<int>(le(bytes, body + 4, 4));
            w.bits = static_cast<int>(le(bytes, body + 14, 2));
            const int blockAlign = static_cast<int>(le(bytes, body + 12, 2));
            if (blockAlign != w.channels * w.bits / 8 ||
                le(bytes, body + 8, 4) != static_cast<std::uint32_t>(w.rate * blockAlign)) {
                w.error = "inconsistent fmt chunk";
                return w;
            }
            haveFormat = true;
        } else if (id == "data" && haveFormat && w.bits == 16 && w.channels > 0) {
            const std::size_t frame = 2 * static_cast<std::size_t>(w.channels);
            if (size % frame != 0) {
                w.error = "data chunk holds a partial frame";
                return w;
            }
            for (std::size_t i = body; i + frame <= body + size; i += frame)
                w.samples.push_back(static_cast<std::int16_t>(le(bytes, i, 2)) / 32768.0);
        }
        at = body + size + (size & 1);
    }
    w.valid = haveFormat && !w.samples.empty();
    if (!w.valid)
        w.error = "no fmt or data chunk";
    return w;
}

// Stretches of sound separated by at least `gapSeconds` of silence, as
// [first, last] sample indices.
std::vector<std::pair<std::size_t, std::size_t>> bursts(const Wave& w, double gapSeconds) {
    std::vector<std::pair<std::size_t, std::size_t>> result;
    const auto gap = static_cast<std::size_t>(gapSeconds * w.rate);
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
        if (std::abs(w.samples[i]) <= kAudible)
            continue;
        if (result.empty() || i - result.back().second > gap)
            result.push_back({i, i});
        else
            result.back().second = i;
    }
    return result;
}

double seconds(const Wave& w, std::size_t samples) {
    return static_cast<double>(samples) / w.rate;
}

// Zero crossings per second between two times, twice the pitch of a pure tone.
double crossingRate(const Wave& w, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        crossings += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
    return crossings / seconds(w, to - from);
}

struct CueFile {
    const char* name;
    const char* character;
    double minSound, maxSound; // seconds from the first to the last audible sample
    int minBursts, maxBursts;  // separated by at least 20 ms of silence
};

void PrintTo(const CueFile& c, std::ostream* os) {
    *os << c.name;
}

class CueFileTest : public ::testing::TestWithParam<CueFile> {
  protected:
    Wave wave = readWave(std::string(VEKTA_CUE_FOLDER) + "/" + GetParam().name);
};

TEST_P(CueFileTest, IsSixteenBitPcmWave) {
    ASSERT_TRUE(wave.valid) << wave.error;
    EXPECT_EQ(wave.format, 1);
    EXPECT_EQ(wave.bits, 16);
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.rate, 44100);
}

TEST_P(CueFileTest, HasItsLengthAndShape) {
    ASSERT_TRUE(wave.valid) << wave.error;
    const auto found = bursts(wave, 0.020);
    ASSERT_FALSE(found.empty());
    const double sound = seconds(wave, found.back().second - found.front().first);
    EXPECT_GE(sound, GetParam().minSound) << GetParam().character;
    EXPECT_LE(sound, GetParam().maxSound) << GetParam().character;
    EXPECT_GE(static_cast<int>(found.size()), GetParam().minBursts) << GetParam().character;
    EXPECT_LE(static_cast<int>(found.size()), GetParam().maxBursts) << GetParam().character;
}

// The audio stack may swallow up to about 110 ms at the start of a freshly
// started stream and, with some players, about 200 ms at its end; the sound
// itself has to lie clear of both.
TEST_P(CueFileTest, SoundLiesBetweenSilentMargins) {
    ASSERT_TRUE(wave.valid) << wave.error;
    const auto found = bursts(wave, 0.020);
    ASSERT_FALSE(found.empty());
    EXPECT_GE(seconds(wave, found.front().first), 0.140);
    EXPECT_GE(seconds(wave, wave.samples.size() - 1 - found.back().second), 0.240);
}

// A sound that starts or stops abruptly clicks. Over 2 ms windows (a full
// period of every tone used), the loudness may rise or fall by at most 60 %
// of the file's peak from one window to the next: a smooth 6 ms ramp changes
// it by half, a hard edge by all of it.
TEST_P(CueFileTest, StartsAndStopsWithoutClicks) {
    ASSERT_TRUE(wave.valid) << wave.error;
    const auto window = static_cast<std::size_t>(0.002 * wave.rate);
    std::vector<double> peaks;
    double overall = 0.0;
    for (std::size_t at = 0; at + window <= wave.samples.size(); at += window) {
        double peak = 0.0;
        for (std::size_t i = at; i < at + window; ++i)
            peak = std::max(peak, std::abs(wave.samples[i]));
        peaks.push_back(peak);
        overall = std::max(overall, peak);
    }
    for (std::size_t i = 1; i < peaks.size(); ++i)
        ASSERT_LE(std::abs(peaks[i] - peaks[i - 1]), 0.6 * overall)
            << "at " << seconds(wave, i * window) << " s";
    EXPECT_LT(std::abs(wave.samples.front()), kAudible);
    EXPECT_LT(std::abs(wave.samples.back()), kAudible);
}

INSTANTIATE_TEST_SUITE_P(
    Cues, CueFileTest,
    ::testing::Values(CueFile{"1.wav", "alarm: an urgent repeated tone of about two seconds", 1.6,
                              2.4, 6, 20},
                      CueFile{"13.wav", "standby: a two-tone chime", 0.8, 2.0, 1, 2},
                      CueFile{"2.wav", "mode change: a short blip", 0.03, 0.2, 1, 1}),
    [](const auto& info) {
        std::string name = info.param.name;
        return "File" + name.substr(0, name.find('.'));
    });

TEST(CueFiles, StandbyChimeFalls) {
    const Wave w = readWave(std::string(VEKTA_CUE_FOLDER) + "/13.wav");
    ASSERT_TRUE(w.valid) << w.error;
    const auto found = bursts(w, 0.020);
    ASSERT_FALSE(found.empty());
    const std::size_t first = found.front().first, last = found.back().second;
    const auto quarter = (last - first) / 4;
    EXPECT_LT(crossingRate(w, last - quarter, last), 0.9 * crossingRate(w, first, first + quarter));
}

TEST(CueFiles, AreDistinct) {
    const char* names[] = {"1.wav", "13.wav", "2.wav"};
    std::vector<double> lengths;
    for (const char* name : names) {
        const Wave w = readWave(std::string(VEKTA_CUE_FOLDER) + "/" + name);
        ASSERT_TRUE(w.valid) << name << ": " << w.error;
        const auto found = bursts(w, 0.020);
        ASSERT_FALSE(found.empty()) << name;
        lengths.push_back(seconds(w, found.back().second - found.front().first));
    }
    for (std::size_t a = 0; a < lengths.size(); ++a)
        for (std::size_t b = a + 1; b < lengths.size(); ++b)
            EXPECT_GT(std::abs(lengths[a] - lengths[b]), 0.2) << names[a] << " vs " << names[b];
}

} // namespace
