#pragma once

#include <functional>

namespace vekta {

// Tells whether the desktop has a notification area that takes icons over
// the session bus (a StatusNotifierItem host), and tells again each time
// that changes. Never waits for an answer: the first one may come later.
class TrayHosts {
  public:
    using Changed = std::function<void(bool busHostThere)>;
    virtual ~TrayHosts() = default;
    // Starts watching; `changed` runs on every answer that differs from the
    // one before (the first answer always), and again with true when a new
    // watcher has taken over on the bus: items must register with it anew.
    virtual void watch(Changed changed) = 0;
    virtual void stop() = 0;
};

} // namespace vekta
