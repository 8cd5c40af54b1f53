/*
 * Looks for the signature of a type 1 volume descriptor near the start of an image; the file form
 * reads that stretch into memory and leaves the search to the in-memory form.
 */
#include "configedit/iso_offset.h"

#include <string>

#include "platform/filesystem.h"

namespace zarvik {

namespace {

// The literal is split because "C" is a hex digit and would otherwise be read as part of the \x
// escape.
constexpr std::string_view kSignature{"\x01" "CD001", 6};

}  // namespace

std::optional<int64_t> FindPrimaryDescriptor(std::string_view bytes) {
    const size_t at = bytes.substr(0, static_cast<size_t>(kIsoScanBytes)).find(kSignature);
    if (at == std::string_view::npos) return std::nullopt;
    return static_cast<int64_t>(at);
}

std::optional<int64_t> FindPrimaryDescriptorInFile(std::string_view path) {
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) return std::nullopt;
    std::string bytes(static_cast<size_t>(kIsoScanBytes), '\0');
    size_t have = 0;
    // A read may return fewer bytes than asked, so reading goes on until the buffer is full or the
    // file ends.
    while (have < bytes.size()) {
        const int64_t n = file.Read(bytes.data() + have, bytes.size() - have);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    // Cuts off the zero bytes that a shorter file left unfilled.
    bytes.resize(have);
    return FindPrimaryDescriptor(bytes);
}

}  // namespace zarvik
