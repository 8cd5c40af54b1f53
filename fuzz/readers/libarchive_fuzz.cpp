// libFuzzer target for listing archives member by member through the archive library: the
// first byte picks ZIP, RAR or LHA, the rest is the archive file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archives/archives_state.h"
#include "platform/filesystem.h"
#include "shared/companion/archive_listing.h"

#include "../fuzz_folder.h"
#include "../fuzz_reached.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    if (size == 0) return 0;
    static const std::string dir = [] {
        const std::string made = FuzzFolder();
        platform::SetDriveMap("T=" + made);
        return made;
    }();
    std::FILE* f = std::fopen((dir + "/a").c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    static constexpr int16_t kCodes[] = {companion::kArchiveZip, companion::kArchiveRar, companion::kArchiveLha};
    const int16_t code = kCodes[data[0] % 3];
    companion::ArchiveLister library;
    if (library.openArchive("T:\\a", code) < 0) return 0;
    ArchiveEntry entry;
    std::string name;
    // A member per header read: no archive of this size holds more.
    for (size_t n = 0; n <= size; ++n) {
        const int16_t r = code == companion::kArchiveZip   ? library.readNextZipEntry(entry, name)
                          : code == companion::kArchiveRar ? library.readNextRarEntry(entry, name)
                                                           : library.readNextLhaEntry(entry, name);
        if (r < 0) break;
        FuzzReached();
        if (r > 2) std::abort();  // 2: a member that names no file of its own, passed over
    }
    library.closeArchive();
    return 0;
}
