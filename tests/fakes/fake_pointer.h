#pragma once

#include "standby/pointer.h"

#include <map>
#include <optional>
#include <utility>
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
    // Looks asked for without waiting answer at the next ask, with where the
    // pointer stood when they were asked, as an X server's answers come;
    // otherwise they answer at once.
    bool answersLate = false;
    int askedLooks = 0;

    int systemCalls() const {
        return positionReads + static_cast<int>(moves.size() + clips.size() + showCalls.size());
    }

    std::optional<PixelPoint> position() const override {
        ++positionReads;
        if (positionFails)
            return std::nullopt;
        return at;
    }
    std::optional<PixelPoint> positionAskedBefore() override {
        if (!answersLate)
            return Pointer::positionAskedBefore();
        ++askedLooks;
        return std::exchange(owedAnswer_, positionFails ? std::nullopt : std::optional(at));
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

  private:
    std::optional<PixelPoint> owedAnswer_;
};

} // namespace vekta::test
