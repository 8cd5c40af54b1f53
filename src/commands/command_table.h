#pragma once
// The internal commands by number and by name. Buttons, file types, the pop-up menu and the
// settings file store command codes, so the numbering is fixed; names serve wherever a
// command arrives as text ("*!" lines, file-type actions, requester answers, drops).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvik {

struct App;

// `CommandNames` holds entries 0 to 138; 1 to 135 are the internal commands.
inline constexpr int kCommandNameSlots = 139;
inline constexpr int kLastInternalCommand = 135;

// Codes outside the name table.
inline constexpr int16_t kExternalCommandCode = 255;  // a button's external command lines
inline constexpr int16_t kFileTypeActionCode = 666;   // the action of a file type

using CommandNameTable = std::array<std::string, kCommandNameSlots>;

struct InternalCommandName {
    int16_t Code;
    std::string_view Name;
};

// The 133 named commands; codes 121 and 122 are reserved and have no name.
extern const std::array<InternalCommandName, 133> kInternalCommandNames;

// Stores the names at their codes; every other entry stays empty.
void InitInternalCommandNames(CommandNameTable& names);
void InitInternalCommandNames(App& app);

// What a command text stands for: the code of the longest name the text begins with (case
// ignored) and the rest of the text as its argument.
struct CommandLookup {
    int16_t Code = 0;
    bool HasArgument = false;  // the text went on after the name
    std::string Argument;      // the rest, one leading blank dropped
};
// Entries 0 to `count` of the table are examined; nullopt when no name matches.
std::optional<CommandLookup> LookupCommandName(const CommandNameTable& names, int count,
                                               std::string_view text);

// Runs a command given as text: a name of the table, optionally followed by its argument
// ("*!GotoDir C:\Temp"). "{f}" as the whole argument stands for the first selected entry's
// name. An unknown name shows "Command unknown !"; an empty text and "*!*NOCOMMAND" do
// nothing at all.
void ExecuteInternalCommand(App& app, std::string_view text);

// Whether a command acts on a selection (the keyboard path selects the cursor entry for
// those when nothing is selected).
bool CommandNeedsSelection(int code);

}  // namespace zarvik
