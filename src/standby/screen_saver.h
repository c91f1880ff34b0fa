#pragma once

namespace vekta {

// Holds the system screen saver off while a full-screen window is up.
class ScreenSaver {
  public:
    virtual ~ScreenSaver() = default;
    // Holds the saver off, waking one that is already running. A second call
    // while held does nothing.
    virtual void inhibit() = 0;
    // Gives back exactly what inhibit took; a saver the user had switched off
    // stays off. Does nothing when nothing is held.
    virtual void release() = 0;
};

} // namespace vekta
