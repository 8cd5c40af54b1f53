#pragma once
// The selection window: six buttons that change the selection of the active listing in one
// step. Made for each use and unloaded after it, so the pattern line always opens as "*.*".
#include <string>

#include "ui/controls.h"

namespace zarvik {

struct App;

class FormSelect : public ui::Form {
public:
    FormSelect(App& app, ui::WindowSystem& ws);

    ui::CommandButton CommandAll{*this, "CommandAll"};
    ui::CommandButton CommandNone{*this, "CommandNone"};
    ui::CommandButton CommandToggle{*this, "CommandToggle"};
    ui::CommandButton CommandSelect{*this, "CommandSelect"};
    ui::CommandButton CommandMissing{*this, "CommandMissing"};
    ui::CommandButton CommandCancel{*this, "CommandCancel"};

    std::string SelectLine = "*.*";  // the line the pattern requester offers

private:
    void Activated();
    void SelectClick();
    App& app_;
};

// "*!Select" and the preset selection commands: shows the window (which runs a preset
// action at once), then redraws the active window.
void ShowSelectDialog(App& app);

}  // namespace zarvik
