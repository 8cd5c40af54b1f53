#pragma once
// "*!Attributes": read-only, hidden, system and archive set, cleared or left alone on the
// selected rows, as the small attribute dialog says; a selected directory may have the change
// applied to everything below it in the progress window ("Attrib").
#include <cstdint>
#include <functional>
#include <string_view>

#include "fileops/row_changes.h"
#include "platform/filesystem.h"
#include "ui/controls.h"

namespace zarvik {

struct App;
class FormCopy;

// The dialog: one button per attribute steps its choice (ignore, set, clear), which stays
// for the next use. OK takes the choices for this row, All for every further row of the
// command, Cancel (or Esc) ends the command.
class FormAttrib : public ui::Form {
public:
    FormAttrib(App& app, ui::WindowSystem& ws);

    ui::Frame Frame1{*this, "Frame1"};
    // (2) over button 0 (read-only), (0) over 1 (hidden), (1) over 2 (system), (3) over 3.
    ui::ControlArray<ui::Label> LabelAttrib{*this, "LabelAttrib", 4};
    // Button i steps the choice for attribute i: read-only, hidden, system, archive.
    ui::ControlArray<ui::CommandButton> CommandAttrib{*this, "CommandAttrib", 4};
    ui::CommandButton CommandAttribOK{*this, "CommandAttribOK"};
    ui::CommandButton CommandAttribCancel{*this, "CommandAttribCancel"};
    ui::CommandButton CommandAttribAll{*this, "CommandAttribAll"};

    // The button that closed the dialog: OK (or none) for this row.
    RowAnswer Answer = RowAnswer::One;

private:
    void Activated();
    void Step(int index);
    App& app_;
};

// How the attributes of one entry are set; tests put in one that fails on purpose.
using AttributeSetter = std::function<platform::AttributeChange(std::string_view path, uint32_t attributes)>;

// "*!Attributes" on the active side's selection, with the dialog shown on the App's window
// system.
void InternalAttributes(App& app);
// The same with the attributes set by `setter` for the rows changed in place.
void InternalAttributes(App& app, const AttributeSetter& setter);

// The progress window's routine of "ATTRIB": every entry gets the dialog's choices over the
// attributes it has now.
void SetAttributes(FormCopy& window);

}  // namespace zarvik
