// libFuzzer target for the icon reader: any bytes as a program, library or icon file, and any
// bytes as one image of an icon, must neither crash nor read out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "shared/icon_reader.h"
#include "shared/pe_resources.h"
#include "fuzz_reached.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    const std::span<const uint8_t> bytes(data, size);
    const ByteReader read = SpanByteReader(bytes);
    if (auto icons = IconSource::Open(read))
        for (int k = 0; k < icons->Count() && k < 8; ++k)
            if (icons->Icon(k)) FuzzReached();
    if (auto picture = DecodeIconImage(bytes)) {
        FuzzReached();
        ScalePicture(*picture, 32, 32);
    }
    return 0;
}
