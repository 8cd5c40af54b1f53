#pragma once
// The sort order dialog: steps the active window's sort key and the placement of its
// directories, then sorts the listing again from memory on Ok.
#include <cstdint>

#include "ui/controls.h"

namespace zarvik {

struct App;

class FormSort : public ui::Form {
public:
    FormSort(App& app, ui::WindowSystem& ws);

    ui::Label SOLabel1{*this, "SOLabel1"};
    ui::CommandButton CommandSODirOrder{*this, "CommandSODirOrder"};
    ui::CommandButton CommandSOSortOrder{*this, "CommandSOSortOrder"};
    ui::CommandButton CommandSOOk{*this, "CommandSOOk"};
    ui::CommandButton CommandSOCancel{*this, "CommandSOCancel"};

private:
    void Activated();
    void StepDirOrder();
    void StepSortKey();
    App& app_;
    int16_t keptOrder_ = 0;
    int16_t keptKey_ = 0;
};

// Shows the dialog for the active side (made on first use, kept afterwards) and re-sorts
// the listing when the answer is Ok and a value changed.
void ShowSortDialog(App& app, FormSort& dialog);

}  // namespace zarvik
