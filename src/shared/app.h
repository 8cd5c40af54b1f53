#pragma once
// The program's state: one owner for each module-wide value, gathered in one App that is
// passed by reference. A test builds a fresh App on a temporary directory.
//
// Each subsystem adds its own members in its own section below (keep the sections apart,
// so that work on different subsystems merges cleanly).
#include <cstdint>
#include <string>

// -- includes: shared services
#include "shared/fileinfo.h"
// -- includes: window system
// -- includes: directory windows
// -- includes: main window
// -- includes: commands
// -- includes: requesters

namespace zarvik {

// Flags are 16-bit values with -1 for true and 0 for false, as the settings file and the
// handlers expect; these helpers keep the convention readable.
using Flag = int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;
inline bool IsSet(Flag f) { return f != 0; }

struct App {
    // -- flags that cross subsystems
    Flag CommandBusy = kFalse;    // a command runs; nearly every main-window handler returns at once
    Flag CopyRunning = kFalse;    // a file operation runs
    Flag TetrisRunning = kFalse;  // the game runs; commands are refused
    Flag UserAbort = kFalse;      // global cancel (Shift+Esc, Cancel answers)
    Flag CancelAll = kFalse;      // stop the rest of the current command or operation
    Flag SkipCurrent = kFalse;    // skip the current file of a file operation

    // -- shared services
    AttribModeSet AttribModes{};  // attribute dialog: keep, set or clear R, H, S, A

    // -- window system

    // -- directory windows

    // -- main window

    // -- commands

    // -- requesters
};

}  // namespace zarvik
