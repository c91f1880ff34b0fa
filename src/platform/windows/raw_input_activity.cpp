#include "platform/windows/raw_input_activity.h"

#include "platform/windows/system_messages.h"
#include "reading/steady_clock.h"

#include <QTimer>

#include <utility>

namespace vekta {
namespace {

constexpr USHORT kGenericDesktop = 0x01;
constexpr USHORT kMouse = 0x02;
constexpr USHORT kKeyboard = 0x06;
constexpr int kPollMs = 500;

} // namespace

RawInputActivity::RawInputActivity(SystemMessages& messages, const SteadyClock& clock)
    : messages_(messages), clock_(clock) {
    messages_.onRawInput([this](HRAWINPUT handle) { take(handle); });
}

RawInputActivity::~RawInputActivity() {
    *alive_ = false;
    if (registered_) {
        RAWINPUTDEVICE devices[2]{};
        devices[0] = {kGenericDesktop, kMouse, RIDEV_REMOVE, nullptr};
        devices[1] = {kGenericDesktop, kKeyboard, RIDEV_REMOVE, nullptr};
        RegisterRawInputDevices(devices, 2, sizeof devices[0]);
    }
}

bool RawInputActivity::watch(Listener listener) {
    listener_ = std::move(listener);
    if (registered_ || poll_)
        return true;
    if (HWND target = messages_.window()) {
        // Only the reports: legacy mouse and key messages go on as before.
        RAWINPUTDEVICE devices[2]{};
        devices[0] = {kGenericDesktop, kMouse, RIDEV_INPUTSINK, target};
        devices[1] = {kGenericDesktop, kKeyboard, RIDEV_INPUTSINK, target};
        registered_ = RegisterRawInputDevices(devices, 2, sizeof devices[0]) != 0;
    }
    if (registered_)
        return true;
    LASTINPUTINFO last{};
    last.cbSize = sizeof last;
    if (!GetLastInputInfo(&last))
        return false;
    lastInputTick_ = last.dwTime;
    poll_ = std::make_unique<QTimer>();
    poll_->setInterval(kPollMs);
    QObject::connect(poll_.get(), &QTimer::timeout, [this] { pollLastInput(); });
    poll_->start();
    return true;
}

RawInputActivity::Meaning RawInputActivity::meaningOf(const RAWINPUT& input) {
    switch (input.header.dwType) {
    case RIM_TYPEKEYBOARD:
        // Presses only, like the other systems' key reports; a held key
        // repeats its press.
        return (input.data.keyboard.Flags & RI_KEY_BREAK) ? Meaning::Nothing : Meaning::Input;
    case RIM_TYPEMOUSE: {
        const RAWMOUSE& mouse = input.data.mouse;
        if (mouse.usButtonFlags != 0)
            return Meaning::Input; // buttons and wheels
        // Absolute devices (a tablet, a remote desktop's mouse) report
        // where they are; relative ones how far they moved.
        if ((mouse.usFlags & MOUSE_MOVE_ABSOLUTE) || mouse.lLastX != 0 || mouse.lLastY != 0)
            return Meaning::PointerMotion;
        return Meaning::Nothing;
    }
    default:
        return Meaning::Input;
    }
}

void RawInputActivity::take(HRAWINPUT handle) {
    RAWINPUT input{};
    UINT size = sizeof input;
    // Mouse and keyboard reports fit; anything larger is no mouse or key.
    if (GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) == UINT(-1))
        return;
    switch (meaningOf(input)) {
    case Meaning::Nothing:
        return;
    case Meaning::PointerMotion:
        motion_ = true;
        break;
    case Meaning::Input:
        input_ = true;
        break;
    }
    // One report for all messages waiting in the queue now.
    if (reportPending_)
        return;
    reportPending_ = true;
    QTimer::singleShot(0, [this, alive = alive_] {
        if (*alive)
            report();
    });
}

void RawInputActivity::report() {
    reportPending_ = false;
    const bool motion = std::exchange(motion_, false);
    const bool input = std::exchange(input_, false);
    if (!listener_)
        return;
    const std::int64_t now = clock_.steadyMs();
    if (input)
        listener_({Activity::Kind::Input, now});
    if (motion)
        listener_({Activity::Kind::PointerMotion, now});
}

void RawInputActivity::pollLastInput() {
    LASTINPUTINFO last{};
    last.cbSize = sizeof last;
    if (!GetLastInputInfo(&last) || last.dwTime == lastInputTick_)
        return;
    lastInputTick_ = last.dwTime;
    // Both counts are milliseconds since start-up in 32 bits: the
    // difference is right across their wrap.
    const DWORD ago = GetTickCount() - last.dwTime;
    if (listener_)
        listener_({Activity::Kind::Input, clock_.steadyMs() - std::int64_t(ago)});
}

} // namespace vekta
