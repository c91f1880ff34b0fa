#include "platform/windows/windows_local_clock.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vekta {
namespace {

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 116'444'736'000'000'000;

std::string utf8Of(const wchar_t* text, int length) {
    if (length <= 0)
        return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

} // namespace

ClockReading WindowsLocalClock::read() const {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const std::int64_t ticks =
        (std::int64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime) - kEpochDifference;
    std::int64_t seconds = ticks / 10'000'000;
    std::int64_t rest = ticks % 10'000'000;
    if (rest < 0) {
        rest += 10'000'000;
        --seconds;
    }
    // The local time of exactly that whole second: the same reading feeds
    // both fields.
    const std::int64_t wholeTicks = (seconds * 10'000'000) + kEpochDifference;
    FILETIME whole{};
    whole.dwLowDateTime = DWORD(wholeTicks & 0xFFFFFFFF);
    whole.dwHighDateTime = DWORD(std::uint64_t(wholeTicks) >> 32);
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    FileTimeToSystemTime(&whole, &utc);
    // The zone active now (no zone of ours), so a change of the zone while
    // the program runs counts from the next reading on.
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    return {{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond},
            seconds,
            std::int32_t(rest * 100)};
}

std::int64_t WindowsLocalClock::steadyMs() const {
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return std::int64_t(count.QuadPart / frequency.QuadPart * 1000 +
                        count.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart);
}

std::string WindowsLocalClock::longTimeText(const LocalDateTime& t) const {
    SYSTEMTIME time{};
    time.wYear = WORD(t.year);
    time.wMonth = WORD(t.month);
    time.wDay = WORD(t.day);
    time.wHour = WORD(t.hour);
    time.wMinute = WORD(t.minute);
    time.wSecond = WORD(t.second);
    wchar_t buffer[96];
    // No format of our own: Windows uses the user's long-time format.
    const int n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, buffer,
                                  int(std::size(buffer)));
    return utf8Of(buffer, n > 0 ? n - 1 : 0); // without the closing 0
}

} // namespace vekta
