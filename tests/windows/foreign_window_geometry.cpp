// A helper of the Wine tests: shows and mends where Wine believes the X
// windows around a docked tray icon are.
//
// Wine's explorer docks a tray icon into the X tray (trayer) by handing its
// X window to the tray's socket; for the socket, the tray's panel and the
// window manager's frame around it Wine keeps windows of its own ("foreign"
// windows, class __wine_x11_foreign_window) with the X window's place and
// size, and finds the window under a click among them. Wine 8 follows a
// foreign window's size through the X server's ConfigureNotify, but drops it
// when the window manager's own (synthetic) ConfigureNotify for the same
// window comes in the same batch of events: trayer's panel, which grows from
// 2 pixels to hold the new icon just after the icon docked, then stays 2
// pixels wide in Wine's eyes. The icon lies outside it, every click on the
// icon goes to the panel's foreign window, and the icon's program hears of
// none. On Windows there is no such second picture of the tray.
//
//   foreign_window_geometry.exe
//       One line per foreign window: its X window (hex), then its place and
//       size on the screen as Wine has them: X Y WIDTH HEIGHT.
//   foreign_window_geometry.exe XWINDOW X Y WIDTH HEIGHT
//       Moves and sizes the foreign window of that X window (hex, as
//       xwininfo prints it) to that place on the screen and that size.
//       Status 1 when Wine has no window for it.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const wchar_t foreignClass[] = L"__wine_x11_foreign_window";
// The property under which Wine keeps a foreign window's X window.
const char xWindowProperty[] = "__wine_x11_foreign_window";

struct Foreign {
    HWND window;
    unsigned long xWindow;
};

void addIfForeign(HWND window, std::vector<Foreign>& found) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (lstrcmpW(className, foreignClass) != 0)
        return;
    const auto xWindow = reinterpret_cast<ULONG_PTR>(GetPropA(window, xWindowProperty));
    if (xWindow)
        found.push_back({window, static_cast<unsigned long>(xWindow)});
}

BOOL CALLBACK collectChild(HWND window, LPARAM list) {
    addIfForeign(window, *reinterpret_cast<std::vector<Foreign>*>(list));
    return TRUE;
}

// The top-level foreign windows and all windows below them.
std::vector<Foreign> foreignWindows() {
    std::vector<Foreign> found;
    for (HWND top = FindWindowExW(nullptr, nullptr, foreignClass, nullptr); top;
         top = FindWindowExW(nullptr, top, foreignClass, nullptr)) {
        addIfForeign(top, found);
        EnumChildWindows(top, collectChild, reinterpret_cast<LPARAM>(&found));
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<Foreign> windows = foreignWindows();
    if (argc == 1) {
        for (const Foreign& f : windows) {
            RECT r;
            GetWindowRect(f.window, &r);
            std::printf("0x%lx %ld %ld %ld %ld\n", f.xWindow, r.left, r.top, r.right - r.left,
                        r.bottom - r.top);
        }
        return 0;
    }
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s [XWINDOW X Y WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const unsigned long xWindow = std::strtoul(argv[1], nullptr, 16);
    for (const Foreign& f : windows) {
        if (f.xWindow != xWindow)
            continue;
        // SetWindowPos takes a child's place in its parent's client area.
        POINT place = {std::atol(argv[2]), std::atol(argv[3])};
        if (HWND parent = GetAncestor(f.window, GA_PARENT); parent && parent != GetDesktopWindow())
            ScreenToClient(parent, &place);
        return SetWindowPos(f.window, nullptr, place.x, place.y, std::atoi(argv[4]),
                            std::atoi(argv[5]), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS)
                   ? 0
                   : 1;
    }
    return 1;
}
