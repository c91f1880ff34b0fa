// Reports two things of the X server that no command-line tool shows:
//
//   x11-probe cursor   the pointer's current picture: "opaque N", the number
//                      of its pixels that are not fully transparent (0 for a
//                      blank cursor)
//   x11-probe saver    the screen saver's state: "on", "off", "cycle" or
//                      "disabled"
//
// Exit status 0 on success, 1 when the display or the extension is missing,
// 2 on a usage error.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstring>

namespace {

int cursorReport(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase))
        return 1;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return 1;
    long opaque = 0;
    const long pixels = long(image->width) * image->height;
    // Each pixel is ARGB in an unsigned long, alpha in bits 24 to 31.
    for (long i = 0; i < pixels; ++i)
        if ((image->pixels[i] >> 24) & 0xFF)
            ++opaque;
    std::printf("opaque %ld\n", opaque);
    XFree(image);
    return 0;
}

int saverReport(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return 1;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return 1;
    int status = 1;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) {
        const char* state = info->state == ScreenSaverOn      ? "on"
                            : info->state == ScreenSaverOff   ? "off"
                            : info->state == ScreenSaverCycle ? "cycle"
                                                              : "disabled";
        std::printf("%s\n", state);
        status = 0;
    }
    XFree(info);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const bool cursor = argc == 2 && std::strcmp(argv[1], "cursor") == 0;
    const bool saver = argc == 2 && std::strcmp(argv[1], "saver") == 0;
    if (!cursor && !saver) {
        std::fprintf(stderr, "usage: %s cursor|saver\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const int status = cursor ? cursorReport(display) : saverReport(display);
    XCloseDisplay(display);
    return status;
}
