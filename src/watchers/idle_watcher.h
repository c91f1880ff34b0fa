#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vekta {

// Ticks with the idle limit: "SSaverTime" times 500, halves to even; 0 when
// the text is not a number or the product does not fit 32 bits. A tick is
// 100 ms of idle time, so "SSaverTime" counts units of 50 seconds.
std::int32_t idleLimit(std::string_view ssaverTime);

// Says when standby after idle time is due, from the user's input as it
// happens rather than from a timer that polls.
//
// The count runs in ticks of 100 ms since its last restart and stops at the
// ceiling of its 16 bits. A look at the pointer that finds it more than 4
// pixels from an anchor on either axis restarts the count; smaller movements
// drag the anchor along; the anchor does not follow a move away. Any other
// input (a key) restarts the count too. Standby is due at the moment the
// count reaches the limit, and only when a look since the restart found the
// pointer resting exactly where the look before had found it. A limit that
// the count passes without that waits for the next restart; a limit at the
// ceiling, where the count stays, is due at any later look. While "SSaver"
// is off the count and every field stand still. Times are milliseconds of a
// monotonic clock.
class IdleWatcher {
  public:
    static constexpr std::int64_t kTickMs = 100;
    static constexpr std::int32_t kCeiling = 32767;

    // The stored "SSaver" and "SSaverTime", at `nowMs`; read them again
    // whenever they may have changed.
    void setOptions(std::int64_t nowMs, std::string_view ssaver, std::string_view ssaverTime);
    // A look at the pointer, standing at (x, y); `atMs` is when it got
    // there (the last motion seen) or when it was looked at.
    void pointerAt(std::int64_t atMs, std::int32_t x, std::int32_t y);
    // Input other than the pointer at `atMs`: the user is there.
    void inputAt(std::int64_t atMs);
    // Whether the looks can miss the pointer (under XWayland, over a native
    // Wayland window, where the X server keeps reporting the place it last
    // saw) and whether input there reaches the watcher all the same (from
    // the compositor). A pointer that can hide where no input is seen may be
    // in use while it looks still: it counts as active, and standby never
    // comes of idle time. Returns true when that is so.
    bool setPointerSight(bool pointerCanHide, bool inputSeenWhereItHides);

    // When the count reaches the limit, if that still lies ahead; nothing
    // when only a restart can bring standby (or the limit is at the
    // ceiling and reached: then every look may).
    std::optional<std::int64_t> deadlineMs(std::int64_t nowMs) const;
    // Whether standby is due at this look. Below the ceiling the first look
    // at or after the moment of the limit decides, once per restart. The
    // caller then plays the standby cue, sets standbyActive and shows the
    // standby screen.
    bool standbyDue(std::int64_t nowMs, bool standbyActive);
    // Whether a look at `nowMs` would be the one that decides (what
    // standbyDue tests before the pointer's rest and the screen).
    bool decidesAt(std::int64_t nowMs) const;

    // The count in ticks at `nowMs`.
    std::int16_t idleTicks(std::int64_t nowMs) const;

    // What the looks at the pointer have found so far.
    struct Sighting {
        std::int32_t lastX = 0; // where the last look found the pointer
        std::int32_t lastY = 0;
        bool still = false;       // the last look found it where the one before had
        std::int16_t anchorX = 0; // (0, 0) means the anchor is not set yet
        std::int16_t anchorY = 0;
    };
    Sighting sighting() const {
        return {lastCursorX_, lastCursorY_, cursorStill_, anchorX_, anchorY_};
    }

  private:
    void restart(std::int64_t atMs);
    std::int64_t countedMs(std::int64_t nowMs) const;

    bool enabled_ = false;
    std::int32_t limit_ = 0;
    std::int64_t countedMs_ = 0; // idle time counted up to sinceMs_
    std::int64_t sinceMs_ = 0;   // from when the count runs on, while enabled
    bool limitLooked_ = false;   // a look found the count at the limit since the restart
    bool pointerUnseen_ = false; // the pointer can hide where no input is seen
    std::int32_t lastCursorX_ = 0;
    std::int32_t lastCursorY_ = 0;
    bool cursorStill_ = false;
    std::int16_t anchorX_ = 0;
    std::int16_t anchorY_ = 0;
};

} // namespace vekta
