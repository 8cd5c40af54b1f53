// libFuzzer target for the reader of tar files.
#include "archives/readers/tar.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzArchiveReader(data, size, zarvik::ListTar);
}
