// libFuzzer target for the decoding of text files written elsewhere: whatever the bytes,
// the lines are valid UTF-8 without line breaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/textfile.h"
#include "fuzz_reached.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!IsValidUtf8(Windows1252ToUtf8(bytes))) std::abort();
    if (!IsValidUtf8(DecodeAnsiOrUtf8(bytes))) std::abort();
    for (const std::string& line : DecodeTextLines(bytes)) {
        FuzzReached();
        if (line.find_first_of("\r\n") != std::string::npos || !IsValidUtf8(line)) std::abort();
    }
    return 0;
}
