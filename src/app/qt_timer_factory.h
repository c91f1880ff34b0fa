#pragma once

#include "reading/one_shot_timer.h"

namespace vekta {

// One-shot timers on Qt's event loop, precise to the millisecond.
class QtTimerFactory : public TimerFactory {
  public:
    std::unique_ptr<OneShotTimer> makeTimer() override;
};

} // namespace vekta
