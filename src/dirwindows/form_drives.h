#pragma once
// The drive pop-up `FormDrives`: a borderless list of buttons, one a row of the drive table,
// then a row for the network neighbourhood and one for the stored buffers. It leaves the
// chosen row's root in `RequestText`, or the empty text, and hides.
#include <cstdint>

#include "ui/controls.h"

namespace zarvik {

struct App;

class FormDrives : public ui::Form {
public:
    FormDrives(App& app, ui::WindowSystem& ws);

    ui::ControlArray<ui::CommandButton> CommandDriveList{*this, "CommandDriveList"};

    // -1 from the start of an activation until its pauses are over, and after a
    // deactivation: a right click then does not close the list.
    int16_t Activating = 0;
    // Buttons shown: the counted rows and the extra rows.
    int RowCount() const { return rows_; }
    // Unloads the buttons loaded for the last showing. The closing hides them only: it runs
    // inside an event of one of them.
    void UnloadRowButtons();

private:
    void FormActivate();
    void FormDeactivate();
    void LayOutButtons(int perColumn);
    void SetCaptions();
    void Choose(int index);
    void Dismiss();
    void ButtonKeyPress(int& keyAscii);

    App& app_;
    int rows_ = 0;
};

}  // namespace zarvik
