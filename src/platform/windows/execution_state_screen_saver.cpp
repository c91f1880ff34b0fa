/*
 * Keeps one flag in step with the thread's execution state: inhibit sets it only when the call
 * succeeds, release clears it, and the destructor releases.
 */
#include "platform/windows/execution_state_screen_saver.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vekta {

ExecutionStateScreenSaver::~ExecutionStateScreenSaver() {
    release();
}

void ExecutionStateScreenSaver::inhibit() {
    if (held_)
        return;
    // A failed call leaves held_ false, so a later inhibit tries again and nudges a running saver
    // again.
    held_ = SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED) != 0;
    BOOL running = FALSE;
    if (SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0) && running) {
        INPUT nudge{};
        nudge.type = INPUT_MOUSE;
        nudge.mi.dwFlags = MOUSEEVENTF_MOVE; // dx = dy = 0: the pointer stays
        SendInput(1, &nudge, sizeof nudge);
    }
}

void ExecutionStateScreenSaver::release() {
    if (!held_)
        return;
    SetThreadExecutionState(ES_CONTINUOUS);
    held_ = false;
}

} // namespace vekta
