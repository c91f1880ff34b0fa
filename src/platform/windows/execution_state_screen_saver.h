#pragma once

#include "standby/screen_saver.h"

namespace vekta {

// Holds the screen saver and the display's power-off away with
// SetThreadExecutionState (display required, continuous) while the standby
// or alarm screen is up, and gives the hold back when it closes. The user's
// own screen-saver setting is never touched, so nothing is left changed when
// the program ends or crashes: the hold belongs to the thread and ends with
// it. A saver already running is woken by a pointer move of no distance,
// which Windows counts as input.
class ExecutionStateScreenSaver : public ScreenSaver {
  public:
    ~ExecutionStateScreenSaver() override;
    void inhibit() override;
    void release() override;

    bool held() const { return held_; }

  private:
    bool held_ = false;
};

} // namespace vekta
