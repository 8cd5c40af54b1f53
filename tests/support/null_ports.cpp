/*
 * Each answer leaves the disk as it was, and only a path that already exists is worth a message.
 */
#include "support/null_ports.h"

#include "platform/filesystem.h"
#include "shared/debuglog.h"

namespace zarvik::test {

void NotConnected(App& app, const Port& provider, std::string_view what) {
    const std::string text = std::string(what) + ": " + provider.Provider() + " is not connected";
    app.Main->SetStatusText(text);
    if (IsSet(app.Opt.TestMode)) DebugLog(app, text, 0);
}

int16_t NullFileOperations::CheckOverwrite(std::string_view path) {
    if (!platform::PathExists(path)) return 0;
    NotConnected(app_, *this, "Overwriting an existing file");
    return 4;
}

int16_t NullFileOperations::KillFile(std::string& path) {
    // A missing path gives 999 without a message; an existing one is reported, stays on disk and
    // gives 0.
    if (!platform::PathExists(path)) return 999;
    NotConnected(app_, *this, "Deleting an existing file");
    return 0;
}

void NullProgressWindow::Show(std::shared_ptr<FileOperation> operation, OperationEnded /*ended*/) {
    NotConnected(app_, *app_.FileOps, "The progress window");
    // Marked on the shared operation itself, where the starter looks; `ended` is not called.
    operation->NotRun = kTrue;
}

}  // namespace zarvik::test
