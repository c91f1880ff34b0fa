/*
 * Watches input over a Wayland connection of its own: watch connects, binds the seat and an idle
 * protocol from the registry, asks for a notice after kTimeoutMs without input, and hands the
 * connection's socket to a QSocketNotifier so that Qt's event loop runs dispatch. The static C
 * listeners forward each event through their data pointer to onGlobal, onIdle and onResumed, which
 * pass the steady time through IdleNoticeInput to the listener. Every listener holds this object's
 * pointer, so the object must outlive its connection.
 */
#include "platform/wayland/wayland_idle_activity.h"

#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

#include <cstring>

namespace vekta {
namespace {

// data is the this handed over when each listener was added.
WaylandIdleActivity* self(void* data) {
    return static_cast<WaylandIdleActivity*>(data);
}

void registryGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t version) {
    self(data)->onGlobal(registry, name, interface, version);
}
// Removed globals are ignored; bound objects stay until destruction.
void registryGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{registryGlobal, registryGlobalRemove};

void extIdled(void* data, ext_idle_notification_v1*) {
    self(data)->onIdle();
}
void extResumed(void* data, ext_idle_notification_v1*) {
    self(data)->onResumed();
}
const ext_idle_notification_v1_listener kExtListener{extIdled, extResumed};

void kdeIdle(void* data, org_kde_kwin_idle_timeout*) {
    self(data)->onIdle();
}
void kdeResumed(void* data, org_kde_kwin_idle_timeout*) {
    self(data)->onResumed();
}
const org_kde_kwin_idle_timeout_listener kKdeListener{kdeIdle, kdeResumed};

// Every object is bound at version 1, whatever version the compositor offers.
template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, 1));
}

} // namespace

WaylandIdleActivity::WaylandIdleActivity(const SteadyClock& clock) : clock_(clock) {}

WaylandIdleActivity::~WaylandIdleActivity() {
    // The socket notifier goes first, so that no dispatch runs during teardown; protocol objects
    // go before the display, which is disconnected last.
    readable_.reset();
    if (notification_)
        ext_idle_notification_v1_destroy(notification_);
    if (notifier_)
        ext_idle_notifier_v1_destroy(notifier_);
    if (kdeTimeout_)
        org_kde_kwin_idle_timeout_release(kdeTimeout_);
    if (kdeIdle_)
        org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (registry_)
        wl_registry_destroy(registry_);
    if (display_)
        wl_display_disconnect(display_);
}

void WaylandIdleActivity::onGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                                   std::uint32_t) {
    // Only the first global of each interface is bound; later ones are passed over.
    if (!seat_ && std::strcmp(interface, wl_seat_interface.name) == 0)
        seat_ = bind<wl_seat>(registry, name, wl_seat_interface);
    else if (!notifier_ && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        notifier_ = bind<ext_idle_notifier_v1>(registry, name, ext_idle_notifier_v1_interface);
    else if (!kdeIdle_ && std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        kdeIdle_ = bind<org_kde_kwin_idle>(registry, name, org_kde_kwin_idle_interface);
}

bool WaylandIdleActivity::watch(Listener listener) {
    listener_ = std::move(listener);
    // A repeated call only swaps the listener; after a first call that found no protocol,
    // protocol() is empty and it returns false again.
    if (display_)
        return *protocol() != '\0';
    display_ = wl_display_connect(nullptr);
    if (!display_)
        return false;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // One roundtrip lets the registry announce its globals, so onGlobal has seen them all when it
    // returns.
    wl_display_roundtrip(display_);
    if (!seat_ || (!notifier_ && !kdeIdle_))
        return false;
    // ext-idle-notify-v1 wins when both protocols are offered.
    if (notifier_) {
        notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, kTimeoutMs, seat_);
        ext_idle_notification_v1_add_listener(notification_, &kExtListener, this);
    } else {
        kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, kTimeoutMs);
        org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &kKdeListener, this);
    }
    // The requests are sent now; otherwise they would wait in the buffer.
    wl_display_flush(display_);
    readable_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    // The lambda captures this; readable_ is reset first in the destructor, which ends the
    // connection.
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { dispatch(); });
    return true;
}

const char* WaylandIdleActivity::protocol() const {
    return notification_ ? "ext-idle-notify-v1" : kdeTimeout_ ? "org_kde_kwin_idle" : "";
}

void WaylandIdleActivity::dispatch() {
    // Reads the socket and runs the queued events, which call the listeners above; disabling the
    // notifier then makes inputGoingOn false.
    if (wl_display_dispatch(display_) < 0) {
        // The compositor is gone, and with it the session.
        readable_->setEnabled(false);
    }
}

void WaylandIdleActivity::onIdle() {
    // IdleNoticeInput turns each notice and the current steady time into the input time that is
    // reported.
    report(notices_.idled(clock_.steadyMs()));
}

void WaylandIdleActivity::onResumed() {
    report(notices_.resumed(clock_.steadyMs()));
}

void WaylandIdleActivity::report(std::int64_t at) {
    // Without a listener, notices still update notices_ but nothing is reported.
    if (listener_)
        listener_(at);
}

} // namespace vekta
