// Reports two things of the X server that no command-line tool shows:
//
//   x11-probe cursor   the pointer's current picture: "opaque N", the number
//                      of its pixels that are not fully transparent (0 for a
//                      blank cursor)
//   x11-probe saver    the screen saver's state: "on", "off", "cycle" or
//                      "disabled"
//   x11-probe frames DIR X Y W H SECONDS
//                      watches the screen rectangle for SECONDS, reading it
//                      about every 2 ms, and writes each picture it shows
//                      (the first and every change) to DIR/<ms>.ppm, named
//                      after the wall-clock milliseconds (CLOCK_REALTIME)
//                      at which the read that first showed it began
//
// Exit status 0 on success, 1 when the display or the extension is missing,
// 2 on a usage error.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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

long long nowMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// The rectangle's pixels as 0xRRGGBB, or nothing when it cannot be read.
std::vector<unsigned long> readPixels(Display* display, int x, int y, int w, int h) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(w), unsigned(h),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<unsigned long> pixels;
    pixels.reserve(std::size_t(w) * h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            pixels.push_back(XGetPixel(image, col, row) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

bool writePpm(const std::string& path, const std::vector<unsigned long>& pixels, int w, int h) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", w, h);
    for (const unsigned long p : pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

int framesReport(Display* display, char** argv) {
    const std::string dir = argv[2];
    const int x = std::atoi(argv[3]);
    const int y = std::atoi(argv[4]);
    const int w = std::atoi(argv[5]);
    const int h = std::atoi(argv[6]);
    const long long end = nowMs(CLOCK_MONOTONIC) + std::atoll(argv[7]) * 1000;
    std::vector<unsigned long> shown;
    while (nowMs(CLOCK_MONOTONIC) < end) {
        const long long at = nowMs(CLOCK_REALTIME);
        std::vector<unsigned long> pixels = readPixels(display, x, y, w, h);
        if (pixels.empty())
            return 1;
        if (pixels != shown) {
            if (!writePpm(dir + "/" + std::to_string(at) + ".ppm", pixels, w, h))
                return 1;
            shown = std::move(pixels);
        }
        const timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool cursor = argc == 2 && std::strcmp(argv[1], "cursor") == 0;
    const bool saver = argc == 2 && std::strcmp(argv[1], "saver") == 0;
    const bool frames = argc == 8 && std::strcmp(argv[1], "frames") == 0;
    if (!cursor && !saver && !frames) {
        std::fprintf(stderr, "usage: %s cursor|saver|frames DIR X Y W H SECONDS\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const int status = cursor  ? cursorReport(display)
                       : saver ? saverReport(display)
                               : framesReport(display, argv);
    XCloseDisplay(display);
    return status;
}
