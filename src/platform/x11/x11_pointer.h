#pragma once

#include "standby/pointer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace vekta {

// The mouse pointer through Qt, with X11 for what Qt does not offer.
//
// The display count lives here: while it is below 0 a blank override cursor
// hides the pointer over every window of the program. Confinement uses XFixes
// pointer barriers around the rectangle; they stop the user's mouse but, unlike
// a pointer grab, leave every other program able to take clicks. They are
// removed at the next confinement and when the object goes.
class X11Pointer : public Pointer {
  public:
    X11Pointer();
    ~X11Pointer() override;
    X11Pointer(const X11Pointer&) = delete;
    X11Pointer& operator=(const X11Pointer&) = delete;

    std::optional<PixelPoint> position() const override;
    std::optional<PixelPoint> positionAskedBefore() override;
    void setPosition(PixelPoint p) override;
    std::optional<PixelPoint> clientToScreen(ControlHandle control,
                                             PixelPoint client) const override;
    void clipTo(const PixelBounds& bounds) override;
    int showCursor(bool show) override;

  private:
    void removeBarriers();

    // A connection of its own for asking where the pointer is: the answer
    // comes to the asking thread, where on the application's connection it
    // would wake Qt's event reader thread and then this one, once a second
    // for the idle watcher's look.
    bool haveQueryConnection() const;
    void openQueryConnection(const char* displayName) const;
    mutable xcb_connection_t* queryConnection_ = nullptr;
    mutable std::uint32_t queryRoot_ = 0;
    mutable bool queryConnectionTried_ = false;
    // The sequence number of the look asked for without waiting, while its
    // answer is owed.
    std::optional<unsigned int> askedLook_;
    class LowPriorityCall;
    std::unique_ptr<LowPriorityCall> sendLater_;

    int displayCount_ = 0;
    bool blankCursorSet_ = false;
    std::vector<unsigned long> barriers_;
};

} // namespace vekta
