// libFuzzer target for the names of a 7z's members as the library reads them for 7-Zip's
// listing: the input is the archive file, its checksums made to hold. The program has the
// library read them in a bounded child of its own, whose coverage libFuzzer would never see:
// the fuzzing build reads them in this process, under libFuzzer's memory limit
// (fuzz/sevenzip.options), so that coverage guides the inputs into the read, and holds the
// program's own reader of the header to the same names. The replay of the seeds reads them
// as the program does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"
#include "archives/readers/sevenzip.h"
#include "platform/filesystem.h"

#include "../fuzz_folder.h"
#include "../fuzz_reached.h"
#include "sevenzip_checksums.h"

// Under the address sanitizer an allocation larger than the room the fuzzer's own memory leaves
// under its limit (96 of 256 MiB) returns null, as the bounded child's refused allocation
// does, instead of ending the run with a report of its own; and the memory freed waits in a
// quarantine small enough that it never counts past the limit.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=96:quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    static const std::string dir = [] {
        const std::string made = FuzzFolder();
        platform::SetDriveMap("T=" + made);
        return made;
    }();
    std::FILE* f = std::fopen((dir + "/a.7z").c_str(), "wb");
    if (f == nullptr) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    MakeSevenZipChecksumsHold(bytes);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
#ifdef ZARVIK_FUZZING
    const StoredNamesRead read = SevenZipNamesHere("T:\\a.7z");
    // The program's own reader of the header, where it takes the archive, names what the
    // library names.
    const std::optional<StoredNamesRead> own = SevenZipHeaderNames("T:\\a.7z");
    if (own && read.Failure.empty() && own->Names != read.Names) std::abort();
#else
    const StoredNamesRead read = k7zFormat.Lister->StoredNames("T:\\a.7z");
#endif
    // Names come only from a read that finished.
    if (!read.Failure.empty() && !read.Names.empty()) std::abort();
    for (const std::string& name : read.Names) {
        // Each name is one member's: the read's own separator never reaches it.
        if (name.find('\0') != std::string::npos) std::abort();
        FuzzReached();
    }
    return 0;
}
