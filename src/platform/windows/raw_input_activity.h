#pragma once

#include "watchers/activity_service.h"

#include <memory>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

class QTimer;

namespace vekta {

class SteadyClock;
class SystemMessages;

// Input anywhere on the desktop from raw input: the mouse and the keyboard
// are registered with RIDEV_INPUTSINK for the program's hidden message
// window, so Windows reports their input whichever program has the focus,
// and sends nothing while the user does nothing. Messages that arrive
// together are reported once per kind, as a mouse sends a hundred or more
// a second.
//
// Where raw input cannot be registered, GetLastInputInfo, the session's
// time of last input, is looked at twice a second instead; it also counts
// input raw input does not report (touch, pen).
class RawInputActivity : public ActivityService {
  public:
    // Registers its handler with `messages`, which must outlive it; input
    // is timed by `clock`.
    RawInputActivity(SystemMessages& messages, const SteadyClock& clock);
    ~RawInputActivity() override;
    RawInputActivity(const RawInputActivity&) = delete;
    RawInputActivity& operator=(const RawInputActivity&) = delete;

    // False only when neither raw input nor the session's last input time
    // can be had.
    bool watch(Listener listener) override;

    // For tests: whether raw input is registered.
    bool rawInputRegistered() const { return registered_; }

    // What one raw input message means for the idle watcher: nothing (a key
    // released, a mouse report without motion or button), a motion of the
    // pointer, or other input.
    enum class Meaning { Nothing, PointerMotion, Input };
    static Meaning meaningOf(const RAWINPUT& input);

  private:
    void take(HRAWINPUT handle);
    void report();
    void pollLastInput();

    SystemMessages& messages_;
    const SteadyClock& clock_;
    Listener listener_;
    bool registered_ = false;
    bool motion_ = false;
    bool input_ = false;
    bool reportPending_ = false;
    std::unique_ptr<QTimer> poll_;
    DWORD lastInputTick_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vekta
