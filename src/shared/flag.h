#pragma once
// Flags are 16-bit values with -1 for true and 0 for false, as the settings file and the
// handlers expect; these helpers keep the convention readable.
#include <cstdint>

namespace zarvik {

using Flag = int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;
inline bool IsSet(Flag f) { return f != 0; }

}  // namespace zarvik
