// Writes the program's three sound cues as 16-bit PCM mono wave files:
//   1.wav   alarm:       three groups of four quick beeps, about two seconds
//   13.wav  standby:     a falling two-tone chime ("ding-dong")
//   2.wav   mode change: a short soft blip with a slight upward glide
// Usage: make_cues OUTPUT_FOLDER
//
// Every sound starts and ends inside smooth raised-cosine envelopes, so no
// click is heard. Each file also carries a stretch of silence before and after
// the sound: PulseAudio was measured swallowing up to about 110 ms at the start
// of a freshly started stream, and a player that stops its stream as soon as
// it has handed over the last sample (QSoundEffect) loses up to about 200 ms at
// the end. With these margins only silence is lost.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kLeadSilence = 0.150; // seconds before the sound
constexpr double kTailSilence = 0.250; // seconds after the sound

using Signal = std::vector<double>;

int toSamples(double seconds) {
    return static_cast<int>(std::lround(seconds * kSampleRate));
}

// Rises from 0 to 1 over `rise` seconds and falls back to 0 over the last
// `fall` seconds of a sound `length` seconds long (raised-cosine ramps).
double envelope(double t, double length, double rise, double fall) {
    if (t < 0.0 || t > length)
        return 0.0;
    if (t < rise)
        return 0.5 - 0.5 * std::cos(std::numbers::pi * t / rise);
    if (t > length - fall)
        return 0.5 - 0.5 * std::cos(std::numbers::pi * (length - t) / fall);
    return 1.0;
}

// Adds a steady tone with a few harmonics (weights relative to the
// fundamental) for a brighter, more penetrating sound.
void addBeep(Signal& s, double start, double length, double freq, double amp) {
    const double weights[] = {1.0, 0.3, 0.12};
    double sum = 0.0;
    for (double w : weights)
        sum += w;
    const int first = toSamples(start);
    const int count = toSamples(length);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0.0;
        for (int k = 0; k < 3; ++k)
            v += weights[k] * std::sin(2.0 * std::numbers::pi * freq * (k + 1) * t);
        s[first + i] += amp * envelope(t, length, 0.006, 0.015) * v / sum;
    }
}

// Adds one bell stroke: a quick rise, then an exponential decay; the upper
// partial dies away faster than the fundamental, as on a struck bar.
void addBell(Signal& s, double start, double length, double freq, double amp) {
    const int first = toSamples(start);
    const int count = toSamples(length);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double fundamental =
            std::exp(-t / 0.45) * std::sin(2.0 * std::numbers::pi * freq * t);
        const double upper =
            0.25 * std::exp(-t / 0.12) * std::sin(2.0 * std::numbers::pi * 2.0 * freq * t);
        s[first + i] += amp * envelope(t, length, 0.006, 0.3) * (fundamental + upper) / 1.25;
    }
}

// Adds a short sine whose pitch glides linearly from `from` to `to` under a
// full raised-cosine (Hann) envelope.
void addBlip(Signal& s, double start, double length, double from, double to, double amp) {
    const int first = toSamples(start);
    const int count = toSamples(length);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double freq = from + (to - from) * t / length;
        s[first + i] += amp * envelope(t, length, length / 2, length / 2) * std::sin(phase);
        phase += 2.0 * std::numbers::pi * freq / kSampleRate;
    }
}

// An empty signal long enough for `sound` seconds plus the silent margins.
Signal silence(double sound) {
    return Signal(toSamples(kLeadSilence + sound + kTailSilence), 0.0);
}

Signal alarmCue() {
    constexpr double beep = 0.080, beepPeriod = 0.125, groupPeriod = 0.700;
    constexpr int groups = 3, beepsPerGroup = 4;
    Signal s = silence((groups - 1) * groupPeriod + (beepsPerGroup - 1) * beepPeriod + beep);
    for (int g = 0; g < groups; ++g)
        for (int b = 0; b < beepsPerGroup; ++b)
            addBeep(s, kLeadSilence + g * groupPeriod + b * beepPeriod, beep, 1046.5, 0.55);
    return s;
}

Signal standbyCue() {
    constexpr double secondStroke = 0.40, stroke = 1.00;
    Signal s = silence(secondStroke + stroke);
    addBell(s, kLeadSilence, stroke, 880.0, 0.5);                // A5
    addBell(s, kLeadSilence + secondStroke, stroke, 698.5, 0.5); // F5, a major third below
    return s;
}

Signal modeCue() {
    constexpr double blip = 0.070;
    Signal s = silence(blip);
    addBlip(s, kLeadSilence, blip, 880.0, 1175.0, 0.35);
    return s;
}

void putLe(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Writes a canonical 44-byte-header RIFF/WAVE file, 16-bit PCM, one channel.
bool writeWave(const std::string& path, const Signal& s) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    putLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);              // fmt chunk size
    putLe(out, 1, 2);               // PCM
    putLe(out, 1, 2);               // channels
    putLe(out, kSampleRate, 4);     // frames per second
    putLe(out, kSampleRate * 2, 4); // bytes per second
    putLe(out, 2, 2);               // bytes per frame
    putLe(out, 16, 2);              // bits per sample
    out.write("data", 4);
    putLe(out, dataBytes, 4);
    for (double v : s) {
        const double clamped = std::fmax(-1.0, std::fmin(1.0, v));
        const auto sample = static_cast<std::int16_t>(std::lround(clamped * 32767.0));
        putLe(out, static_cast<std::uint16_t>(sample), 2);
    }
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cues OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char* name;
        Signal sound;
    } cues[] = {{"1.wav", alarmCue()}, {"13.wav", standbyCue()}, {"2.wav", modeCue()}};
    for (const auto& cue : cues) {
        const std::string path = folder + "/" + cue.name;
        if (!writeWave(path, cue.sound)) {
            std::fprintf(stderr, "make_cues: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
