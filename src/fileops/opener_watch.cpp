#include "fileops/opener_watch.h"

#include <optional>
#include <utility>
#include <vector>

namespace zarvik {

namespace {
// How often an opener is looked at: a failure shows this long after it at most.
constexpr int kOpenerLookMs = 100;
}  // namespace

OpenerWatch::OpenerWatch(ui::WindowSystem& ws) : Form(ws, "OpenerWatch") {
    TimerOpener.SetInterval(kOpenerLookMs);
    TimerOpener.SetEnabled(false);
    TimerOpener.Tick = [this] { LookAtOpeners(); };
    LoadForm();
}

void OpenerWatch::Follow(platform::ChildProcess opener, std::function<void()> failed) {
    followed_.push_back({std::move(opener), std::move(failed)});
    TimerOpener.SetEnabled(true);
}

void OpenerWatch::LookAtOpeners() {
    // The openers that ended leave the list before anything is said: a chooser shown for one
    // lets the timer tick again while it waits for the user.
    std::vector<std::function<void()>> failures;
    for (auto it = followed_.begin(); it != followed_.end();) {
        const std::optional<int> code = it->Opener.ExitCode();
        if (!code) {
            ++it;
            continue;
        }
        if (OpenerFoundNoProgram(*code)) failures.push_back(std::move(it->Failed));
        it = followed_.erase(it);
    }
    if (followed_.empty()) TimerOpener.SetEnabled(false);
    for (const auto& failed : failures)
        if (failed) failed();
}

}  // namespace zarvik
