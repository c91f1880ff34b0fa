#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vekta {

// One sign of the user at the machine, as a source of input reports it.
struct Activity {
    enum class Kind {
        // The pointer may have moved: ask the pointer where it is now.
        PointerMotion,
        // Any other input (a key, or a source that sees input without
        // positions): the user is there, wherever the pointer stands.
        Input,
    };
    Kind kind = Kind::Input;
    // When the input happened, in milliseconds of the monotonic clock
    // (LocalClock::steadyMs). A source that learns of input late (a
    // compositor's idle notice) gives the time of the input itself.
    std::int64_t atMs = 0;
};

// Tells the program about the user's input anywhere on the desktop, not
// only in its own windows, so that the idle watcher can sleep until
// something happens instead of polling.
class ActivityService {
  public:
    using Listener = std::function<void(const Activity&)>;
    virtual ~ActivityService() = default;
    // From now on every activity is passed to `listener` on the event loop's
    // thread. A later call replaces the listener. Returns false when this
    // service can see no input here (no extension, no connection); the
    // caller then relies on its own samples of the pointer.
    virtual bool watch(Listener listener) = 0;
};

// Several sources of activity as one service: each source reports to the
// same listener (X input events today; a compositor's idle signal can join
// them as one more source).
class ActivitySources : public ActivityService {
  public:
    void add(std::unique_ptr<ActivityService> source) { sources_.push_back(std::move(source)); }

    // True when at least one source can see input.
    bool watch(Listener listener) override {
        bool any = false;
        for (const auto& source : sources_)
            any = source->watch(listener) || any;
        return any;
    }

  private:
    std::vector<std::unique_ptr<ActivityService>> sources_;
};

} // namespace vekta
