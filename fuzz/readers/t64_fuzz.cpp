// libFuzzer target for the tape image reader.
#include "archives/readers/t64.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzArchiveReader(data, size, zarvik::ListT64);
}
