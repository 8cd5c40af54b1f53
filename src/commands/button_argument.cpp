/*
 * Finds the text a command works on and passes the calls of the commands port on to the free
 * functions, each with the stored `App`. The lookup reads `ExecBank`, so the bank has to be set
 * before a command asks for its argument.
 */
#include "commands/button_argument.h"

#include "app/app.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"

namespace zarvik {

std::string GetButtonArgument(const App& app, int16_t button) {
    if (IsSet(app.CommandHasArgument) && !app.CommandArgument.empty()) return app.CommandArgument;
    const auto& buttons = app.Opt.Buttons;
    if (button < 0 || static_cast<size_t>(button) >= buttons.size()) return {};
    // Every bank other than 1 reads layer 0.
    const size_t layer = app.ExecBank == 1 ? 1 : 0;
    return buttons[static_cast<size_t>(button)][layer].Lines[0];
}

std::string CommandsProvider::GetButtonArgument(int16_t button) const { return zarvik::GetButtonArgument(app_, button); }
void CommandsProvider::ExecuteInternalCommand(std::string_view text) { zarvik::ExecuteInternalCommand(app_, text); }
void CommandsProvider::ExecuteCommand(int16_t code, int16_t index) { zarvik::ExecuteCommand(app_, code, index); }
void CommandsProvider::ExecuteCommandInLayer(int16_t code, int16_t index, int16_t layer) {
    zarvik::ExecuteCommandInLayer(app_, code, index, layer);
}


}  // namespace zarvik
