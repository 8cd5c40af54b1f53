#pragma once
// Numbers in requester files and requester values are read from the start of the text and
// must fit the field they go into.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvik::requesters {

// The leading-number conversion: blanks, tabs and line feeds are skipped, then a signed
// decimal number with optional fraction and exponent ("E" or "D"), or "&H"/"&O" with hex or
// octal digits; reading stops at the first character that cannot continue it; 0 when none.
double LeadingNumber(std::string_view text);

// Rounded to the nearest whole number, halves to the even neighbour; nullopt when the
// result does not fit the field.
std::optional<int16_t> RoundToInt16(double value);
std::optional<int32_t> RoundToInt32(double value);

}  // namespace zarvik::requesters
