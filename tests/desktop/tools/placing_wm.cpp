// A window manager that decides where windows stand, the way tiling
// window managers and Wayland compositors (sway through XWayland) do: it maps
// every new window at one place of its own, ignores a client's requests to
// move its window (sizes are granted) and sends no notice of the ignored
// move. It moves a window only through _NET_WM_MOVERESIZE (the window
// manager's own drag, which it offers in _NET_SUPPORTED): the window then
// follows the pointer until the button is released.
//
//   placing-wm X Y    new windows are mapped with their top-left at X, Y
//
// Runs until it is killed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool otherWm = false;

int onStartError(Display*, XErrorEvent*) {
    otherWm = true;
    return 0;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // windows may go away at any time
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const int placeX = std::atoi(argv[1]);
    const int placeY = std::atoi(argv[2]);
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    const Window root = DefaultRootWindow(d);
    XSetErrorHandler(onStartError);
    XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(d, False);
    if (otherWm) {
        std::fprintf(stderr, "placing-wm: another window manager runs\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);

    const Atom moveResize = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
    const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Window self = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    XChangeProperty(d, self, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&self), 1);
    XChangeProperty(d, self, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("placing-wm"), 10);
    XChangeProperty(d, root, supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&moveResize), 1);
    XChangeProperty(d, root, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&self), 1);
    XSync(d, False);

    Window dragged = 0;
    int pointerX = 0;
    int pointerY = 0;
    int windowX = 0;
    int windowY = 0;
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
        case MapRequest:
            XMoveWindow(d, e.xmaprequest.window, placeX, placeY);
            XMapWindow(d, e.xmaprequest.window);
            break;
        case ConfigureRequest: {
            const XConfigureRequestEvent& r = e.xconfigurerequest;
            XWindowChanges changes{};
            changes.width = r.width;
            changes.height = r.height;
            changes.sibling = r.above;
            changes.stack_mode = r.detail;
            XConfigureWindow(d, r.window,
                             r.value_mask & (CWWidth | CWHeight | CWSibling | CWStackMode),
                             &changes);
            break;
        }
        case ClientMessage:
            if (e.xclient.message_type == moveResize && e.xclient.data.l[2] == 8 && !dragged) {
                XWindowAttributes a;
                if (!XGetWindowAttributes(d, e.xclient.window, &a))
                    break;
                dragged = e.xclient.window;
                pointerX = static_cast<int>(e.xclient.data.l[0]);
                pointerY = static_cast<int>(e.xclient.data.l[1]);
                windowX = a.x;
                windowY = a.y;
                XGrabPointer(d, root, False, PointerMotionMask | ButtonReleaseMask, GrabModeAsync,
                             GrabModeAsync, None, None, CurrentTime);
            }
            break;
        case MotionNotify:
            if (dragged)
                XMoveWindow(d, dragged, windowX + e.xmotion.x_root - pointerX,
                            windowY + e.xmotion.y_root - pointerY);
            break;
        case ButtonRelease:
            if (dragged) {
                XMoveWindow(d, dragged, windowX + e.xbutton.x_root - pointerX,
                            windowY + e.xbutton.y_root - pointerY);
                XUngrabPointer(d, CurrentTime);
                dragged = 0;
            }
            break;
        default:
            break;
        }
        XFlush(d);
    }
}
