#pragma once
// Commands by name. Names serve wherever a command arrives as text ("*!" lines, file-type
// actions, requester answers, drops); each stands once, in its command's registry row.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/command_row.h"

namespace zarvik {

struct App;

// What a command text stands for: the code of the longest name the text begins with (case
// ignored) and the rest of the text as its argument.
struct CommandLookup {
    int16_t Code = 0;
    bool HasArgument = false;  // the text went on after the name
    std::string Argument;      // the rest, one leading blank dropped
};
// The rows with codes up to `count` are examined; nullopt when no name matches.
std::optional<CommandLookup> LookupCommandName(const CommandRegistry& rows, int count, std::string_view text);

// Runs a command given as text: a name of the table, optionally followed by its argument
// ("*!GotoDir C:\Temp"). "{f}" as the whole argument stands for the first selected entry's
// name. An unknown name shows "Command unknown !"; an empty text and "*!*NOCOMMAND" do
// nothing at all.
void ExecuteInternalCommand(App& app, std::string_view text);

// Whether a command acts on a selection (the keyboard path selects the cursor entry for
// those when nothing is selected); true for a code without a row.
bool CommandNeedsSelection(const App& app, int code);

// The rows of every command, as the wiring gathers them from the subsystems at start-up.
void SetCommandRows(App& app, CommandRegistry rows);

}  // namespace zarvik
