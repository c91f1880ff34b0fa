#include "platform/windows/system_messages.h"

namespace vekta {
namespace {

constexpr wchar_t kClassName[] = L"VektaDezezSystemMessages";

HINSTANCE thisModule() {
    return GetModuleHandleW(nullptr);
}

} // namespace

SystemMessages::SystemMessages() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &SystemMessages::windowProc;
    windowClass.hInstance = thisModule();
    windowClass.lpszClassName = kClassName;
    // A second object registers nothing new; the class is the same.
    RegisterClassExW(&windowClass);
    // Top-level (no parent, not HWND_MESSAGE) so that broadcasts reach it,
    // never shown, a tool window so that nothing lists it.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"VEKTA-Dezez", WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, thisModule(), this);
}

SystemMessages::~SystemMessages() {
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void SystemMessages::onTimeChange(std::function<void()> handler) {
    timeChange_.push_back(std::move(handler));
}

void SystemMessages::onSettingChange(std::function<void(const std::wstring&)> handler) {
    settingChange_.push_back(std::move(handler));
}

void SystemMessages::onSessionEnd(std::function<void()> handler) {
    sessionEnd_.push_back(std::move(handler));
}

void SystemMessages::onRawInput(std::function<void(HRAWINPUT)> handler) {
    rawInput_.push_back(std::move(handler));
}

LRESULT CALLBACK SystemMessages::windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<SystemMessages*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->window_ == window)
        return self->handle(message, w, l);
    return DefWindowProcW(window, message, w, l);
}

LRESULT SystemMessages::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_TIMECHANGE:
        for (const auto& handler : timeChange_)
            handler();
        return 0;
    case WM_SETTINGCHANGE: {
        const auto* area = reinterpret_cast<const wchar_t*>(l);
        const std::wstring name = area ? std::wstring(area) : std::wstring();
        for (const auto& handler : settingChange_)
            handler(name);
        return 0;
    }
    case WM_QUERYENDSESSION:
        // Nothing holds the end of the session up.
        return TRUE;
    case WM_ENDSESSION:
        // Only when the session really ends (no program said no): Windows
        // waits for this answer and may end the process right after it.
        if (w) {
            for (const auto& handler : sessionEnd_)
                handler();
        }
        return 0;
    case WM_INPUT: {
        for (const auto& handler : rawInput_)
            handler(reinterpret_cast<HRAWINPUT>(l));
        // DefWindowProc frees what the system kept for this input.
        return DefWindowProcW(window_, message, w, l);
    }
    default:
        return DefWindowProcW(window_, message, w, l);
    }
}

} // namespace vekta
