// libFuzzer target for the settings reader: any bytes, read as a settings file, must neither
// crash nor run away, and a file read to its end must be saved so that it reads back to its
// end with the same bank. Built and run by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/app.h"
#include "mainwindow/bank_geometry.h"
#include "shared/settings_file.h"
#include "fuzz_reached.h"

namespace {

using namespace zarvik;

SettingsReadContext Context() {
    SettingsReadContext ctx;
    ctx.CurrentDirectory = "C:\\Started";
    ctx.ProgramDirectory = "C:\\Program";
    ctx.TempFromEnvironment = "C:\\Temp";
    ctx.PathReachable = [](std::string_view p) { return p.starts_with("C:\\"); };
    return ctx;
}

// The reader touches only the options and the per-side values: two program states made
// once and brought back to their defaults serve every input.
App& Fresh(int which) {
    static App* apps[2] = {new App, new App};
    static const Options* defaults = new Options;
    App& app = *apps[which];
    app.Opt = *defaults;  // a copy into the vectors as they stand allocates little
    for (auto& side : app.Sides) side = std::remove_reference_t<decltype(side)>{};
    return app;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "settings_fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Most inputs should get past the header, so put it in front unless the input's first
    // byte asks for the raw bytes.
    const std::string text = (size > 0 && data[0] == '!') ? std::string(bytes.substr(1))
                                                          : std::string(kSettingsHeaderV4) + "\r\n" + std::string(bytes);
    App* app = &Fresh(0);
    // What the reading took from the file: the options it set, seen in what a save writes.
    static const std::string defaults = WriteSettings(Fresh(1));
    const SettingsReadResult r = ReadSettings(text, *app, Context());
    (void)PopupMenuLabels(app->Opt);
    if (!r.Complete) {
        if (WriteSettings(*app) != defaults) FuzzReached();
        return 0;
    }
    FuzzReached();
    // As start-up and the save leave it: the bank in whole rows, the window places stored.
    SizeBankToWholeRows(app->Opt);
    StoreWindowSize(app->Opt.MainWindowSizes, 15360, 11520, WindowPlace{0, 0, 5000, 5000});
    StoreWindowSize(app->Opt.DriveWindowSizes, 15360, 11520, WindowPlace{0, 0, 500, 11520});
    App* again = &Fresh(1);
    const SettingsReadResult back = ReadSettings(WriteSettings(*app), *again, Context());
    if (!back.Complete) Fail("the saved file does not read back: " + back.Error);
    if (again->Opt.ButtonCount != app->Opt.ButtonCount || again->Opt.ButtonRows != app->Opt.ButtonRows ||
        again->Opt.ButtonColumns != app->Opt.ButtonColumns)
        Fail("the saved bank reads back otherwise");
    return 0;
}
