#pragma once
// The program's state: one owner for each module-wide value, gathered in one App that is
// passed by reference. A test builds a fresh App on a temporary directory.
//
// Each subsystem adds its own members in its own section below (keep the sections apart,
// so that work on different subsystems merges cleanly).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// -- includes: shared services
#include "shared/options.h"
#include "shared/settings_hooks.h"
#include "shared/language.h"
#include "shared/fileinfo.h"
#include "shared/companion/companion.h"
#include "shared/requester_api.h"
#include "shared/shared_hooks.h"
// -- includes: window system
#include "ui/window_system.h"
// -- includes: directory windows
#include "dirwindows/listing.h"
#include "dirwindows/listing_hooks.h"
#include "dirwindows/draw_hooks.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/navigation_hooks.h"
// -- includes: main window
#include "mainwindow/bank_geometry.h"
#include "mainwindow/main_hooks.h"
#include "mainwindow/row_input.h"
// -- includes: commands
#include "commands/command_host.h"
#include "commands/command_procedures.h"
#include "commands/command_table.h"
// -- includes: requesters
#include "requesters/requester_model.h"

namespace zarvik {

namespace ui {
class WindowSystem;
class Form;
}  // namespace ui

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
    Options Opt;  // every option and the tables the settings file carries
    SettingsHooks OptHooks;  // what the settings code and "*!Set" reach in windows and other subsystems
    LanguageTable Language;                 // the language tables and the language file names
    Flag OperationFailed = kFalse;          // -1 after a load whose file was rejected
    AttribModeSet AttribModes{};  // attribute dialog: keep, set or clear R, H, S, A
    // The companion library; a test may put in one of its own.
    std::shared_ptr<companion::Companion> Companion = std::make_shared<companion::Companion>();
    std::string ArchiverDllState = "AAAAAA";  // RAR, ZIP, ACE, ARJ, LHA, CAB: "B" library, "A" none
    Requester* StandardRequester = nullptr;  // the standard requester window, once it exists
    // The dialog channel of the standard requester: layout, texts in and out, answer.
    int16_t RequestType = 0;
    std::string RequestText;
    std::string RequestText2;
    int32_t RequestResult = 0;
    RequestedError RequestError;             // the error the caller is handling (error requests)
    std::unique_ptr<Requester> OwnedRequester;  // the requester window made on first use
    // The two check boxes of the command-line request: pause after the command, wait for it.
    int16_t CmdLinePause = 0;
    int16_t CmdLineWait = 0;
    SharedHooks Hooks;                       // what the shared services call in other subsystems

    // -- window system
    ui::WindowSystem* Windows = nullptr;  // what every window is shown on; outlives the App
    ui::Form* MainForm = nullptr;         // the main window, once it exists

    // -- directory windows
    int16_t ActiveSide = kLeftSide;         // the side commands act on; the other is the destination
    std::array<SideState, 2> Sides;         // per-side state, 0 left, 1 right
    // The staging buffer every listing is read into, used 1-based (element 0 stays unused).
    std::vector<DirEntry> ReadBuffer;
    int32_t ReadBufferCapacity = 0;         // highest index a reader may fill before it grows
    int32_t ReadCount = 0;                  // read-buffer entries being shown
    int32_t VisibleRows = 0;                // rows per window, set by the layout
    Flag SelectionChanged = kTrue;          // recount mark: the next redraw recounts the selection
    int32_t LongestName = 0;                // characters of the longest name read
    Flag DisplayFilterActive = kFalse;      // a display-only filter hides entries
    int32_t DirShownTime = 0;               // seconds of the day the last listing was shown
    Flag ScrollSyncing = kFalse;            // -1 while code sets a scroll bar itself
    ListingHooks DirHooks;                  // what the listing code calls in other subsystems
    RowDrawHooks DrawHooks;                 // what drawing the rows calls in other subsystems
    // The buffer ring of each side: slots 0 to the ring's size - 1 (`BufferCount` + 1 slots).
    std::array<std::vector<DirBuffer>, 2> DirBuffers;
    Flag BufferListShown = kFalse;          // the output list shows the active side's ring
    Flag NetworkInfoRead = kFalse;          // both set once the network list has been read
    Flag NetworkInfoRead2 = kFalse;
    NavigationHooks NavHooks;               // what the ring and the navigation call elsewhere

    // -- main window
    FormMain* MainWindow = nullptr;         // the main window with its controls (also `MainForm`)
    std::string CommandLine;                // the program's arguments, joined by blanks
    MainWindowHooks MainHooks;              // later pieces of the main window and the program's end
    std::string VersionCaption;             // version text and system tag; the main window's caption
    Flag StartingUp = kFalse;               // start-up runs: the layout places but does not draw
    Flag IsNT = kFalse;                     // the NT family
    int16_t OSVersionCode = 0;
    Flag UseDllDiskFree = kFalse;           // FAT32 free space through the companion library
    Flag ProportionalFont = kFalse;         // the row font is proportional
    Flag ShiftHeld = kFalse;
    double TwipsPerPixelX = 15;
    double TwipsPerPixelY = 15;
    int16_t LastWindowState = 0;            // normal or maximised, as the last layout pass found it
    int32_t ListWidthChars = 0;             // characters of the output list's width
    Flag InTray = kFalse;                   // the tray icon is shown
    ButtonCellTable ButtonCells{};          // bank cells as the layout placed them
    std::array<std::string, 8> DriveTypeNames;  // by the system's drive type code
    std::string FileVersionKey;             // the key file versions are read by
    int16_t LastFocusSide = kLeftSide;      // side whose path box had the focus last; -1 none
    RowInputState Input;                    // keyboard and mouse on the rows, between events

    // -- commands
    CommandNameTable CommandNames;              // names by code; filled once at start-up
    std::string CommandArgument;                // text after a command's name
    Flag CommandHasArgument = kFalse;
    int32_t CommandDepth = 0;                   // running `ExecuteCommand` calls
    int32_t LastCommandCode = 0;
    std::vector<std::string> ReselectNames;     // selected when the previous command started
    int32_t ReselectCount = 0;
    Flag ArchiveMembersExtracted = kFalse;      // the running command works on extracted members
    Flag ExtractToDestination = kFalse;         // "*!Copy" extracts straight into the other side
    std::string SavedPath;                      // the archive side's path before the extraction
    int16_t ExecBank = 0;                       // layer of the button whose command runs
    Flag ExternalCommandRunning = kFalse;       // the "*!" lines of one external command run
    Flag BatchMode = kFalse;                    // file-operation errors are ignored
    Flag DialogShown = kFalse;                  // a dialog placed itself; keeps "always in back" off
    int16_t OpenedEntry = 0;                    // the entry opened by a double click or Enter
    std::string CopyCommand;                    // the operation the progress window runs
    // Answers remembered for the rest of one command; cleared when a command starts.
    Flag OverwriteAll = kFalse;
    Flag DeleteAllReadOnly = kFalse;
    Flag SkipAllReadOnly = kFalse;
    Flag DeleteConfirmed = kFalse;
    Flag IgnoreArchiverErrors = kFalse;
    int16_t PresetAction = 0;                   // the action a dialog runs on opening
    std::string ArchiveStatusPrefix;
    std::string ListBasePath;
    int32_t ErrorCount = 0;
    std::array<double, 2> ClustersNeeded{};
    CommandProcedures Procs;                    // the procedures behind the command codes
    CommandHost* Host = nullptr;                // the main window, as far as commands need it

    // -- requesters
    // The element being edited, exchanged between a requester in design mode and the editor.
    requesters::RequesterElement DesignElement;
};

}  // namespace zarvik
