#include "settings/background_settings.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace vekta {

using Clock = std::chrono::steady_clock;

namespace {

std::string keyPath(std::string_view section, std::string_view key) {
    std::string path;
    path.reserve(section.size() + key.size() + 1);
    path.append(section).append(1, '/').append(key);
    return path;
}

// One change as the caller made it; the values, in order, by "section/key".
struct Change {
    std::uint64_t number = 0;
    std::vector<std::pair<std::string, std::string>> values;
};

const std::string* findIn(const std::deque<Change>& changes, const std::string& path) {
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        for (auto value = change->values.rbegin(); value != change->values.rend(); ++value)
            if (value->first == path)
                return &value->second;
    return nullptr;
}

} // namespace

struct BackgroundSettings::Shared {
    std::string fileName;
    BackgroundTiming timing;

    mutable std::mutex mutex;
    std::condition_variable wake;     // the thread has something to do
    std::condition_variable answered; // a write, the first read or the end is done

    // What the file holds, as last read.
    std::map<std::string, std::string> fileValues;
    // Changes not yet taken by the thread, and the ones it is writing now:
    // both count over the file's values.
    std::deque<Change> waiting;
    std::deque<Change> writing;
    std::uint64_t lastNumber = 0;
    std::uint64_t answeredUpTo = 0;
    bool lastSaved = true;
    // The thread is in a call to the file, which may not come back soon.
    bool inFile = false;
    bool opened = false;
    // Start-up went on without the file's values, and said so.
    bool toldNoAnswer = false;
    // Called when the file's values come after the start went on.
    std::function<void()> whenRead;
    bool stopping = false;
    Clock::time_point stopBy;
    bool ended = false;
    // Someone told of a change to the file.
    bool lookAsked = false;
    std::function<bool()> watchFile;

    static void run(const std::shared_ptr<Shared>& shared, const Opener& open);
    // Asks for notices of changes; the time until the next look.
    std::chrono::milliseconds watch(std::unique_lock<std::mutex>& lock);
    // Writes what waits; false when the lock stayed taken.
    bool writeWaiting(SettingsFile& file, std::unique_lock<std::mutex>& lock);
};

BackgroundSettings::BackgroundSettings(Opener open, std::string fileName, BackgroundTiming timing,
                                       std::function<bool()> endWait,
                                       std::function<bool()> watchFile)
    : shared_(std::make_shared<Shared>()) {
    shared_->fileName = std::move(fileName);
    shared_->timing = timing;
    shared_->watchFile = std::move(watchFile);
    thread_ = std::thread(&Shared::run, shared_, std::move(open));
    std::unique_lock lock(shared_->mutex);
    // A request to end that comes meanwhile cannot wake the wait itself (a
    // signal handler may not touch a condition variable): it is looked for
    // in short steps.
    const auto deadline = std::chrono::steady_clock::now() + timing.startWithin;
    const auto step = endWait ? std::chrono::milliseconds(10) : timing.startWithin;
    bool opened = shared_->opened;
    for (auto now = std::chrono::steady_clock::now(); now < deadline && !opened;
         now = std::chrono::steady_clock::now()) {
        opened = shared_->answered.wait_until(lock, std::min(deadline, now + step),
                                              [&] { return shared_->opened; });
        if (!opened && endWait && endWait())
            break;
    }
    if (!opened) {
        shared_->toldNoAnswer = true;
        std::fprintf(stderr,
                     "vekta-dezez: settings file %s does not answer; going on with the defaults "
                     "until it does, changes are saved then\n",
                     shared_->fileName.c_str());
    }
}

BackgroundSettings::~BackgroundSettings() {
    if (thread_.joinable() &&
        (givenUp_ || !finish(shared_->timing.answerWithin + shared_->timing.lockWithin)))
        thread_.detach();
}

bool BackgroundSettings::opened() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->opened;
}

std::optional<std::string> BackgroundSettings::read(std::string_view section,
                                                    std::string_view key) const {
    const std::string path = keyPath(section, key);
    const std::lock_guard lock(shared_->mutex);
    if (const std::string* value = findIn(shared_->waiting, path))
        return *value;
    if (const std::string* value = findIn(shared_->writing, path))
        return *value;
    if (const auto it = shared_->fileValues.find(path); it != shared_->fileValues.end())
        return it->second;
    return std::nullopt;
}

bool BackgroundSettings::valuesToCome(std::function<void()> whenRead) {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->opened)
        return false;
    shared_->whenRead = std::move(whenRead);
    return true;
}

bool BackgroundSettings::failureStands() const {
    const std::lock_guard lock(shared_->mutex);
    return !shared_->lastSaved;
}

void BackgroundSettings::lookNow() {
    const std::lock_guard lock(shared_->mutex);
    shared_->lookAsked = true;
    shared_->wake.notify_all();
}

bool BackgroundSettings::writeAll(std::span<const SettingsEntry> entries) {
    Change change;
    for (const SettingsEntry& e : entries)
        change.values.emplace_back(keyPath(e.section, e.key), std::string(e.value));
    std::unique_lock lock(shared_->mutex);
    // The outcome is waited for only while the thread is free: when it is
    // still held up by the file, or by a lock, this change just joins the
    // queue.
    const bool threadFree = shared_->opened && !shared_->inFile && shared_->waiting.empty() &&
                            shared_->writing.empty() && !shared_->stopping;
    change.number = ++shared_->lastNumber;
    const std::uint64_t number = change.number;
    shared_->waiting.push_back(std::move(change));
    shared_->wake.notify_all();
    if (threadFree)
        shared_->answered.wait_for(lock, shared_->timing.answerWithin,
                                   [&] { return shared_->answeredUpTo >= number; });
    // When it was not answered in time, it is written when the file can
    // take it; the last answer still stands.
    return shared_->lastSaved;
}

bool BackgroundSettings::finish(std::chrono::milliseconds within) {
    if (givenUp_)
        return false;
    if (!thread_.joinable())
        return true;
    {
        std::unique_lock lock(shared_->mutex);
        if (!shared_->stopping) {
            shared_->stopping = true;
            // The wait for the lock ends a little before the caller's
            // deadline, so that the thread can still say so and end.
            shared_->stopBy = Clock::now() + within * 3 / 4;
            shared_->wake.notify_all();
        }
        if (!shared_->answered.wait_for(lock, within, [&] { return shared_->ended; })) {
            std::fprintf(stderr,
                         "vekta-dezez: settings file %s does not answer; the last changes are "
                         "not saved\n",
                         shared_->fileName.c_str());
            givenUp_ = true;
            return false;
        }
    }
    thread_.join();
    return true;
}

bool BackgroundSettings::Shared::writeWaiting(SettingsFile& file,
                                              std::unique_lock<std::mutex>& lock) {
    // Everything that waits goes in one write: each change stays whole.
    std::move(waiting.begin(), waiting.end(), std::back_inserter(writing));
    waiting.clear();
    std::vector<std::pair<std::string, std::string>> merged;
    for (const Change& change : writing)
        merged.insert(merged.end(), change.values.begin(), change.values.end());
    const std::uint64_t upTo = writing.back().number;
    const auto lockWithin =
        stopping
            ? std::max(std::chrono::duration_cast<std::chrono::milliseconds>(stopBy - Clock::now()),
                       std::chrono::milliseconds(0))
            : timing.lockWithin;
    inFile = true;
    lock.unlock();

    bool written = false;
    bool saved = false;
    std::map<std::string, std::string> values;
    if (file.lockFree(lockWithin)) {
        std::vector<SettingsEntry> entries;
        entries.reserve(merged.size());
        for (const auto& [path, value] : merged) {
            const auto slash = path.find('/');
            entries.push_back({std::string_view(path).substr(0, slash),
                               std::string_view(path).substr(slash + 1), value});
        }
        saved = file.writeAll(entries);
        values = file.values();
        written = true;
    }

    lock.lock();
    inFile = false;
    if (!written) {
        // Back to the front of the queue, before anything that came meanwhile.
        std::move(waiting.begin(), waiting.end(), std::back_inserter(writing));
        waiting = std::move(writing);
        writing.clear();
        return false;
    }
    fileValues = std::move(values);
    writing.clear();
    answeredUpTo = upTo;
    lastSaved = saved;
    answered.notify_all();
    return true;
}

std::chrono::milliseconds BackgroundSettings::Shared::watch(std::unique_lock<std::mutex>& lock) {
    if (!watchFile)
        return timing.lookEvery;
    inFile = true; // the file's folder is looked up
    lock.unlock();
    const bool told = watchFile();
    lock.lock();
    inFile = false;
    return told ? timing.lookEveryWhenTold : timing.lookEvery;
}

void BackgroundSettings::Shared::run(const std::shared_ptr<Shared>& shared, const Opener& open) {
    Shared& s = *shared;
    std::unique_lock lock(s.mutex);
    s.inFile = true;
    lock.unlock();
    std::unique_ptr<SettingsFile> file = open();
    std::map<std::string, std::string> values = file->values();
    lock.lock();
    s.inFile = false;
    s.fileValues = std::move(values);
    s.opened = true;
    s.answered.notify_all();
    if (s.toldNoAnswer)
        std::fprintf(stderr, "vekta-dezez: settings file %s answers now; its values are taken in\n",
                     s.fileName.c_str());
    // Called with the store held, so that a caller that cancels the call
    // knows it is not running any more once the cancelling returns.
    if (s.whenRead)
        std::exchange(s.whenRead, nullptr)();

    auto nextLook = Clock::now() + s.watch(lock);
    auto nextTry = Clock::now();
    bool toldLocked = false;
    for (;;) {
        const auto due = s.waiting.empty() ? nextLook : std::min(nextLook, nextTry);
        s.wake.wait_until(lock, due, [&] {
            const auto now = Clock::now();
            return s.stopping || s.lookAsked || now >= nextLook ||
                   (!s.waiting.empty() && now >= nextTry);
        });
        if (s.stopping && s.waiting.empty())
            break;
        if (!s.waiting.empty() && (s.stopping || Clock::now() >= nextTry)) {
            if (s.writeWaiting(*file, lock)) {
                toldLocked = false;
                continue;
            }
            if (s.stopping) {
                std::fprintf(stderr,
                             "vekta-dezez: settings file %s stayed locked by another program; "
                             "the last changes are not saved\n",
                             s.fileName.c_str());
                break;
            }
            if (!toldLocked)
                std::fprintf(stderr,
                             "vekta-dezez: settings file %s is locked by another program; "
                             "changes are saved when it lets go\n",
                             s.fileName.c_str());
            toldLocked = true;
            nextTry = Clock::now() + s.timing.retryAfter;
            continue;
        }
        if (s.lookAsked || Clock::now() >= nextLook) {
            s.lookAsked = false;
            s.inFile = true;
            lock.unlock();
            std::optional<std::map<std::string, std::string>> changed;
            if (file->takeInOutsideChange())
                changed = file->values();
            lock.lock();
            s.inFile = false;
            if (changed)
                s.fileValues = std::move(*changed);
            nextLook = Clock::now() + s.watch(lock);
        }
    }
    lock.unlock();
    // The file is closed on the thread that used it.
    file.reset();
    lock.lock();
    s.ended = true;
    s.answered.notify_all();
}

} // namespace vekta
