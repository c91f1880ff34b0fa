#pragma once

#include <cstddef>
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

// Where the program's looks at the pointer can miss it, and whether a source
// sees the input there.
struct PointerSight {
    // Under XWayland the X server reports neither the place nor the motion
    // of the pointer over a native Wayland window.
    bool canHide = false;
    // A source that answered sees input wherever the pointer is (the
    // compositor's idle notices).
    bool inputSeenWhereItHides = false;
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
    // After watch(): where the pointer can hide from the looks at it.
    virtual PointerSight pointerSight() const { return {}; }
    // Whether input is going on now that was not reported piece by piece
    // (a compositor tells only when input resumes and when the seat has
    // been idle for a while; in between, the user is there).
    virtual bool inputGoingOn() const { return false; }
    // A service whose watch() answered before it knew (it asked another
    // program without waiting) calls `answered` once it knows whether it
    // sees input; pointerSight() then tells the new state.
    virtual void onAnswer(std::function<void(bool seesInput)> answered) { (void)answered; }
};

// Several sources of activity as one service: each source reports to the
// same listener (X input events; under XWayland the compositor's idle
// notices too).
class ActivitySources : public ActivityService {
  public:
    // `seesAllInput`: the source sees input wherever the pointer is, also
    // where the X server cannot see it.
    void add(std::unique_ptr<ActivityService> source, bool seesAllInput = false) {
        sources_.push_back({std::move(source), seesAllInput});
    }
    // The pointer can hide from the X server (under XWayland).
    void setPointerCanHide(bool canHide) { sight_.canHide = canHide; }

    // True when at least one source can see input.
    bool watch(Listener listener) override {
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            sources_[i].answers = sources_[i].service->watch(listener);
            sources_[i].service->onAnswer([this, i](bool answers) {
                sources_[i].answers = answers;
                const bool any = update();
                if (answered_)
                    answered_(any);
            });
        }
        return update();
    }
    void onAnswer(std::function<void(bool)> answered) override { answered_ = std::move(answered); }
    PointerSight pointerSight() const override { return sight_; }
    bool inputGoingOn() const override {
        for (const auto& source : sources_)
            if (source.service->inputGoingOn())
                return true;
        return false;
    }

  private:
    struct Source {
        std::unique_ptr<ActivityService> service;
        bool seesAllInput = false;
        bool answers = false;
    };
    // The sight from the sources' answers; true when one sees input.
    bool update() {
        bool any = false;
        sight_.inputSeenWhereItHides = false;
        for (const Source& source : sources_) {
            any = any || source.answers;
            if (source.answers && source.seesAllInput)
                sight_.inputSeenWhereItHides = true;
        }
        return any;
    }
    std::vector<Source> sources_;
    PointerSight sight_;
    std::function<void(bool)> answered_;
};

} // namespace vekta
