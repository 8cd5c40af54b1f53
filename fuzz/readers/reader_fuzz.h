#pragma once
// The check every archive-reader target makes: any bytes list without reading past the end,
// and every member's recorded position lies within the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archives/readers/reader_support.h"
#include "../fuzz_reached.h"

template <class Reader>
int FuzzArchiveReader(const uint8_t* data, size_t size, Reader reader) {
    using namespace zarvik;
    MemorySource src(std::string_view(reinterpret_cast<const char*>(data), size));
    const MemberSink sink = [size](ListedMember&& m) {
        if ((m.EntryPos < 0 && m.EntryPos != kNoNamePosition) || m.EntryPos > static_cast<int64_t>(size)) std::abort();
        FuzzReached();
        return true;
    };
    reader(src, sink);
    return 0;
}
