/*
 * Turns attribute bits into letters and back, and converts between file times, calendar fields and
 * OleDate day numbers. Typed text, UTC times and local times are all brought to DateParts and pass
 * through MakeDate, which holds the range checks; SplitDate is its inverse and the first step of
 * DateToFileTime. The inner steps report failure as nullopt, the file time functions as 0.
 */
#include "shared/fileinfo.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace zarvik {

// ---- Attributes ----------------------------------------------------------------------

std::string AttributeString(uint32_t attributes) {
    std::string s;
    s += (attributes & platform::kAttrReadOnly) ? 'R' : '-';
    s += (attributes & platform::kAttrHidden) ? 'H' : '-';
    s += (attributes & platform::kAttrSystem) ? 'S' : '-';
    s += (attributes & platform::kAttrArchive) ? 'A' : '-';
    if (attributes & platform::kAttrCompressed) s += 'C';
    return s;
}

int16_t AttributeFlags(std::string_view letters, const AttribModeSet& attribModes) {
    int value = 0;
    if (letters.find('R') != std::string_view::npos) value += platform::kAttrReadOnly;
    if (letters.find('H') != std::string_view::npos) value += platform::kAttrHidden;
    if (letters.find('S') != std::string_view::npos) value += platform::kAttrSystem;
    if (letters.find('A') != std::string_view::npos) value += platform::kAttrArchive;
    if (letters.find('D') != std::string_view::npos) value += platform::kAttrDirectory;
    static constexpr int kBits[4] = {platform::kAttrReadOnly, platform::kAttrHidden,
                                     platform::kAttrSystem, platform::kAttrArchive};
    for (int i = 0; i < 4; ++i) {
        // The choices come after the letters and so override them, in the order of kBits; any
        // other choice changes nothing. "RA" gives 33, and clearing read-only makes 33 & 254 = 32.
        if (attribModes[i] == kAttribSet) value |= kBits[i];
        if (attribModes[i] == kAttribClear) value &= 255 - kBits[i];
    }
    return static_cast<int16_t>(value);
}

// ---- Dates ---------------------------------------------------------------------------

namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days kDateZero = chrono::sys_days(chrono::year(1899) / chrono::December / 30);
constexpr int64_t kSecondsPerDay = 86400;
// Seconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kEpochDifference = 11644473600;
constexpr uint64_t kTicksPerSecond = 10000000;

std::optional<OleDate> DateOfSeconds(int64_t unixSeconds) {
    int64_t days = unixSeconds / kSecondsPerDay;
    int64_t rest = unixSeconds % kSecondsPerDay;
    // Division rounds towards zero, so a time before 1970 borrows a day: -1 gives day 0 and rest
    // -1, then day -1 and rest 86399, which is 23:59:59 on 31 December 1969.
    if (rest < 0) rest += kSecondsPerDay, --days;
    // Keeps the day number within what the calendar types can hold; the exact limit on years is
    // MakeDate's.
    if (days < -800000 || days > 3000000) return std::nullopt;
    chrono::year_month_day ymd{chrono::sys_days(chrono::days(days))};
    DateParts p;
    p.Year = static_cast<int>(ymd.year());
    p.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.Hour = static_cast<int>(rest / 3600);
    p.Minute = static_cast<int>(rest / 60 % 60);
    p.Second = static_cast<int>(rest % 60);
    return MakeDate(p);
}

}  // namespace

std::optional<OleDate> MakeDate(const DateParts& p) {
    if (p.Year < 100 || p.Year > 9999) return std::nullopt;
    if (p.Hour < 0 || p.Hour > 23 || p.Minute < 0 || p.Minute > 59 || p.Second < 0 || p.Second > 59)
        return std::nullopt;
    chrono::year_month_day ymd{chrono::year(p.Year), chrono::month(static_cast<unsigned>(p.Month)),
                               chrono::day(static_cast<unsigned>(p.Day))};
    // ok() also turns away days the month does not have, such as 30 February.
    if (p.Month < 1 || p.Day < 1 || !ymd.ok()) return std::nullopt;
    double dayNumber = static_cast<double>((chrono::sys_days(ymd) - kDateZero).count());
    double time = (p.Hour * 3600 + p.Minute * 60 + p.Second) / static_cast<double>(kSecondsPerDay);
    // Before day zero the time is subtracted: noon on 28 December 1899 is -2 - 0.5 = -2.5, while
    // adding would give -1.5, noon on the 29th.
    return dayNumber >= 0 ? dayNumber + time : dayNumber - time;
}

std::optional<DateParts> SplitDate(OleDate date) {
    // Checked first, because converting NaN or a huge value to an integer is undefined.
    if (!std::isfinite(date) || std::fabs(date) > 3000000) return std::nullopt;
    double whole = std::trunc(date);
    auto dayNumber = static_cast<int64_t>(whole);
    auto seconds = static_cast<int64_t>(std::llround(std::fabs(date - whole) * kSecondsPerDay));
    // Rounding can reach a full day: 1.999999 leaves 86399.9 seconds, rounded to 86400, and
    // becomes midnight of day 2. Time runs forward before day zero too, so the day goes up there
    // as well.
    if (seconds >= kSecondsPerDay) seconds -= kSecondsPerDay, ++dayNumber;
    chrono::year_month_day ymd{kDateZero + chrono::days(dayNumber)};
    DateParts p;
    p.Year = static_cast<int>(ymd.year());
    if (p.Year < 100 || p.Year > 9999) return std::nullopt;
    p.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.Hour = static_cast<int>(seconds / 3600);
    p.Minute = static_cast<int>(seconds / 60 % 60);
    p.Second = static_cast<int>(seconds % 60);
    return p;
}

std::optional<OleDate> ParseDateText(std::string_view text) {
    // The lambdas below share this position and move it forward; a failed one may leave it past
    // the mismatch, which does no harm as the parse ends there.
    size_t at = 0;
    const auto blanks = [&] {
        const size_t from = at;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        return at - from;
    };
    // A number of `least` to `most` digits.
    const auto number = [&](size_t least, size_t most, int& value) {
        const size_t from = at;
        value = 0;
        while (at < text.size() && at - from < most && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + (text[at++] - '0');
        }
        return at - from >= least;
    };
    const auto separator = [&](char c) { return at < text.size() && text[at++] == c; };
    DateParts p;
    blanks();
    if (!number(4, 4, p.Year) || !separator('-') || !number(1, 2, p.Month) || !separator('-') ||
        !number(1, 2, p.Day)) {
        return std::nullopt;
    }
    // Blanks may end the text or lead to a time. "2024-5-1 9:05" is taken with 0 seconds,
    // "2024-5-1 9:5" is not, since minutes need two digits.
    if (blanks() > 0 && at < text.size()) {
        if (!number(1, 2, p.Hour) || !separator(':') || !number(2, 2, p.Minute)) return std::nullopt;
        if (at < text.size() && text[at] == ':' && (++at, !number(2, 2, p.Second))) return std::nullopt;
        blanks();
    }
    if (at != text.size()) return std::nullopt;
    return MakeDate(p);
}

OleDate FileTimeToDate(platform::FileTime fileTime) {
    // The quotient fits a signed integer, so times before 1970 come out negative. File time 0 is 1
    // January 1601, the date -109205, and not the 0 of a failure.
    auto seconds = static_cast<int64_t>(fileTime / kTicksPerSecond) - kEpochDifference;
    return DateOfSeconds(seconds).value_or(0);
}

OleDate FileTimeToLocalDate(platform::FileTime fileTime) {
    std::time_t t = static_cast<std::time_t>(static_cast<int64_t>(fileTime / kTicksPerSecond) -
                                             kEpochDifference);
    // The reentrant form: std::localtime looks at the zone file again on every call, one
    // extra system call per entry of a directory listing.
    std::tm localTm{};
#ifdef _WIN32
    const std::tm* local = localtime_s(&localTm, &t) == 0 ? &localTm : nullptr;
#else
    const std::tm* local = localtime_r(&t, &localTm);
#endif
    if (!local) return 0;
    DateParts p{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
                local->tm_hour,        local->tm_min,     local->tm_sec};
    // A leap second from the zone data counts as the last second of its minute.
    if (p.Second > 59) p.Second = 59;
    return MakeDate(p).value_or(0);
}

platform::FileTime DateToFileTime(OleDate localDate) {
    auto p = SplitDate(localDate);
    if (!p) return 0;
    std::tm tm{};
    tm.tm_year = p->Year - 1900;
    tm.tm_mon = p->Month - 1;
    tm.tm_mday = p->Day;
    tm.tm_hour = p->Hour;
    tm.tm_min = p->Minute;
    tm.tm_sec = p->Second;
    // Lets mktime decide whether daylight saving time applies at that local time.
    tm.tm_isdst = -1;
    tm.tm_wday = -1;  // stays -1 only when the conversion fails (-1 is also a valid time)
    std::time_t t = std::mktime(&tm);
    if (tm.tm_wday == -1) return 0;
    int64_t since1601 = static_cast<int64_t>(t) + kEpochDifference;
    // A negative count would wrap to a huge unsigned file time.
    if (since1601 < 0) return 0;
    return static_cast<platform::FileTime>(since1601) * kTicksPerSecond;
}

}  // namespace zarvik
