// libFuzzer target for the version reader of executable images: any bytes as an image, and
// any bytes as a version block of either family, must neither crash nor read out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "shared/fileinfo.h"
#include "fuzz_reached.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    const std::span<const uint8_t> bytes(data, size);
    FileVersionResult result;
    const auto find = [&result](std::span<const uint8_t> block, bool isNt) {
        FindVersionText(block, isNt, result);
        if (result.Found != 0) FuzzReached();
    };
    if (auto block = ReadVersionResource(bytes)) {
        find(*block, true);
        find(*block, false);
    }
    find(bytes, true);
    find(bytes, false);
    return 0;
}
