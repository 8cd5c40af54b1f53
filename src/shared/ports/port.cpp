/*
 * Fallback answers for existing targets: a free path lets the caller proceed, while an existing
 * file stays untouched, is reported in the status line and refused.
 */
#include "shared/ports/port.h"

#include "app/app.h"
#include "platform/filesystem.h"
#include "shared/debuglog.h"

namespace zarvik {

void Port::NotConnected(App& app, std::string_view what) const {
    const std::string text = std::string(what) + ": " + provider_ + " is not connected";
    app.Main->SetStatusText(text);
    if (IsSet(app.Opt.TestMode)) DebugLog(app, text, 0);
}

int16_t FileOperationsPort::CheckOverwrite(std::string_view path) {
    if (!platform::PathExists(path)) return 0;
    NotConnected(app_, "Overwriting an existing file");
    // Any nonzero answer stops the caller; 0 would let it overwrite.
    return 4;
}

int16_t FileOperationsPort::KillFile(std::string& path) {
    if (!platform::PathExists(path)) return 999;
    NotConnected(app_, "Deleting an existing file");
    // Here 0 means the file is still there, not success.
    return 0;
}

}  // namespace zarvik
