/*
 * Puts a concrete provider behind each of App's interface pointers, so that code on lower floors
 * can call upwards without knowing the classes. ConnectProviders first has ConnectCoreProviders
 * make the nine that need only the App, then makes the eight that also take something from the
 * main window. The core step fills the command table through RegisterCommandRows if it has no rows
 * yet. App owns the providers, and ProviderInterfaces only lends plain pointers to them.
 */
#include "app/wiring.h"

#include <memory>
#include <utility>

#include "app/app.h"
#include "archives/archives_provider.h"
#include "commands/batch_files.h"
#include "commands/button_argument.h"
#include "commands/button_bank.h"
#include "commands/command_table.h"
#include "commands/dispatcher_commands.h"
#include "commands/external_command.h"
#include "commands/program_commands.h"
#include "configedit/config_editor_provider.h"
#include "dirwindows/dir_windows_provider.h"
#include "dirwindows/dirwindow_commands.h"
#include "dirwindows/drive_table.h"
#include "dirwindows/drive_table_provider.h"
#include "dirwindows/trees.h"
#include "dirwindows/selection_provider.h"
#include "fileops/file_operations_provider.h"
#include "fileops/form_copy.h"
#include "mainwindow/main_commands.h"
#include "mainwindow/main_controls.h"
#include "mainwindow/form_main.h"
#include "mainwindow/histories_provider.h"
#include "mainwindow/menu_line.h"
#include "mainwindow/main_view_provider.h"
#include "mainwindow/status_watch.h"
#include "mainwindow/window_order.h"
#include "requesters/requester_dialogs_provider.h"
#include "shared/stand_ins.h"
#include "tools/byte_block_editor.h"
#include "tools/tools_provider.h"

namespace zarvik {

void RegisterCommandRows(CommandRegistry& rows) {
    RegisterDirWindowCommands(rows);
    RegisterDriveTableCommands(rows);
    RegisterTreeCommands(rows);
    RegisterSelectionCommands(rows);
    RegisterMainWindowCommands(rows);
    RegisterMainControlsCommands(rows);
    RegisterMenuLineCommands(rows);
    RegisterWindowOrderCommands(rows);
    RegisterDispatcherCommands(rows);
    RegisterProgramCommands(rows);
    RegisterFileOperationCommands(rows);
    RegisterArchiveCommands(rows);
    RegisterButtonBankCommands(rows);
    RegisterRequesterCommands(rows);
    RegisterExternalCommandRows(rows);
    RegisterByteBlockEditorCommands(rows);
    RegisterToolsCommands(rows);
    RegisterStandInCommands(rows);
}

// Takes no FormMain, so these providers can be connected without a main window. Assigning to a
// slot destroys the provider it held, so plain pointers taken before a second call dangle after
// it.
void ConnectCoreProviders(App& app) {
    app.Dirs = std::make_unique<DirWindowsProvider>(app);
    app.DriveTable = std::make_unique<DriveTableProvider>(app);
    app.Trees = std::make_unique<TreesProvider>(app);
    app.Selection = std::make_unique<SelectionProvider>(app);
    app.Commands = std::make_unique<CommandsProvider>(app);
    app.ExternalCommands = std::make_unique<ExternalCommandsProvider>(app);
    app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<CopyFormWindow>(app));
    app.Archives = std::make_unique<ArchivesProvider>(app);
    app.RequesterDialogs = std::make_unique<RequesterDialogsProvider>(app);
    // A table that already has rows is kept, so connecting the same App twice does not register
    // them again. New rows are gathered in a local registry and handed over in one move.
    if (app.CommandRows.Rows().empty()) {
        CommandRegistry rows;
        RegisterCommandRows(rows);
        SetCommandRows(app, std::move(rows));
    }
}

// One borrowed pointer per provider slot of App, null where nothing is connected: after
// ConnectCoreProviders alone on a new App, nine of the seventeen are set and eight are null. A
// slot added to App must be added here by hand.
std::vector<const Port*> ProviderInterfaces(const App& app) {
    return {app.Dirs.get(),    app.Selection.get(),        app.DriveTable.get(),
            app.Trees.get(),   app.Histories.get(),        app.FileOps.get(),
            app.Archives.get(), app.Commands.get(),        app.Bank.get(),
            app.ExternalCommands.get(), app.RequesterDialogs.get(), app.Main.get(),
            app.MainControls.get(), app.StatusWatch.get(), app.WindowOrder.get(),
            app.ConfigEditor.get(), app.Tools.get()};
}

void ConnectProviders(App& app, FormMain& form) {
    ConnectCoreProviders(app);
    app.Main = std::make_unique<MainViewProvider>(app, form);
    app.MainControls = std::make_unique<MainControlsProvider>(app, form);
    app.StatusWatch = std::make_unique<StatusWatchProvider>(app, form);
    app.Histories = std::make_unique<HistoriesProvider>(app, form);
    app.Bank = std::make_unique<ButtonBankProvider>(
        app, BankControls{form, form.LabelCommand, form.ImageLabel, form.VSlider, form.CommandDragAdd,
                          form.CommandMenuLine[0]});
    app.WindowOrder = std::make_unique<WindowOrderProvider>(app, form);
    app.ConfigEditor = std::make_unique<ConfigEditorProvider>(app, form.System());
    app.Tools = std::make_unique<ToolsProvider>(app, MainWindowToolsControls(form));
}

// The controls go in by position, so their order must match what ToolsControls expects.
ToolsControls MainWindowToolsControls(FormMain& form) {
    return ToolsControls{form, form.LRLine, form.VerticalScroll, form.HorizontalScroll, form.TetrisTimer, form.Picture1};
}

}  // namespace zarvik
