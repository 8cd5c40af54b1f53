/*
 * Ties command codes and names to the functions of the directory windows. A table fixed at compile
 * time holds a row for each command, and registering passes it whole to the registry. Each row
 * carries the handler that leads to its function, and a flag a row leaves out takes the default of
 * `CommandRow`.
 */
#include "dirwindows/dirwindow_commands.h"

#include <array>

#include "dirwindows/buffer_ring.h"
#include "dirwindows/navigation.h"
#include "app/app.h"

namespace zarvik {

namespace {

using P = CommandProvider;

// These adapters give the functions a handler's signature and drop the index; `GotoDir` stands in
// the table without one.
void ClearBuffersRow(App& app, int16_t /*index*/) { ClearBuffers(app); }
// The side is read when the command runs, so the window active at that moment steps through its
// ring.
void PreviousBufferRow(App& app, int16_t /*index*/) { PreviousBuffer(app, app.ActiveSide); }
void NextBufferRow(App& app, int16_t /*index*/) { NextBuffer(app, app.ActiveSide); }
void ChangeSideRow(App& app, int16_t /*index*/) { ChangeSide(app); }
void ShowBuffersRow(App& app, int16_t /*index*/) { ShowBuffers(app); }
void DisplayDirInOtherWindowRow(App& app, int16_t /*index*/) { DisplayDirInOtherWindow(app); }

// The buffer buttons are also control handlers of the main window, which return at once
// while a command runs: they run free.
constexpr std::array kDirWindowCommands = {
    CommandRow{.Code = 19, .Name = "*!ClearBuffers", .NeedsSelection = false, .RunsFree = true,
               .Provider = P::DirWindows, .Handler = ClearBuffersRow},
    CommandRow{.Code = 24, .Name = "*!PreviousBuffer", .NeedsSelection = false, .RunsFree = true,
               .Provider = P::DirWindows, .Handler = PreviousBufferRow},
    CommandRow{.Code = 25, .Name = "*!NextBuffer", .NeedsSelection = false, .RunsFree = true,
               .Provider = P::DirWindows, .Handler = NextBufferRow},
    CommandRow{.Code = 26, .Name = "*!ChangeSide", .NeedsSelection = false, .Provider = P::DirWindows,
               .Handler = ChangeSideRow},
    CommandRow{.Code = 55, .Name = "*!GotoDir", .Provider = P::DirWindows, .Handler = GotoDir},
    CommandRow{.Code = 57, .Name = "*!ShowBuffers", .Provider = P::DirWindows, .Handler = ShowBuffersRow},
    CommandRow{.Code = 60, .Name = "*!DisplayDirInOtherWindow", .Provider = P::DirWindows,
               .Handler = DisplayDirInOtherWindowRow},
};

}  // namespace

// The table has static storage, so its rows stay valid after this call.
bool RegisterDirWindowCommands(CommandRegistry& rows) { return rows.Register(kDirWindowCommands); }

}  // namespace zarvik
