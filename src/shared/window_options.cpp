#include "shared/window_options.h"

#include "app/app.h"

namespace zarvik {

void SetSwitch(App& app, MainSwitch which, bool on) {
    MainSwitches& s = app.Switches;
    bool& value = which == MainSwitch::Filter ? s.Filter : which == MainSwitch::TreeFiles ? s.TreeFiles : s.Modal;
    // A box set from the switch raises its click with the value it was given: unchanged, so
    // nothing is announced twice.
    if (value == on) return;
    value = on;
    AnnounceOption(app, AppliedOption::Switches);
}

void AnnounceOption(App& app, AppliedOption what) { app.OptionsApplied.Raise(what); }

}  // namespace zarvik
