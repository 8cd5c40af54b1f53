// libFuzzer target for the list files of the lister programs, the JAR listing and the arj
// listing: the first byte picks the lister profile, the rest is the list file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archives/readers/jar.h"
#include "archives/readers/lister_programs.h"
#include "shared/companion/archive_listing.h"
#include "../fuzz_reached.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static constexpr int kProfiles[] = {1, 3, 4, 5, 6};
    const int profile = kProfiles[data[0] % 5];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const zarvik::ListedMember& m : zarvik::ParseListerFile(text, profile)) {
        if (m.NameLength < 0 || m.NameLength > 255) std::abort();
        FuzzReached();
    }
    zarvik::ParseJarListing(text);
    zarvik::companion::ParseArjListing(text);
    return 0;
}
