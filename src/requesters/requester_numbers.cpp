/*
 * Rounds first and tests the range afterwards, so 32767.4 still fits 16 bits.
 */
#include "requesters/requester_numbers.h"

#include <cmath>

namespace zarvik::requesters {

std::optional<int16_t> RoundToInt16(double value) {
    const double r = std::nearbyint(value);
    // The negated test also refuses NaN, for which both comparisons are false.
    if (!(r >= -32768.0 && r <= 32767.0)) return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<int32_t> RoundToInt32(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(r);
}

}  // namespace zarvik::requesters
