#pragma once
// The changes the rest of the program makes to the options while it runs: the editors, the
// main window and its windows, the commands. Reading and writing the settings file and
// "*!Set" change them where they are done (settings_file.cpp, set_option.cpp).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/drive_entry.h"
#include "shared/window_place.h"

namespace zarvik {

struct App;
struct Options;

// ---- the settings file ----------------------------------------------------------------

// The settings file the next load or save uses.
void ChooseConfigFile(Options& o, std::string path);
// An editor changed something the settings file carries.
void MarkConfigChanged(Options& o);
// The configuration menu takes over the reload "*!LoadConfig" asked for.
void ClearReloadPending(Options& o);
// The program ends without asking whether to save: nothing is left to save.
void QuitWithoutAsking(Options& o);

// ---- the button bank -----------------------------------------------------------------

// The bank holds `count` buttons and the spares past them.
void SetButtonCount(Options& o, int16_t count);
// Keeps indexes 0 to `ButtonCount` + 30 in both layers; new records are zero-filled.
void ResizeBank(Options& o);
// Button b exists: the bank with its spares, and room up to b when b lies past them.
void MakeRoomForButton(Options& o, size_t b);

// ---- the drive list --------------------------------------------------------------------

// The drives the system reports become the first rows, and the only counted ones.
void SetDriveRows(Options& o, const std::vector<DriveEntry>& rows);
// A row after the counted ones, counted too; false when the list is full.
bool AddToDriveList(Options& o, DriveEntry row);
// A user path after the counted rows: a full list gives up its last row for it, and the user
// is told.
void AddPathToDriveList(App& app, DriveEntry row);
// A row's label, read when the user goes to a network drive that showed none.
void NameDriveListRow(Options& o, int row, std::string name);
// A row past the counted ones, which the drive pop-up fills with its extra buttons while it
// is open; nothing outside the table.
void SetDriveListScratchRow(Options& o, int row, DriveEntry entry);

// ---- windows and single options ------------------------------------------------------

// The drive window's place as it closes, and whether it is open (it opens again at start).
void SetDriveWindowPlace(Options& o, const WindowPlace& place);
void SetDriveWindowVisible(Options& o, int16_t visible);
// The file filter's pattern, as the user typed or chose it.
void SetFilterPattern(Options& o, std::string pattern);
// The filter history keeps its oldest entry alone.
void ClearFilterHistory(Options& o);
// Where the user put the divider between the sides: percent from the middle.
void SetDividerPercent(Options& o, int16_t percent);
// The extra height of the button area, as the user dragged its edge (pixels).
void SetBankExtraHeight(Options& o, double extra);
// Change notification, held off while the configuration menu is open.
void SetAutoRefresh(Options& o, int16_t on);
// The button editor's "record key presses" box.
void SetShortcutCapture(Options& o, int16_t on);
// A button was given a picture: the bank shows pictures.
void AllowButtonPictures(Options& o);
// Short names on or off for what runs next: a button's "short names" flag holds while its
// command line is built, and a file-type program gets a short name.
void UseShortNames(Options& o, int16_t on);
// The counter placeholder steps up or down by its increment.
void StepCounter(Options& o, bool up);
// The watch button's first line names no filter: watching stops.
void DisableWatchButton(Options& o);

// ---- the attribute dialog ------------------------------------------------------------

// Choice `index` of the attribute dialog (read-only, hidden, system, archive) moves on:
// keep, set, clear and back to keep. Returns the new choice.
int16_t StepAttribMode(App& app, int index);

// ---- start-up --------------------------------------------------------------------------

// The folder of temporary files, as start-up finds it in the environment; the settings file
// may name another.
void SetTempDir(Options& o, std::string path);

// What start-up takes from outside for the options.
struct StartUpOptions {
    std::string DirFontName;  // the row labels' font as the window was made
    int16_t DirFontSize = 10;
    std::string ConfigFile;   // the settings file the command line names, or the default one
    float ScreenHeight = 0;   // twips; the drive window's height until the file says otherwise
};
// The options and the attribute modes as start-up leaves them for the settings file.
void SetStartUpOptions(App& app, const StartUpOptions& values);

}  // namespace zarvik
