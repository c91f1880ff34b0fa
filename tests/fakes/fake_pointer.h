#pragma once

#include "standby/pointer.h"

#include <map>
#include <vector>

namespace vekta::test {

// A pointer that stands where the test puts it and records every request.
class FakePointer : public Pointer {
  public:
    PixelPoint at;
    bool positionFails = false; // the system cannot tell where the pointer is
    int displayCount = 0;       // the system's display count
    std::map<ControlHandle, PixelPoint> clientOrigins; // screen position of each control's (0, 0)

    std::vector<PixelPoint> moves;  // every setPosition, in order
    std::vector<PixelBounds> clips; // every clipTo, in order
    std::vector<bool> showCalls;    // every showCursor argument, in order
    mutable int positionReads = 0;

    int systemCalls() const {
        return positionReads + static_cast<int>(moves.size() + clips.size() + showCalls.size());
    }

    std::optional<PixelPoint> position() const override {
        ++positionReads;
        if (positionFails)
            return std::nullopt;
        return at;
    }
    void setPosition(PixelPoint p) override {
        moves.push_back(p);
        at = p;
    }
    std::optional<PixelPoint> clientToScreen(ControlHandle control,
                                             PixelPoint client) const override {
        const auto it = clientOrigins.find(control);
        if (!control || it == clientOrigins.end())
            return std::nullopt;
        return PixelPoint{it->second.x + client.x, it->second.y + client.y};
    }
    void clipTo(const PixelBounds& bounds) override { clips.push_back(bounds); }
    int showCursor(bool show) override {
        showCalls.push_back(show);
        displayCount += show ? 1 : -1;
        return displayCount;
    }
};

} // namespace vekta::test
