#include "shared/ports/port.h"

#include "app/app.h"
#include "platform/filesystem.h"
#include "shared/debuglog.h"

namespace zarvik {

void ShowNotAvailable(App& app, std::string_view what) {
    const std::string text = std::string(what) + " is not available in this version";
    app.Main->SetStatusText(text);
    if (IsSet(app.Opt.TestMode)) DebugLog(app, text, 0);
}

void Port::NotAvailable(App& app, std::string_view what) const { ShowNotAvailable(app, what); }

int16_t FileOperationsPort::CheckOverwrite(std::string_view path) {
    if (!platform::PathExists(path)) return 0;
    NotAvailable(app_, "Overwriting an existing file");
    return 4;
}

}  // namespace zarvik
