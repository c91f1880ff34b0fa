// A stand-in for the user turning to another program for a moment, for the
// Wine tests: shows a window of its own, takes the foreground with it, and
// ends. Under Wine a click on a tray icon can get lost once the explorer's
// stand-in for the tray's panel, or the icon's own window, holds the
// foreground (the press then goes to that window, and nothing reaches the
// icon's program); once another program has had the foreground and gone,
// clicks on the icon reach its program again.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"take_foreground", WS_POPUP, 0, 0,
                                  1, 1, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    // A few hundred milliseconds of messages, so that Wine carries the
    // activation out before the window goes.
    const DWORD end = GetTickCount() + 300;
    while (GetTickCount() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(10);
    }
    DestroyWindow(window);
    return 0;
}
