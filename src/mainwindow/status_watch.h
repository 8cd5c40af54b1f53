#pragma once
// The main window's timer `ZarvTimer`: the hover border, the memory, swap and processor
// figures in the caption and the tray tip, the change watch of both sides and the watch
// folder it starts.
#include <array>
#include <string>

#include "platform/change_notify.h"
#include "shared/ports/status_watch.h"

namespace zarvik {

class FormMain;

class StatusWatchProvider final : public StatusWatchPort {
public:
    // Takes over the tick of the form's timer; the tick goes through `app.StatusWatch`, so a
    // provider put in later gets it.
    StatusWatchProvider(App& app, FormMain& form);

    void FindPagingDirectory() override;
    void CloseChangeNotifications() override;

    void Tick() override;
    void WatchBeforeRead(int side, std::string_view path) override;
    // The caption the tick writes, from the current figures.
    std::string StatusCaption() const;
    // The watch-folder run on the active side's directory.
    void RunWatchFolder();

private:
    void HoverBorder();
    void TrayTip(const std::string& caption);
    void ChangeWatch();
    void Arm(int side);

    FormMain& form_;
    std::array<platform::ChangeNotification, 2> WatchHandle;
    // Armed as each side's last read began, for the directory in `ReadWatchPath`; the side's
    // handle takes it over when it is armed for that directory.
    std::array<platform::ChangeNotification, 2> ReadWatch;
    std::array<std::string, 2> ReadWatchPath;
};

// The button and layer that `WatchButton` names ("12" layer 0, "12.5" layer 1).
struct WatchButtonRef {
    int Button = -1;
    int Layer = 0;
};
WatchButtonRef ParseWatchButton(const std::string& text);

// The name an arrival takes before the button runs: without its last (pattern length - 1)
// characters, when it has that many, and three underscores behind.
std::string WatchRenamed(const std::string& arrival, const std::string& pattern);

}  // namespace zarvik
