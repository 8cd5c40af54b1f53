// libFuzzer target for the names of a 7z's members as the library reads them for 7-Zip's
// listing: the input is the archive file. The read runs in a bounded process of its own;
// run with libFuzzer's memory limit at 256 MiB (fuzz/sevenzip.options), this process must
// stay below it whatever the header asks for.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"
#include "archives/readers/sevenzip.h"
#include "platform/filesystem.h"

#include "../fuzz_folder.h"
#include "../fuzz_reached.h"

// Under the address sanitizer a refused allocation in the bounded child returns null, as
// malloc does, instead of ending that child with a report of its own.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    static const std::string dir = [] {
        const std::string made = FuzzFolder();
        platform::SetDriveMap("T=" + made);
        return made;
    }();
    std::FILE* f = std::fopen((dir + "/a.7z").c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (const std::string& name : k7zFormat.Lister->StoredNames("T:\\a.7z")) {
        // Each name is one member's: the read's own separator never reaches it.
        if (name.find('\0') != std::string::npos) std::abort();
        FuzzReached();
    }
    return 0;
}
