#pragma once

#include <cstdint>
#include <string_view>

namespace vekta {

// What the idle watcher looks at on one tick of the clock window's 100 ms timer.
struct IdleTickInput {
    std::string_view ssaver;     // "Optionen"/"SSaver" as stored
    std::string_view ssaverTime; // "Optionen"/"SSaverTime" as stored
    std::int32_t cursorX = 0;    // pointer position in screen pixels
    std::int32_t cursorY = 0;
    bool standbyActive = false;
};

// Ticks with the idle limit: "SSaverTime" times 500, halves to even; 0 when
// the text is not a number or the product does not fit 32 bits.
std::int32_t IdleLimit(std::string_view ssaverTime);

// Counts ticks while the pointer rests and says when standby after idle time
// is due. Small movements within 4 pixels of an anchor do not count as
// activity; a movement beyond that restarts the count. The fields keep the
// names and widths the clock window gives them, so that the 16-bit ceiling
// of the count and of the anchor behave as there.
class IdleWatcher {
public:
  // True when this tick enters standby. The caller then plays the standby
  // cue, sets standbyActive and shows the standby screen.
  bool tick(const IdleTickInput& in);

  std::int16_t IdleTicks = 0;
  std::int32_t LastCursorX = 0;
  std::int32_t LastCursorY = 0;
  bool CursorStill = false;
  std::int16_t AnchorX = 0; // (0, 0) means the anchor is not set yet
  std::int16_t AnchorY = 0;
};

} // namespace vekta
