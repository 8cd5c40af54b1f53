// libFuzzer target for the version reader of executable images: any bytes as an image, and
// any bytes as a version block of either family, must neither crash nor read out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "shared/fileinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    const std::span<const uint8_t> bytes(data, size);
    FileVersionResult result;
    if (auto block = ReadVersionResource(bytes)) {
        FindVersionText(*block, true, result);
        FindVersionText(*block, false, result);
    }
    FindVersionText(bytes, true, result);
    FindVersionText(bytes, false, result);
    return 0;
}
