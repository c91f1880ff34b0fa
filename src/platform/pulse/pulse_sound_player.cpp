#include "platform/pulse/pulse_sound_player.h"

#include "platform/linux/regular_file.h"
#include "platform/linux/wave_file.h"

#include <QApplication>
#include <QString>

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <set>
#include <utility>

namespace vekta {
namespace {

using namespace std::chrono_literals;

// How long the end of the player waits for the reader thread. It is idle
// but for the moment it reads a file, so it ends at once unless a read of a
// file system that stopped answering holds it.
constexpr auto kReaderEndWait = 50ms;

// The stream's buffer on the server, refilled by the main loop's thread.
constexpr pa_usec_t kBufferMs = 150;

// A sound that has not begun within this time after it was asked for is
// dropped: a server that answers again after a freeze plays no sound that
// belonged to a moment long gone.
constexpr pa_usec_t kStartWithin = 3 * PA_USEC_PER_SEC;

void warn(const char* message) {
    std::fprintf(stderr, "vekta-dezez: %s\n", message);
}

// The sound server's description of a stream's samples.
using SampleFormat = pa_sample_spec;

// The server's name for the sample format of a decoded wave file.
std::optional<SampleFormat> sampleFormatOf(const WaveFile::Format& format) {
    SampleFormat sample{};
    switch (format.type) {
    case WaveFile::SampleType::UInt8:
        sample.format = PA_SAMPLE_U8;
        break;
    case WaveFile::SampleType::Int16:
        sample.format = PA_SAMPLE_S16NE;
        break;
    case WaveFile::SampleType::Int32:
        sample.format = PA_SAMPLE_S32NE;
        break;
    case WaveFile::SampleType::Float32:
        sample.format = PA_SAMPLE_FLOAT32NE;
        break;
    }
    sample.rate = std::uint32_t(format.sampleRate);
    sample.channels = std::uint8_t(format.channels);
    if (format.channels > int(PA_CHANNELS_MAX) || !pa_sample_spec_valid(&sample))
        return std::nullopt;
    return sample;
}

// The window system's alert sound, for a file that holds no sound. It
// belongs to the window system's connection, on the user-interface thread.
void alertSound() {
    QMetaObject::invokeMethod(
        qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

} // namespace

// ---- The sound server's side ---------------------------------------------------

// The connection to the sound server and the one sound it plays, all on
// libpulse's main loop thread. The public members lock the loop; the
// callbacks run with it locked.
class PulseSoundPlayer::Output {
  public:
    Output();
    ~Output();

    // Connects unless connected or connecting.
    void connect();
    // Cuts the sound still playing and plays this one.
    void play(SampleFormat format, QByteArray samples);
    int sounds();

  private:
    // One sound: the stream, once there is a connection to open it on.
    struct Cue {
        SampleFormat format;
        QByteArray samples;
        qsizetype written = 0;
        bool started = false;
        bool draining = false;
        pa_stream* stream = nullptr;
        pa_time_event* deadline = nullptr;
    };

    void connectLocked();
    void releaseContext();
    void openStream();
    void dropCue();

    static void contextChanged(pa_context* context, void* self);
    static void streamChanged(pa_stream* stream, void* self);
    static void streamWants(pa_stream* stream, size_t bytes, void* self);
    static void streamDrained(pa_stream* stream, int success, void* self);
    static void startMissed(pa_mainloop_api*, pa_time_event* event, const timeval*, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    pa_context* context_ = nullptr;
    bool contextWasReady_ = false;
    pa_usec_t connectStarted_ = 0;
    bool warnedNoServer_ = false;
    std::unique_ptr<Cue> cue_;
};

PulseSoundPlayer::Output::Output() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return;
    pa_threaded_mainloop_set_name(loop_, "sound server");
    api_ = pa_threaded_mainloop_get_api(loop_);
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseSoundPlayer::Output::~Output() {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    dropCue();
    releaseContext();
    pa_threaded_mainloop_unlock(loop_);
    // The loop's thread is in poll() or in a callback of ours, none of which
    // waits for the server: it stops at once.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseSoundPlayer::Output::connect() {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    connectLocked();
    pa_threaded_mainloop_unlock(loop_);
}

void PulseSoundPlayer::Output::connectLocked() {
    if (context_) {
        const pa_context_state_t state = pa_context_get_state(context_);
        // A connection that is not through after a while goes to a server
        // that stopped answering; another may answer on the same address
        // by now.
        if (state == PA_CONTEXT_READY ||
            (PA_CONTEXT_IS_GOOD(state) && pa_rtclock_now() - connectStarted_ < kStartWithin))
            return;
    }
    releaseContext();
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "VEKTA-Dezez");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "vekta-dezez");
    context_ = pa_context_new_with_proplist(api_, "VEKTA-Dezez", properties);
    pa_proplist_free(properties);
    if (!context_)
        return;
    contextWasReady_ = false;
    connectStarted_ = pa_rtclock_now();
    pa_context_set_state_callback(context_, contextChanged, this);
    // No spawning of a server of our own: starting one waits for it, and a
    // desktop session brings its sound server itself.
    pa_context* const context = context_;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 &&
        context_ == context) {
        if (!std::exchange(warnedNoServer_, true))
            warn("no audio output, sounds are silent");
        releaseContext();
    }
}

void PulseSoundPlayer::Output::releaseContext() {
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

void PulseSoundPlayer::Output::play(SampleFormat format, QByteArray samples) {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    dropCue();
    cue_ = std::make_unique<Cue>();
    cue_->format = format;
    cue_->samples = std::move(samples);
    connectLocked();
    if (!context_) {
        dropCue();
        pa_threaded_mainloop_unlock(loop_);
        return;
    }
    cue_->deadline =
        pa_context_rttime_new(context_, pa_rtclock_now() + kStartWithin, startMissed, this);
    if (pa_context_get_state(context_) == PA_CONTEXT_READY)
        openStream();
    pa_threaded_mainloop_unlock(loop_);
}

int PulseSoundPlayer::Output::sounds() {
    if (!loop_)
        return 0;
    pa_threaded_mainloop_lock(loop_);
    const int n = cue_ ? 1 : 0;
    pa_threaded_mainloop_unlock(loop_);
    return n;
}

void PulseSoundPlayer::Output::openStream() {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    pa_stream* stream =
        pa_stream_new_with_proplist(context_, "Signalton", &cue_->format, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream) {
        dropCue();
        return;
    }
    cue_->stream = stream;
    pa_stream_set_state_callback(stream, streamChanged, this);
    pa_stream_set_write_callback(stream, streamWants, this);
    // A short buffer. With a long one (0.5 s, or the server's default of
    // 2 s) the sink's monitor was seen to miss a good part of the alarm
    // sound, the one cue longer than the buffer.
    pa_buffer_attr attr;
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(pa_usec_to_bytes(kBufferMs * PA_USEC_PER_MSEC, &cue_->format));
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(-1);
    if (pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0)
        dropCue();
}

void PulseSoundPlayer::Output::dropCue() {
    if (!cue_)
        return;
    if (cue_->deadline)
        api_->time_free(cue_->deadline);
    if (pa_stream* stream = cue_->stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            pa_stream_disconnect(stream); // also cancels a pending drain
        pa_stream_unref(stream);
    }
    cue_.reset();
}

void PulseSoundPlayer::Output::contextChanged(pa_context* context, void* self) {
    auto* output = static_cast<Output*>(self);
    if (context != output->context_)
        return;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        output->contextWasReady_ = true;
        if (output->cue_ && !output->cue_->stream)
            output->openStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Never there, or gone (ended, restarted): the sound waiting or
        // playing is lost, and the next one connects anew.
        if (!output->contextWasReady_ && !std::exchange(output->warnedNoServer_, true))
            warn("no audio output, sounds are silent");
        output->dropCue();
        output->releaseContext();
        break;
    default:
        break;
    }
}

void PulseSoundPlayer::Output::streamChanged(pa_stream* stream, void* self) {
    auto* output = static_cast<Output*>(self);
    if (!output->cue_ || output->cue_->stream != stream)
        return;
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        output->dropCue();
}

void PulseSoundPlayer::Output::streamWants(pa_stream* stream, size_t bytes, void* self) {
    auto* output = static_cast<Output*>(self);
    Cue* cue = output->cue_.get();
    if (!cue || cue->stream != stream)
        return;
    cue->started = true;
    const size_t left = size_t(cue->samples.size() - cue->written);
    const size_t n = std::min(bytes, left);
    if (n > 0) {
        if (pa_stream_write(stream, cue->samples.constData() + cue->written, n, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0) {
            output->dropCue();
            return;
        }
        cue->written += qsizetype(n);
    }
    if (cue->written == cue->samples.size() && !cue->draining) {
        // Everything is with the server: the stream closes once it has
        // played it out.
        cue->draining = true;
        if (pa_operation* drain = pa_stream_drain(stream, streamDrained, self))
            pa_operation_unref(drain);
    }
}

void PulseSoundPlayer::Output::streamDrained(pa_stream* stream, int, void* self) {
    auto* output = static_cast<Output*>(self);
    if (output->cue_ && output->cue_->stream == stream)
        output->dropCue();
}

void PulseSoundPlayer::Output::startMissed(pa_mainloop_api*, pa_time_event* event, const timeval*,
                                           void* self) {
    auto* output = static_cast<Output*>(self);
    Cue* cue = output->cue_.get();
    if (!cue || cue->deadline != event)
        return;
    if (cue->started) {
        output->api_->time_free(event);
        cue->deadline = nullptr;
    } else {
        output->dropCue();
    }
}

// ---- The files' side -------------------------------------------------------------

// What the user-interface thread asks of the reader thread. Shared by both,
// so that a reader left behind at the end keeps it alive.
struct PulseSoundPlayer::Requests {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> file; // the latest file asked for, not yet read
    bool connect = false;
    bool stopping = false;
    bool readerEnded = false;
    bool inOutput = false; // the reader is in a call to the output
    std::uint64_t asked = 0;
    std::uint64_t handled = 0;
    Output* output = nullptr;
    bool warnedTooLarge = false;
    std::set<std::string> warnedNotAFile;
};

namespace {

// The reader thread's loop. The requests are held only briefly: the user
// interface thread never waits for a read or for the sound server's library.
void readCues(const std::shared_ptr<PulseSoundPlayer::Requests>& shared) {
    PulseSoundPlayer::Requests& r = *shared;
    std::unique_lock lock(r.mutex);
    for (;;) {
        r.changed.wait(lock, [&] { return r.stopping || r.file || r.connect; });
        if (r.stopping)
            break;
        if (r.connect) {
            r.connect = false;
            r.inOutput = true;
            lock.unlock();
            r.output->connect();
            lock.lock();
            r.inOutput = false;
            r.changed.notify_all();
            continue;
        }
        const std::string path = std::move(*r.file);
        r.file.reset();
        const std::uint64_t upTo = r.asked;
        lock.unlock();
        // The file is looked up anew on every call.
        WaveFile wave = readWaveFile(QString::fromStdString(path));
        std::optional<SampleFormat> format;
        if (wave.status == WaveFile::Playable) {
            format = sampleFormatOf(wave.format);
            if (!format)
                wave.status = WaveFile::NotPlayable;
        }
        // Looked at before the requests are held again: the look may wait
        // for the file system.
        const char* notAFile = wave.status == WaveFile::NotAFile
                                   ? describe(pathKind(QString::fromStdString(path)))
                                   : nullptr;
        lock.lock();
        if (r.stopping)
            break;
        // A newer file asked for meanwhile would cut this one at once.
        if (!r.file) {
            switch (wave.status) {
            case WaveFile::Missing:
                break;
            case WaveFile::NotAFile:
                if (r.warnedNotAFile.insert(path).second)
                    std::fprintf(stderr, "vekta-dezez: sound file %s is %s, not played\n",
                                 path.c_str(), notAFile);
                break;
            case WaveFile::TooLarge:
                if (!std::exchange(r.warnedTooLarge, true))
                    warn("sound file larger than 16 MB, not played");
                break;
            case WaveFile::NotPlayable:
                alertSound();
                break;
            case WaveFile::Playable:
                r.inOutput = true;
                lock.unlock();
                r.output->play(*format, std::move(wave.samples));
                lock.lock();
                r.inOutput = false;
                break;
            }
        }
        r.handled = upTo;
        r.changed.notify_all();
    }
    r.readerEnded = true;
    r.changed.notify_all();
}

} // namespace

// ---- The player ----------------------------------------------------------------------

PulseSoundPlayer::PulseSoundPlayer()
    : requests_(std::make_shared<Requests>()), output_(std::make_unique<Output>()) {
    requests_->output = output_.get();
    reader_ = std::thread([shared = requests_] { readCues(shared); });
    pthread_setname_np(reader_.native_handle(), "sound files");
}

PulseSoundPlayer::~PulseSoundPlayer() {
    bool ended = false;
    bool inOutput = false;
    {
        std::unique_lock lock(requests_->mutex);
        requests_->stopping = true;
        requests_->changed.notify_all();
        requests_->changed.wait_for(lock, kReaderEndWait, [&] { return requests_->readerEnded; });
        ended = requests_->readerEnded;
        inOutput = requests_->inOutput;
    }
    if (ended) {
        reader_.join();
    } else {
        // In a read of a file system that stopped answering, or in the
        // library's reading of its own settings there: the thread holds only
        // the shared requests and gives up once the read returns.
        reader_.detach();
    }
    if (inOutput) {
        // The reader is inside the library with the loop locked: tearing the
        // output down would wait for it. It is left to the end of the process.
        (void)output_.release();
    }
    output_.reset();
}

void PulseSoundPlayer::play(const std::string& path) {
    std::lock_guard lock(requests_->mutex);
    requests_->file = path;
    ++requests_->asked;
    requests_->changed.notify_all();
}

void PulseSoundPlayer::prepare() {
    std::lock_guard lock(requests_->mutex);
    requests_->connect = true;
    requests_->changed.notify_all();
}

int PulseSoundPlayer::settledSounds() {
    {
        std::unique_lock lock(requests_->mutex);
        requests_->changed.wait(
            lock, [&] { return requests_->handled == requests_->asked && !requests_->inOutput; });
    }
    return output_->sounds();
}

} // namespace vekta
