#pragma once
// Numbers in requester files and requester values are read with the leading-number
// conversion (NumberValue) and must then fit the field they go into.
#include <cstdint>
#include <optional>

namespace zarvik::requesters {

// Rounded to the nearest whole number, halves to the even neighbour; nullopt when the
// result does not fit the field.
std::optional<int16_t> RoundToInt16(double value);
std::optional<int32_t> RoundToInt32(double value);

}  // namespace zarvik::requesters
