// libFuzzer target for path placeholders ("*ENV_name:\", "*REG_key|value:\", "ZARVIK:\",
// drive-table names, "path>name") and registry placeholders (the input after its first byte,
// which picks the form: "r" a number, else the text): any text must resolve to some text
// without crash or endless recursion.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/app.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/paths.h"

#include "fuzz_folder.h"
#include "fuzz_reached.h"

namespace {

zarvik::App& FuzzApp() {
    static zarvik::App* app = [] {
        const std::string root = FuzzFolder();
        const std::string registry = root + "/registry.txt";
        if (std::FILE* f = std::fopen(registry.c_str(), "w")) {
            std::fputs("[HKEY_CURRENT_USER\\Software\\Fuzz]\n\"Path\"=\"C:\\\\\"\n"
                       "@=\"*REG_HKEY_CURRENT_USER\\\\Software\\\\Fuzz:\\\\\"\n",
                       f);
            std::fclose(f);
        }
        zarvik::platform::SetRegistryFile(registry);
        zarvik::platform::SetDriveMap("C=" + root);
        ::setenv("ZARVIK_FUZZ", "*ENV_ZARVIK_FUZZ:\\loop", 1);
        ::setenv("ZARVIK_FUZZ_HOME", root.c_str(), 1);  // a host path of drive C:
        auto* a = new zarvik::App;
        a->Opt.DriveList[0] = {"C:\\", "[System]"};
        a->Opt.DriveList[1] = {"C:\\", "BACKUP"};
        a->Opt.DriveList[2] = {"C:\\>named", ""};
        a->Opt.DriveListCount = 3;
        return a;
    }();
    return *app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    const std::string text(reinterpret_cast<const char*>(data), size);
    App& app = FuzzApp();
    if (ResolvePath(app, text) != text) FuzzReached();
    if (size == 0) return 0;
    std::string key = text.substr(1);
    if (RegistryPlaceholder(data[0] == 'r' ? "r" : "t", key).rfind("<not available>", 0) != 0) FuzzReached();
    return 0;
}
