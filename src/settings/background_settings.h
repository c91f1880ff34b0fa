#pragma once

#include "settings/settings_backend.h"
#include "settings/settings_file.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vekta {

// How long the store waits for its file, and how often it looks again.
struct BackgroundTiming {
    // Start-up waits this long for the first read; then it goes on with the
    // defaults and takes the file's values when they come.
    std::chrono::milliseconds startWithin{500};
    // A write waits this long for its outcome, so that a failure the file
    // system reports at once (a full disk) is reported to the caller.
    std::chrono::milliseconds answerWithin{50};
    // The look for changes made by someone else.
    std::chrono::milliseconds lookEvery{1000};
    // One wait for the file's lock, and the pause before the next.
    std::chrono::milliseconds lockWithin{200};
    std::chrono::milliseconds retryAfter{1000};
    // While the system tells of changes to the file (see lookNow()), the
    // look is made this seldom: for changes it cannot tell of, made by
    // another machine on a network file system.
    std::chrono::milliseconds lookEveryWhenTold{60000};
};

// The settings store as the user-interface thread sees it: the values in
// memory are the truth for the running program, and nothing the thread
// calls ever waits for the file system or for another program's lock.
//
// A thread of its own opens the file, looks for outside changes, and
// writes each change as one, waiting for the lock with a deadline and
// trying again later while another program holds it. A change that cannot
// be written now stays in memory and is written when the file can take it;
// later changes go with it in the same write.
class BackgroundSettings : public SettingsBackend {
  public:
    // `open` runs on the store's thread; the file lives and dies there.
    // `fileName` names the file in lines on stderr. `endWait`, when given, is
    // asked every few milliseconds while the start waits for the file: true
    // ends the wait at once (the program has been asked to end).
    // `watchFile`, when given, runs on the store's thread after the file is
    // opened and at each look until it returns true: it asks the system to
    // tell of changes to the file, which the caller then passes on with
    // lookNow(); true when the system does. It is asked again at each look.
    using Opener = std::function<std::unique_ptr<SettingsFile>()>;
    BackgroundSettings(Opener open, std::string fileName, BackgroundTiming timing = {},
                       std::function<bool()> endWait = {}, std::function<bool()> watchFile = {});
    ~BackgroundSettings() override;
    BackgroundSettings(const BackgroundSettings&) = delete;
    BackgroundSettings& operator=(const BackgroundSettings&) = delete;

    std::optional<std::string> read(std::string_view section, std::string_view key) const override;
    // Takes the values at once. True unless the write was answered with a
    // failure, or a failure of the last answered write still stands.
    bool writeAll(std::span<const SettingsEntry> entries) override;
    bool failureStands() const override;
    using SettingsBackend::write;
    bool valuesToCome(std::function<void()> whenRead) override;
    // The file may have been changed by someone else: it is looked at now.
    void lookNow();

    // Writes what is still waiting, for at most `within`, and ends the
    // thread. True when the thread has ended; false when the file system
    // holds it up still, and nothing may wait for it any longer (the thread
    // is left to the end of the process).
    bool finish(std::chrono::milliseconds within);
    // Whether the file's values have been read.
    bool opened() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    // finish() gave up on the thread.
    bool givenUp_ = false;
};

} // namespace vekta
