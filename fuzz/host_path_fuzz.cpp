// libFuzzer target for the mapping of Windows paths to host paths and back: a path maps
// into a mapped drive's directory or not at all, and a host path mapped back maps to the
// same host path again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform/filesystem.h"

#include "fuzz_folder.h"
#include "fuzz_reached.h"

namespace {

const std::string& Root() {
    static const std::string root = [] {
        const std::string r = FuzzFolder();
        // A few names to find without regard to case, and one with a forbidden character.
        ::mkdir((r + "/Dir").c_str(), 0700);
        ::mkdir((r + "/Dir/Sub").c_str(), 0700);
        if (std::FILE* f = std::fopen((r + "/Dir/a:b.txt").c_str(), "w")) std::fclose(f);
        zarvik::platform::SetDriveMap("C=" + r + ";D=" + r + "/Dir");
        return r;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik::platform;
    const std::string& root = Root();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto host = ToHostPath(text)) {
        FuzzReached();
        if (host->compare(0, root.size(), root) != 0 || (host->size() > root.size() && (*host)[root.size()] != '/')) {
            std::fprintf(stderr, "host_path_fuzz: \"%s\" left the drives: %s\n", std::string(text).c_str(), host->c_str());
            std::abort();
        }
        if (const auto back = FromHostPath(*host)) {
            const auto again = ToHostPath(*back);
            if (!again || *again != *host) {
                std::fprintf(stderr, "host_path_fuzz: %s -> %s -> %s\n", host->c_str(), back->c_str(),
                             again ? again->c_str() : "(none)");
                std::abort();
            }
        }
    }
    (void)FromHostPath(text);
    return 0;
}
