#pragma once
// What the main window shows of the options and of its own switches. Whoever changes one of
// them announces it on `OptionsApplied` (SharedState); the main window subscribes and lays
// itself out, loads its bank or sets its check boxes anew. Below the main window nothing
// calls on it to do so.
#include <cstdint>

#include "shared/event.h"

namespace zarvik {

struct App;

enum class AppliedOption : uint8_t {
    Switches,      // `Switches`: the filter, tree-file and multitasking boxes follow them
    AlwaysOnTop,   // `AlwaysOnTop` as the settings file gives it: the box takes it and runs its click
    RowFont,       // the row font, and the layout that depends on it
    Layout,        // the whole window laid out anew
    ButtonLabels,  // the bank's cells made to match its columns and rows
    BankSliders,   // the bank's sliders
};

using OptionEvents = Event<AppliedOption>;

// The switches of the main window that the rest of the program reads; its check boxes
// show them and change them through SetSwitch.
struct MainSwitches {
    bool Filter = false;     // `CheckFilter`: listings hold what the file filter lets through
    bool TreeFiles = false;  // `CheckTreeFiles`: trees list files too
    bool Modal = false;      // `CheckModal`: copies run in multitasking
};
enum class MainSwitch : uint8_t { Filter, TreeFiles, Modal };

// Sets a switch and announces it (the box follows).
void SetSwitch(App& app, MainSwitch which, bool on);

// Announces that the window must apply an option anew.
void AnnounceOption(App& app, AppliedOption what);

}  // namespace zarvik
