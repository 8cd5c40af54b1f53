// libFuzzer target for the registry's text file: the first line names "root\key|value",
// the rest is the store. Any store must be searched without crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/environment.h"
#include "platform/registry_store.h"
#include "fuzz_reached.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik::platform;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t eol = bytes.find('\n');
    const std::string_view query = bytes.substr(0, eol);
    const std::string_view store = eol == std::string_view::npos ? std::string_view{} : bytes.substr(eol + 1);
    const size_t bar = query.find('|');
    const std::string_view path = query.substr(0, bar);
    const std::string_view value = bar == std::string_view::npos ? std::string_view{} : query.substr(bar + 1);
    const size_t slash = path.find('\\');
    const auto root = RegistryRootFromName(path.substr(0, slash));
    const std::string_view key = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (RegistryLookup(store, root.value_or(kHKeyCurrentUser), key, value)) FuzzReached();
    return 0;
}
