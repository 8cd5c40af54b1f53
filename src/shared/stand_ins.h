#pragma once
// What this version does not do yet, in one ledger: a row for each command, provider, method,
// menu entry, operation or archive reader that stands in for a part still to be built, with
// what it waits for. Reaching one goes through the one call below, which says so; a part, once
// built, takes its row out. Nothing else in the program says "not available in this version".
//
// A new stand-in is a row here and a call of `NotBuiltYet` with its name; a command without a
// handler is a row here and nowhere else (its guard and flags ride in the row).
#include <span>
#include <string>
#include <string_view>

#include "shared/command_row.h"

namespace zarvik {

struct App;

enum class StandInKind {
    Provider,   // a whole provider is its null object
    Command,    // a command code with a row but no handler
    Method,     // a method of a connected provider
    Step,       // a step of a larger action: left out, said in the debug log only
    MenuEntry,  // an entry of a built menu that opens a window not built
    Operation,  // an operation of the progress window without its routine
    Reader,     // an archive or image type with a reader row but no reader
};

struct StandIn {
    StandInKind Kind = StandInKind::Method;
    std::string_view Name;      // as the status line names it; a command's row name
    std::string_view WaitsFor;  // the missing part, in the code's words
    CommandRow Row = {};        // a command's row, without a handler
};

// Every row, commands in code order first.
std::span<const StandIn> StandIns();

// The row of that name; nullptr when none has it.
const StandIn* FindStandIn(std::string_view name);

// The name of the row that stands in for an operation or for a reader of a type.
std::string OperationStandInName(std::string_view operation);
std::string ReaderStandInName(std::string_view type);

// "<name> is not available in this version" in the status line (not for a step) and in the
// debug log when the test mode is on.
void NotBuiltYet(App& app, std::string_view name);

// The command rows of the ledger, registered with the rest (false when a code already has one).
bool RegisterStandInCommands(CommandRegistry& rows);

}  // namespace zarvik
