#pragma once
// The command registry: one row per command code with everything the dispatcher needs to
// know of it. Buttons, file types, the pop-up menu and the settings file store codes, so a
// row's code never changes; the subsystem that provides a command's handler registers its
// row, so the dispatcher never names a handler itself. It lives on this floor so that every
// subsystem that provides commands can register rows.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;

// The last of the internal commands 1 to 135; 121 and 122 are reserved and have no row.
inline constexpr int16_t kLastInternalCommand = 135;
// Codes past the internal commands.
inline constexpr int16_t kExternalCommandCode = 255;  // a button's external command lines
inline constexpr int16_t kFileTypeActionCode = 666;   // the action of a file type

// When a command does nothing because of what the sides show.
enum class CommandGuard {
    None,
    NotInArchive,         // nothing when the active side is an archive view
    NeitherSide,          // nothing when either side is an archive view
    OtherNotArchive,      // nothing when the other side is an archive view
    PlainDirectory,       // only when the active side lists a plain directory
    NoArchiveNorNetwork,  // nothing when either side is an archive view or a network list
    Move,                 // not in an archive view; into one only with an argument
};

// Who provides a command's handler. While a provider is not built, its commands have rows
// without a handler (rows of the stand-in ledger).
enum class CommandProvider {
    Dispatcher,        // the dispatcher's own rows and the rows that choose between providers
    Commands,          // output-list and small program commands of the command subsystem
    DirWindows,
    Selection,
    DriveTable,
    Trees,
    Histories,         // also the menu line
    MainWindow,        // the main window's own commands: the cursor and top line
    MainControls,      // side buttons, parent bars, the output list
    WindowOrder,       // self-replace
    FileOperations,    // the operations of the progress window, built with it
    FileOperationStart,  // the work list and the starters of copying and moving
    Archives,
    ExternalCommands,
    ButtonBank,        // file-type actions
    RequesterDialogs,
    Tools,
};

// index: the button whose lines or argument the handler may use (0 when none).
using CommandHandler = void (*)(App& app, int16_t index);

struct CommandRow {
    int16_t Code = 0;
    std::string_view Name = {};  // "*!" and the name for 1 to 135; what messages call 255 and 666
    CommandGuard Guard = CommandGuard::None;
    // The keyboard selects the cursor entry for these when nothing is selected.
    bool NeedsSelection = true;
    // Also a control handler of the main window, which returns at once while a command
    // runs, so it runs with `CommandBusy` clear.
    bool RunsFree = false;
    // Works on real files: the selected members of an archive listing are extracted first.
    bool ExtractsMembers = false;
    CommandProvider Provider = CommandProvider::Dispatcher;
    CommandHandler Handler = nullptr;  // nullptr: not built in this version
};

class CommandRegistry {
public:
    // Adds the rows. Refuses all of them, and gives false, when one's code already has a row
    // (here or earlier in rows) or is none of 1 to 135 (but the reserved 121 and 122), 255
    // and 666.
    bool Register(std::span<const CommandRow> rows);
    // The row of the code; nullptr for a code without one.
    const CommandRow* Find(int code) const;
    // Every row, in code order.
    std::span<const CommandRow> Rows() const { return rows_; }

private:
    std::vector<CommandRow> rows_;
};

}  // namespace zarvik
