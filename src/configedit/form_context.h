#pragma once
// The pop-up menu window `FormContext`: the user's pop-up menu beside the mouse, one label per
// entry. It runs nothing: it highlights the entry under the mouse and leaves the tag of the
// entry chosen with the left button in its `Tag` ("" when the user cancels); the directory
// windows run the entry.
#include <vector>

#include "shared/window_place.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

class FormContext : public ui::Form {
public:
    FormContext(App& app, ui::WindowSystem& ws);

    ui::LineControl Line1{*this, "Line1"};
    ui::ControlArray<ui::Label> LabelContext{*this, "LabelContext"};
    ui::CommandButton Command1{*this, "Command1"};

    // `BuildPopupMenu`: one label per entry, label 0 always.
    void SetLabels(const std::vector<PopupLabel>& labels);

private:
    void Highlight(int k);
    void LeaveLabels(double x);
    void Choose(int k, int button);
    void Cancel();
    void Resized();

    App& app_;
};

}  // namespace zarvik
