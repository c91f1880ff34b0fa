#include "settings/background_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vekta {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Entries = std::vector<std::pair<std::string, std::string>>;

// What a file behind the store does, shared between the test and the file
// (which lives on the store's thread, maybe longer than the test's store).
struct FileControl {
    std::mutex mutex;
    std::condition_variable changed;
    // Every call to the file waits while this holds: a file system that
    // stopped answering.
    bool hung = false;
    // Another live process holds the lock.
    bool locked = false;
    bool failWrites = false;
    bool outsideChange = false;
    std::map<std::string, std::string> values;
    std::vector<Entries> writes;
    int lockWaits = 0;
    int looks = 0; // looks for outside changes

    void set(bool FileControl::*flag, bool on) {
        const std::lock_guard lock(mutex);
        this->*flag = on;
        changed.notify_all();
    }
    void waitWhileHung(std::unique_lock<std::mutex>& lock) {
        changed.wait(lock, [&] { return !hung; });
    }
    std::vector<Entries> writesSoFar() {
        const std::lock_guard lock(mutex);
        return writes;
    }
    bool waitForWrites(std::size_t count, std::chrono::milliseconds within) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, within, [&] { return writes.size() >= count; });
    }
};

class FakeFile : public SettingsFile {
  public:
    explicit FakeFile(std::shared_ptr<FileControl> control) : control_(std::move(control)) {}

    std::map<std::string, std::string> values() const override {
        std::unique_lock lock(control_->mutex);
        control_->waitWhileHung(lock);
        return control_->values;
    }
    bool takeInOutsideChange() override {
        std::unique_lock lock(control_->mutex);
        control_->waitWhileHung(lock);
        ++control_->looks;
        return std::exchange(control_->outsideChange, false);
    }
    bool lockFree(std::chrono::milliseconds within) override {
        std::unique_lock lock(control_->mutex);
        control_->waitWhileHung(lock);
        ++control_->lockWaits;
        return control_->changed.wait_for(lock, within, [&] { return !control_->locked; });
    }
    bool writeAll(std::span<const SettingsEntry> entries) override {
        std::unique_lock lock(control_->mutex);
        control_->waitWhileHung(lock);
        Entries written;
        for (const SettingsEntry& e : entries)
            written.emplace_back(std::string(e.section) + "/" + std::string(e.key),
                                 std::string(e.value));
        control_->writes.push_back(written);
        control_->changed.notify_all();
        if (control_->failWrites)
            return false;
        for (const auto& [key, value] : written)
            control_->values[key] = value;
        return true;
    }

  private:
    std::shared_ptr<FileControl> control_;
};

constexpr BackgroundTiming kFast{100ms, 50ms, 20ms, 30ms, 60ms};

class BackgroundSettingsTest : public ::testing::Test {
  protected:
    std::shared_ptr<FileControl> control = std::make_shared<FileControl>();
    // Held while the file is opened: a file system that hangs at start.
    std::shared_ptr<std::mutex> openGate = std::make_shared<std::mutex>();

    std::unique_ptr<BackgroundSettings> makeStore(BackgroundTiming timing = kFast,
                                                  std::function<bool()> watchFile = {}) {
        return std::make_unique<BackgroundSettings>(
            [control = control, gate = openGate] {
                const std::lock_guard wait(*gate);
                return std::make_unique<FakeFile>(control);
            },
            "test.conf", timing, std::function<bool()>{}, std::move(watchFile));
    }

    // The time a call takes.
    template <typename Call> static std::chrono::milliseconds timed(Call&& call) {
        const auto start = Clock::now();
        call();
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }

    void TearDown() override {
        // A test that left the file hung lets it go, so that the store's
        // thread can end.
        control->set(&FileControl::hung, false);
    }
};

// The file answers: a write is in the file when the call returns, with its
// outcome, and the store starts with what the file holds.
TEST_F(BackgroundSettingsTest, HealthyFileIsReadAtStartAndWrittenBeforeTheCallReturns) {
    control->values = {{"Function/Function", "3"}, {"Position/X", "4500"}};
    auto store = makeStore();
    ASSERT_TRUE(store->opened());
    EXPECT_EQ(store->read("Function", "Function"), "3");
    EXPECT_EQ(store->read("Optionen", "Alarm"), std::nullopt);

    EXPECT_TRUE(store->write("Optionen", "Alarm", "1"));
    ASSERT_EQ(control->writesSoFar().size(), 1u);
    EXPECT_EQ(control->writesSoFar()[0], (Entries{{"Optionen/Alarm", "1"}}));

    // A failure the file reports at once is the caller's to report; the
    // value counts for the running program all the same.
    control->set(&FileControl::failWrites, true);
    EXPECT_FALSE(store->write("Optionen", "Alarm", "0"));
    EXPECT_EQ(store->read("Optionen", "Alarm"), "1") << "the file holds what it last took";
    control->set(&FileControl::failWrites, false);
    EXPECT_TRUE(store->write("Optionen", "Alarm", "0"));
    EXPECT_EQ(store->read("Optionen", "Alarm"), "0");
    EXPECT_TRUE(store->finish(1s));
}

// A file system that stops answering: reads come from memory at once, a
// write takes at most the short wait for its outcome, later ones none, and
// everything reaches the file, in order, once it answers again.
TEST_F(BackgroundSettingsTest, HungFileHoldsNoCallerUpAndGetsTheWritesWhenItAnswers) {
    control->values = {{"Optionen/Alarm", "1"}, {"Optionen/Alarmzeit", "07:30:00"}};
    auto store = makeStore();
    control->set(&FileControl::hung, true);
    std::this_thread::sleep_for(50ms); // the thread's look is stuck now

    const std::vector<SettingsEntry> position{{"Position", "X", "100"}, {"Position", "Y", "200"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_LT(timed([&] { EXPECT_TRUE(store->write("Function", "Function", "2")); }), 100ms);
        EXPECT_LT(timed([&] { EXPECT_TRUE(store->writeAll(position)); }), 100ms);
        EXPECT_LT(timed([&] { EXPECT_EQ(store->read("Optionen", "Alarm"), "1"); }), 100ms);
        EXPECT_EQ(store->read("Position", "Y"), "200");
    }
    EXPECT_TRUE(control->writesSoFar().empty());

    control->set(&FileControl::hung, false);
    ASSERT_TRUE(control->waitForWrites(1, 2s));
    const auto writes = control->writesSoFar();
    ASSERT_EQ(writes.size(), 1u) << "everything that waited goes in one write";
    EXPECT_EQ(writes[0].size(), 15u);
    EXPECT_EQ(writes[0].back(), (std::pair<std::string, std::string>{"Position/Y", "200"}));
    EXPECT_EQ(store->read("Position", "X"), "100");
    EXPECT_TRUE(store->finish(1s));
}

// A file system that hangs at start: the store comes up after its deadline
// with the defaults, takes what the program writes, and takes the file's
// other values once it answers.
TEST_F(BackgroundSettingsTest, StartGoesOnWithTheDefaultsWhenTheFileDoesNotAnswer) {
    control->values = {{"Optionen/Alarm", "1"}, {"Position/X", "4500"}};
    std::unique_lock hang(*openGate);
    std::unique_ptr<BackgroundSettings> store;
    const auto took = timed([&] { store = makeStore(); });
    EXPECT_GE(took, kFast.startWithin);
    EXPECT_LT(took, kFast.startWithin + 200ms);
    EXPECT_FALSE(store->opened());
    EXPECT_EQ(store->read("Optionen", "Alarm"), std::nullopt);
    EXPECT_LT(timed([&] { EXPECT_TRUE(store->write("Position", "X", "300")); }), 100ms);

    hang.unlock();
    ASSERT_TRUE(control->waitForWrites(1, 2s));
    EXPECT_EQ(store->read("Optionen", "Alarm"), "1");
    EXPECT_EQ(store->read("Position", "X"), "300") << "the program's own change wins";
    EXPECT_TRUE(store->finish(1s));
}

// A request to end the program during the start's wait for a hung file:
// the wait ends at once, not at its deadline, and the values still come
// when the file answers.
TEST_F(BackgroundSettingsTest, StartStopsWaitingWhenAskedToEnd) {
    control->values = {{"Optionen/Alarm", "1"}};
    std::unique_lock hang(*openGate);
    BackgroundTiming slowStart = kFast;
    slowStart.startWithin = 5s;
    std::atomic<int> asked = 0;
    std::unique_ptr<BackgroundSettings> store;
    const auto took = timed([&] {
        store = std::make_unique<BackgroundSettings>(
            [control = control, gate = openGate] {
                const std::lock_guard wait(*gate);
                return std::make_unique<FakeFile>(control);
            },
            "test.conf", slowStart, [&] { return ++asked >= 3; });
    });
    EXPECT_LT(took, 2s) << "the start waited for its deadline";
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(store->opened());

    hang.unlock();
    const auto start = Clock::now();
    while (!store->opened() && Clock::now() - start < 2s)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(store->read("Optionen", "Alarm"), "1");
    EXPECT_TRUE(store->finish(1s));
}

// Whoever started with the defaults is told once when the file's values
// come, and only then; a healthy file, or a call cancelled before, tells
// no one.
TEST_F(BackgroundSettingsTest, ValuesThatComeLateAreAnnouncedOnce) {
    std::mutex mutex;
    std::condition_variable told;
    int calls = 0;
    auto count = [&] {
        const std::lock_guard lock(mutex);
        ++calls;
        told.notify_all();
    };

    auto healthy = makeStore();
    EXPECT_FALSE(healthy->valuesToCome(count)) << "a healthy file's values are there";
    EXPECT_TRUE(healthy->finish(1s));

    std::unique_lock hang(*openGate);
    auto late = makeStore();
    auto cancelled = makeStore();
    EXPECT_TRUE(late->valuesToCome(count));
    EXPECT_TRUE(cancelled->valuesToCome(count));
    EXPECT_TRUE(cancelled->valuesToCome({}));
    hang.unlock();
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(told.wait_for(lock, 2s, [&] { return calls > 0; })) << "no one was told";
    }
    EXPECT_TRUE(late->opened());
    EXPECT_FALSE(late->valuesToCome(count)) << "asked again after the values came";
    EXPECT_TRUE(late->finish(1s));
    EXPECT_TRUE(cancelled->finish(1s));
    EXPECT_EQ(calls, 1);
}

// Another live process holds the lock: the write is tried again and again
// without holding the caller up, and lands once the lock is free.
TEST_F(BackgroundSettingsTest, HeldLockIsWaitedForWithADeadlineAndTriedAgainLater) {
    // Each wait for the lock is long, so that a caller held up by it shows.
    BackgroundTiming timing = kFast;
    timing.lockWithin = 250ms;
    auto store = makeStore(timing);
    control->set(&FileControl::locked, true);
    EXPECT_LT(timed([&] { EXPECT_TRUE(store->write("Function", "Function", "2")); }), 150ms);
    EXPECT_LT(timed([&] { EXPECT_TRUE(store->write("Optionen", "OnTop", "1")); }), 150ms);
    EXPECT_EQ(store->read("Function", "Function"), "2");
    std::this_thread::sleep_for(800ms);
    EXPECT_TRUE(control->writesSoFar().empty());
    {
        const std::lock_guard lock(control->mutex);
        EXPECT_GE(control->lockWaits, 3) << "tried again after each pause";
    }
    control->set(&FileControl::locked, false);
    ASSERT_TRUE(control->waitForWrites(1, 1s));
    EXPECT_EQ(control->writesSoFar()[0],
              (Entries{{"Function/Function", "2"}, {"Optionen/OnTop", "1"}}));
    EXPECT_TRUE(store->finish(1s));
}

// Someone else changes the file: the change is seen within a look, but a
// change of the program's own that waits for the lock still counts.
TEST_F(BackgroundSettingsTest, OutsideChangeIsTakenInBehindTheProgramsWaitingChanges) {
    control->values = {{"Optionen/Alarm", "0"}, {"Function/Function", "1"}};
    auto store = makeStore();
    control->set(&FileControl::locked, true);
    EXPECT_TRUE(store->write("Function", "Function", "3"));
    {
        const std::lock_guard lock(control->mutex);
        control->values = {{"Optionen/Alarm", "1"}, {"Function/Function", "2"}};
        control->outsideChange = true;
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(store->read("Optionen", "Alarm"), "1");
    EXPECT_EQ(store->read("Function", "Function"), "3");
    control->set(&FileControl::locked, false);
    EXPECT_TRUE(store->finish(1s));
    EXPECT_EQ(control->values.at("Function/Function"), "3");
}

// While the system tells of changes to the file, the file is looked at when
// told, and otherwise only seldom; where it cannot tell (yet), every
// second as before, asking again at each look.
TEST_F(BackgroundSettingsTest, WhileChangesAreToldTheFileIsLookedAtWhenTold) {
    control->values = {{"Optionen/Alarm", "0"}};
    BackgroundTiming timing = kFast;
    timing.lookEveryWhenTold = 10s;
    std::atomic<bool> told{false};
    std::atomic<int> asked{0};
    auto store = makeStore(timing, [&] {
        ++asked;
        return told.load();
    });
    const auto looks = [&] {
        const std::lock_guard lock(control->mutex);
        return control->looks;
    };
    std::this_thread::sleep_for(200ms);
    EXPECT_GE(looks(), 3) << "without notices the file is looked at every 20 ms";
    EXPECT_GE(asked.load(), 3) << "asked again at each look";

    // The next look finds the notices in place.
    const int askedBefore = asked.load();
    told = true;
    const auto found = Clock::now() + 2s;
    while (asked.load() == askedBefore && Clock::now() < found)
        std::this_thread::sleep_for(5ms);
    const int before = looks();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(looks(), before) << "looked at although nobody told of a change";

    {
        const std::lock_guard lock(control->mutex);
        control->values = {{"Optionen/Alarm", "1"}};
        control->outsideChange = true;
    }
    store->lookNow();
    const auto deadline = Clock::now() + 2s;
    while (store->read("Optionen", "Alarm") != "1" && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(store->read("Optionen", "Alarm"), "1") << "the change told of was not taken in";
}

// The end: what waits is written if the file lets it within the time given;
// a held lock or a hung file costs that change, never more time.
TEST_F(BackgroundSettingsTest, FinishWritesWhatWaitsAndNeverTakesLongerThanItsTime) {
    struct Case {
        const char* name;
        bool locked;
        bool hung;
        bool ended;   // the thread ended
        bool written; // the change reached the file
    };
    for (const Case& c :
         {Case{"answering", false, false, true, true}, Case{"locked", true, false, true, false},
          Case{"hung", false, true, false, false}}) {
        SCOPED_TRACE(c.name);
        control = std::make_shared<FileControl>();
        auto store = makeStore();
        control->set(&FileControl::locked, c.locked);
        control->set(&FileControl::hung, c.hung);
        store->write("Position", "X", "1500");
        bool ended = false;
        const auto took = timed([&] { ended = store->finish(150ms); });
        EXPECT_LT(took, 200ms);
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(control->waitForWrites(1, c.written ? 1s : 0ms), c.written);
        // The destructor does not wait for a thread the file holds up.
        EXPECT_LT(timed([&] { store.reset(); }), 400ms);
        control->set(&FileControl::hung, false);
    }
}

} // namespace
} // namespace vekta
