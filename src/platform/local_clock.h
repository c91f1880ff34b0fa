#pragma once

#include "clock/local_date_time.h"

#include <string>

namespace vekta {

// The wall clock in the user's time zone, and the user's regional time format.
class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual LocalDateTime now() const = 0;
    // The time of day in the user's regional long-time format.
    virtual std::string longTimeText(const LocalDateTime& t) const = 0;
};

} // namespace vekta
