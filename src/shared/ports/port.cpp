#include "shared/ports/port.h"

#include "app/app.h"
#include "shared/debuglog.h"

namespace zarvik {

void ShowNotAvailable(App& app, std::string_view what) {
    const std::string text = std::string(what) + " is not available in this version";
    app.Main->SetStatusText(text);
    if (IsSet(app.Opt.TestMode)) DebugLog(app, text, 0);
}

void Port::NotAvailable(App& app, std::string_view what) const { ShowNotAvailable(app, what); }

}  // namespace zarvik
