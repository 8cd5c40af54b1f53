/*
 * Supplies the command rows for going to the top, the bottom and the first selected entry, each
 * handler a thin step into a cursor function. RegisterMainWindowCommands puts the table into the
 * registry.
 */
#include "mainwindow/main_commands.h"

#include <array>

#include "app/app.h"
#include "mainwindow/cursor_row.h"

namespace zarvik {

namespace {

using P = CommandProvider;

// The index is part of the handler signature and has no use here.
void DirTopRow(App& app, int16_t /*index*/) { DirTop(app); }
void DirBottomRow(App& app, int16_t /*index*/) { DirBottom(app); }
void FirstSelectedRow(App& app, int16_t /*index*/) { GotoFirstSelected(app); }

constexpr std::array kMainCommands = {
    CommandRow{.Code = 30, .Name = "*!DirTop", .NeedsSelection = false, .Provider = P::MainWindow,
               .Handler = DirTopRow},
    CommandRow{.Code = 31, .Name = "*!DirBottom", .NeedsSelection = false, .Provider = P::MainWindow,
               .Handler = DirBottomRow},
    CommandRow{.Code = 38, .Name = "*!FirstSelected", .NeedsSelection = false, .Provider = P::MainWindow,
               .Handler = FirstSelectedRow},
};

}  // namespace

bool RegisterMainWindowCommands(CommandRegistry& rows) { return rows.Register(kMainCommands); }

}  // namespace zarvik
