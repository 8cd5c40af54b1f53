/*
 * Both directions shift by the 1601-to-1970 offset and work in 100 ns ticks, so a round trip drops
 * any finer part of the nanoseconds.
 */
#pragma once
// Conversions between host times (seconds and nanoseconds since 1970) and FILETIME.
#include <cstdint>
#include <ctime>

#include "platform/filesystem.h"

namespace zarvik::platform {

// FILETIME of 1 January 1970 00:00:00 UTC.
inline constexpr FileTime kUnixEpochFileTime = 116444736000000000ULL;
inline constexpr uint64_t kFileTimeTicksPerSecond = 10000000ULL;

// Times before 1601 cannot be represented and become 0.
inline FileTime UnixToFileTime(int64_t seconds, int64_t nanoseconds = 0) {
    const int64_t epochSeconds = static_cast<int64_t>(kUnixEpochFileTime / kFileTimeTicksPerSecond);
    // Checking before the addition keeps the sum at zero or above, so the unsigned cast cannot
    // wrap.
    if (seconds < -epochSeconds) return 0;
    return static_cast<FileTime>(seconds + epochSeconds) * kFileTimeTicksPerSecond +
           static_cast<FileTime>(nanoseconds / 100);
}

inline timespec FileTimeToTimespec(FileTime ft) {
    timespec ts{};
    const int64_t ticks = static_cast<int64_t>(ft) - static_cast<int64_t>(kUnixEpochFileTime);
    int64_t sec = ticks / static_cast<int64_t>(kFileTimeTicksPerSecond);
    int64_t rest = ticks % static_cast<int64_t>(kFileTimeTicksPerSecond);
    // Division truncates toward zero, so times before 1970 can leave a negative remainder.
    // Borrowing a second keeps tv_nsec non-negative: -1 tick becomes sec -1, rest 9999999, tv_nsec
    // 999999900.
    if (rest < 0) {
        rest += static_cast<int64_t>(kFileTimeTicksPerSecond);
        --sec;
    }
    ts.tv_sec = static_cast<time_t>(sec);
    ts.tv_nsec = static_cast<long>(rest * 100);
    return ts;
}

}  // namespace zarvik::platform
