// libFuzzer target for the program's own reader of a 7z's header: the input is the archive,
// its checksums made to hold. It reads in this process, so every input is held to the
// reader's own bounds (the header's bytes, the members it may name), under libFuzzer's memory
// limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "archives/byte_source.h"
#include "archives/readers/sevenzip_header.h"

#include "../fuzz_reached.h"
#include "sevenzip_checksums.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    MakeSevenZipChecksumsHold(bytes);
    zarvik::MemorySource archive(bytes);
    const auto members = zarvik::ReadSevenZipHeader(archive);
    if (!members) return 0;
    for (const zarvik::SevenZipHeaderMember& m : *members) {
        // A name ends at its terminator: none holds one.
        if (m.Name.find('\0') != std::string::npos) std::abort();
        FuzzReached();
    }
    return 0;
}
