#pragma once

#include "watchers/activity_service.h"

namespace vekta::test {

// An activity service whose input the test makes up: `send` passes an
// activity to whoever watches. `available` false plays a desktop on which
// no input can be seen.
class FakeActivityService : public ActivityService {
  public:
    bool available = true;
    PointerSight sight;
    int watchCalls = 0;
    Listener listener;

    bool watch(Listener l) override {
        ++watchCalls;
        listener = std::move(l);
        return available;
    }
    PointerSight pointerSight() const override { return sight; }
    // A compositor between "input resumed" and "idle".
    bool goingOn = false;
    bool inputGoingOn() const override { return goingOn; }
    void send(Activity::Kind kind, std::int64_t atMs) {
        if (listener && available)
            listener({kind, atMs});
    }
};

} // namespace vekta::test
