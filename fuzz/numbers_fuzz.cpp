// libFuzzer target for the number texts the program reads and shows: any text as a number,
// a key number, a number line and a formatted number must return, within range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared/language.h"
#include "shared/settings_file.h"
#include "shared/strings.h"
#include "fuzz_reached.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double v = NumberValue(text);
    if (v != 0) FuzzReached();
    (void)KeyNumber(text);
    (void)NumberText(v);
    (void)FormatSizeUnit(v);
    (void)FormatNumberText(text);
    (void)ToHex(v);
    if (const auto n = ReadInt16Line(text); n && std::fabs(static_cast<double>(*n) - std::nearbyint(v)) > 0) std::abort();
    (void)ReadInt32Line(text);
    return 0;
}
