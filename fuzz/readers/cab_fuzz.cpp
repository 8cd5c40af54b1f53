// libFuzzer target for the reader of cabinets.
#include "archives/readers/cab.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzArchiveReader(data, size,
                             [](zarvik::ByteSource& f, const zarvik::MemberSink& s) { (void)zarvik::ListCab(f, s); });
}
