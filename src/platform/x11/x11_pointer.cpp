#include "platform/x11/x11_pointer.h"

#include "platform/x11/x11_display.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <xcb/xcb.h>
#include <xcb/xcbext.h> // xcb_poll_for_reply

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace vekta {
namespace {

// Pointer barriers came with XFixes 5.
bool hasPointerBarriers(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase))
        return false;
    int major = 0;
    int minor = 0;
    return XFixesQueryVersion(display, &major, &minor) && major >= 5;
}

// Qt works in device-independent pixels; the X server in device pixels.
double devicePixelRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// The place in an answer to QueryPointer, in Qt's pixels; frees the answer.
std::optional<PixelPoint> pointAnswered(xcb_query_pointer_reply_t* reply) {
    if (!reply)
        return std::nullopt;
    const bool sameScreen = reply->same_screen;
    const int x = reply->root_x;
    const int y = reply->root_y;
    std::free(reply);
    if (!sameScreen)
        return std::nullopt;
    const double ratio = devicePixelRatio();
    return PixelPoint{static_cast<std::int32_t>(std::lround(x / ratio)),
                      static_cast<std::int32_t>(std::lround(y / ratio))};
}

} // namespace

// Runs a call once the events posted before it have been delivered, the
// low-priority ones (repaints) too.
class X11Pointer::LowPriorityCall : public QObject {
  public:
    explicit LowPriorityCall(std::function<void()> call) : call_(std::move(call)) {}
    void post() {
        if (posted_)
            return;
        posted_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        posted_ = false;
        call_();
        return true;
    }

  private:
    std::function<void()> call_;
    bool posted_ = false;
};

X11Pointer::X11Pointer() = default;

X11Pointer::~X11Pointer() {
    removeBarriers();
    if (queryConnection_)
        xcb_disconnect(queryConnection_);
    if (blankCursorSet_ && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

bool X11Pointer::haveQueryConnection() const {
    if (!queryConnectionTried_ && applicationX11Display()) {
        queryConnectionTried_ = true;
        openQueryConnection(DisplayString(applicationX11Display()));
    }
    return queryConnection_ != nullptr;
}

std::optional<PixelPoint> X11Pointer::position() const {
    if (!qGuiApp)
        return std::nullopt;
    if (haveQueryConnection()) {
        // Straight through xcb: Xlib's locking and reply queue around the
        // same request cost more than the request itself.
        const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(queryConnection_, queryRoot_);
        if (const auto p =
                pointAnswered(xcb_query_pointer_reply(queryConnection_, cookie, nullptr)))
            return p;
    }
    const QPoint p = QCursor::pos();
    return PixelPoint{p.x(), p.y()};
}

// The answer was asked for a second ago and has long arrived: it is read
// from the socket without waiting, and the next question goes out. Nothing
// listens to this connection, so the answer wakes nobody when it comes; a
// look that waited would sleep until the X server had answered, a second
// wake-up each second.
std::optional<PixelPoint> X11Pointer::positionAskedBefore() {
    if (!qGuiApp)
        return std::nullopt;
    if (!haveQueryConnection())
        return position();
    std::optional<PixelPoint> answer;
    if (askedLook_) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(queryConnection_, *askedLook_, &reply, &error))
            answer = pointAnswered(static_cast<xcb_query_pointer_reply_t*>(reply));
        else
            xcb_discard_reply(queryConnection_, *askedLook_);
        std::free(error);
    }
    askedLook_ = xcb_query_pointer(queryConnection_, queryRoot_).sequence;
    // Sent after the events already posted, among them the repaint of this
    // second's reading, whose drawing Qt sends as it paints: the X server
    // then finds both requests on one wake-up.
    if (!sendLater_)
        sendLater_ = std::make_unique<LowPriorityCall>([this] { xcb_flush(queryConnection_); });
    sendLater_->post();
    return answer;
}

void X11Pointer::openQueryConnection(const char* displayName) const {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    if (roots.rem <= 0) {
        xcb_disconnect(connection);
        return;
    }
    queryRoot_ = roots.data->root;
    queryConnection_ = connection;
}

void X11Pointer::setPosition(PixelPoint p) {
    if (qGuiApp)
        QCursor::setPos(p.x, p.y);
}

std::optional<PixelPoint> X11Pointer::clientToScreen(ControlHandle control,
                                                     PixelPoint client) const {
    const auto* widget = static_cast<const QWidget*>(control);
    if (!widget)
        return std::nullopt;
    const QPoint p = widget->mapToGlobal(QPoint(client.x, client.y));
    return PixelPoint{p.x(), p.y()};
}

void X11Pointer::clipTo(const PixelBounds& bounds) {
    // An empty rectangle holds the pointer on its top-left pixel.
    const int left = bounds.left;
    const int top = bounds.top;
    const int right = std::max(bounds.right, left + 1);
    const int bottom = std::max(bounds.bottom, top + 1);

    // Like a confinement, the barriers start with the pointer inside.
    if (const auto p = position()) {
        const PixelPoint inside{std::clamp(p->x, left, right - 1),
                                std::clamp(p->y, top, bottom - 1)};
        if (!(inside == *p))
            setPosition(inside);
    }

    removeBarriers();
    Display* display = applicationX11Display();
    if (!display || !hasPointerBarriers(display))
        return;
    const double ratio = devicePixelRatio();
    const int l = static_cast<int>(left * ratio);
    const int t = static_cast<int>(top * ratio);
    const int r = static_cast<int>(right * ratio);
    const int b = static_cast<int>(bottom * ratio);
    const Window root = DefaultRootWindow(display);
    // Each edge is an endless line that lets the pointer pass inward only. A
    // negative pair of coordinates along a barrier makes it endless; lines
    // rather than edge-long segments matter because the X server (21.1 here)
    // mirrors the crossing point along the barrier when it tests a segment,
    // so a fast diagonal movement near a corner slips past the segment's end.
    constexpr int kEndless1 = -1;
    constexpr int kEndless2 = -2;
    barriers_.push_back(XFixesCreatePointerBarrier(display, root, l, kEndless1, l, kEndless2,
                                                   BarrierPositiveX, 0, nullptr));
    barriers_.push_back(XFixesCreatePointerBarrier(display, root, r, kEndless1, r, kEndless2,
                                                   BarrierNegativeX, 0, nullptr));
    barriers_.push_back(XFixesCreatePointerBarrier(display, root, kEndless1, t, kEndless2, t,
                                                   BarrierPositiveY, 0, nullptr));
    barriers_.push_back(XFixesCreatePointerBarrier(display, root, kEndless1, b, kEndless2, b,
                                                   BarrierNegativeY, 0, nullptr));
    XFlush(display);
}

void X11Pointer::removeBarriers() {
    if (barriers_.empty())
        return;
    if (Display* display = applicationX11Display()) {
        for (const unsigned long barrier : barriers_)
            XFixesDestroyPointerBarrier(display, barrier);
        XFlush(display);
    }
    barriers_.clear();
}

int X11Pointer::showCursor(bool show) {
    displayCount_ += show ? 1 : -1;
    const bool hide = displayCount_ < 0;
    if (hide && !blankCursorSet_ && qGuiApp) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        blankCursorSet_ = true;
    } else if (!hide && blankCursorSet_) {
        QGuiApplication::restoreOverrideCursor();
        blankCursorSet_ = false;
    }
    return displayCount_;
}

} // namespace vekta
