#pragma once

#include "reading/steady_clock.h"
#include "watchers/idle_notice_input.h"

#include <QSocketNotifier>

#include <cstdint>
#include <functional>
#include <memory>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace vekta {

// Input as the Wayland compositor sees it, over a Wayland connection of its
// own beside the X one: ext-idle-notify-v1 where the compositor offers it,
// else org_kde_kwin_idle (KDE, and wlroots 0.15 / sway 1.7). The compositor
// says when the seat has had no input for a second and when input resumes:
// nothing runs in between. These count any input, keys too, and give no
// pointer positions.
class WaylandIdleActivity {
  public:
    using Listener = std::function<void(std::int64_t inputAtMs)>;
    static constexpr std::uint32_t kTimeoutMs = 1000;

    explicit WaylandIdleActivity(const SteadyClock& clock);
    ~WaylandIdleActivity();

    // Connects to the compositor named by WAYLAND_DISPLAY and asks for its
    // idle notices; false when there is none or it offers neither protocol.
    bool watch(Listener listener);
    // Which protocol answers: "ext-idle-notify-v1", "org_kde_kwin_idle" or
    // empty.
    const char* protocol() const;
    // Whether input went on within the last second, as far as the notices
    // tell.
    bool inputGoingOn() const {
        return readable_ && readable_->isEnabled() && notices_.inputGoingOn();
    }

    // Called by the protocol listeners.
    void onIdle();
    void onResumed();
    void onGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t version);

  private:
    void dispatch();
    void report(std::int64_t at);

    const SteadyClock& clock_;
    Listener listener_;
    IdleNoticeInput notices_{kTimeoutMs};
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* notifier_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    std::unique_ptr<QSocketNotifier> readable_;
};

} // namespace vekta
