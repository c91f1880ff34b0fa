#pragma once

#include "watchers/activity_service.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace vekta {

// One of the compositor's idle sources (BusIdleTimeActivity,
// WaylandIdleActivity) as an activity service. They see any input, keys
// too, but no pointer positions: each input they reveal is reported as
// Input, which restarts the idle count like a key. Between their notices
// input may be going on that they do not report one by one.
template <class Source> class CompositorActivity : public ActivityService {
  public:
    template <class... Args>
    explicit CompositorActivity(Args&&... args) : source_(std::forward<Args>(args)...) {}

    bool watch(Listener listener) override {
        return source_.watch([listener = std::move(listener)](std::int64_t atMs) {
            if (listener)
                listener({Activity::Kind::Input, atMs});
        });
    }

    bool inputGoingOn() const override { return source_.inputGoingOn(); }
    void onAnswer(std::function<void(bool)> answered) override {
        if constexpr (requires { source_.onAnswer(std::move(answered)); })
            source_.onAnswer(std::move(answered));
    }

    Source& source() { return source_; }

  private:
    Source source_;
};

} // namespace vekta
