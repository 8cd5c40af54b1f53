#pragma once
// The small window that stands while a batch runs and lets the user stop waiting for it.
#include "ui/controls.h"

namespace zarvik {

struct App;

class FormForce : public ui::Form {
public:
    FormForce(App& app, ui::WindowSystem& ws);

    ui::CommandButton CommandReactivate{*this, "CommandReactivate"};
    // Looks for the end of the batches without a window that nobody waits for.
    ui::Timer TimerFollow{*this, "TimerFollow"};

    // Set by "Reactivate": the wait ends at its next turn; the batch runs on by itself.
    bool Reactivated = false;

    // Captions from the language table, the mark cleared.
    void Prepare(App& app);
};

}  // namespace zarvik
