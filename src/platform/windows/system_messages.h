#pragma once

#include <functional>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vekta {

// A hidden top-level window of the program's own that receives what Windows
// tells every top-level window: the clock or the time zone was set
// (WM_TIMECHANGE), a system setting changed (WM_SETTINGCHANGE with the name
// of the area, "intl" for the regional formats), the session ends
// (WM_QUERYENDSESSION, WM_ENDSESSION), and raw input registered for it
// (WM_INPUT). Qt's own message window cannot be used: it is a message-only
// window, which broadcasts never reach, and Qt's top-level windows come and
// go. The window lives on the thread that makes it; its messages come
// through that thread's event loop.
class SystemMessages {
  public:
    SystemMessages();
    ~SystemMessages();
    SystemMessages(const SystemMessages&) = delete;
    SystemMessages& operator=(const SystemMessages&) = delete;

    // Null when the window could not be made.
    HWND window() const { return window_; }

    // Handlers run on the window's thread, in the order they were added.
    void onTimeChange(std::function<void()> handler);
    // `area` is the changed area's name from WM_SETTINGCHANGE, empty when
    // Windows gives none.
    void onSettingChange(std::function<void(const std::wstring& area)> handler);
    // WM_ENDSESSION with the session really ending: Windows may end the
    // process as soon as the handlers return.
    void onSessionEnd(std::function<void()> handler);
    // WM_INPUT: the handle of the raw input, to read with GetRawInputData.
    void onRawInput(std::function<void(HRAWINPUT)> handler);

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);

    HWND window_ = nullptr;
    std::vector<std::function<void()>> timeChange_;
    std::vector<std::function<void(const std::wstring&)>> settingChange_;
    std::vector<std::function<void()>> sessionEnd_;
    std::vector<std::function<void(HRAWINPUT)>> rawInput_;
};

} // namespace vekta
