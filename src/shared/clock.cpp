/*
 * Turns the system clocks into plain numbers: the wall-clock pair breaks the current time into
 * local calendar fields, while the steady pair reads a monotonic clock that setting the system
 * time doesn't move.
 */
#include "shared/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "shared/fileinfo.h"

namespace zarvik {

double Clock::TimeOfDay() const {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now.tv_sec);
#else
    localtime_r(&now.tv_sec, &local);
#endif
    // Local 10:30:15 and a half gives 36000 + 1800 + 15 + 0.5 = 37815.5.
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
}

double Clock::LocalNow() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // A leap second from the zone data counts as the last second of its minute.
    const DateParts parts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
    // If MakeDate gives no value the result is 0, which as a date is 30 December 1899.
    return MakeDate(parts).value_or(0);
}

double Clock::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Clock::CoarseSeconds() const {
#ifdef CLOCK_MONOTONIC_COARSE
    // The clock Seconds() reads, as of the last tick.
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
#endif
    // Also reached when the coarse clock can't be read; the call is virtual, so a subclass's
    // Seconds() answers here.
    return Seconds();
}

void Clock::Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace zarvik
