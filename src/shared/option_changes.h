#pragma once
// The changes the rest of the program makes to the options while it runs: the editors, the
// main window and its windows, the commands. Reading and writing the settings file and
// "*!Set" change them where they are done (settings_file.cpp, set_option.cpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/drive_entry.h"
#include "shared/options.h"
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
// Button b of a layer (an existing one) becomes `button`: what the button editor stored, or
// what a command lends the bank while it runs.
void SetButton(Options& o, size_t b, size_t layer, ButtonDef button);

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
// The archive requester's options and the values of its boxes that the settings file carries.
void SetArchiveAutoCheck(Options& o, int16_t value);
void SetStayInArchiveRequester(Options& o, int16_t value);
void SetArchiverOptionText(Options& o, int archiver, std::string text);
void SetArchiveWaitMirror(Options& o, int16_t wait);
void SetArchiveKeypressMirror(Options& o, int16_t keypress);
void SetArchiveOptionTextMirror(Options& o, std::string text);
void SetArchiverChoiceMirror(Options& o, std::string archiver);
// The extra height of the button area, as the user dragged its edge (pixels).
void SetBankExtraHeight(Options& o, double extra);
// The configuration menu opens: notification stops, and what it was is kept for the options
// window to show and edit. Resuming takes that back into the switch.
void HoldChangeNotification(Options& o);
void ResumeChangeNotification(Options& o);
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

// ---- the options window -----------------------------------------------------------------
// What its controls change at once while it is open, and what it stores when it is hidden.

// Slot `slot` of the colour table `Colors`; nothing outside the table.
void SetColor(Options& o, int slot, int32_t colour);
// The grid of the button bank and the gaps between its buttons.
struct BankGrid {
    int16_t Columns = 6;
    int16_t HGap = 4;
    int16_t Rows = 5;
    int16_t VGap = 3;
    bool operator==(const BankGrid&) const = default;
};
BankGrid BankGridOf(const Options& o);
void SetBankGrid(Options& o, const BankGrid& grid);
// The bank made a whole number of grid rows, at least one grid: its `ButtonCount`, and the
// rows past the grid that the bank's sliders scroll.
struct WholeRowsBank {
    int32_t ButtonCount = 0;
    int32_t ScrollRows = 0;
};
WholeRowsBank BankInWholeRows(int32_t buttonCount, int16_t columns, int16_t rows);
// 0 bytes, 1 kilobytes, 2 megabytes in the caption and the status line.
void SetByteDisplay(Options& o, int16_t display);
void SetISOOffset(Options& o, int32_t offset);
// The configured language file; the configuration menu loads it.
void SetLanguageFile(Options& o, std::string path);
// The number of stored listings per side; the caller makes the buffer ring anew.
void SetBufferCount(Options& o, int16_t count);

// The paths page: the drive and user-path list as the user left it, the start directories,
// the de-/encode key, the temporary directory and the program paths.
struct OptionsWindowPaths {
    std::vector<DriveEntry> DriveList;  // at most kDriveListMax rows
    std::array<std::string, 2> StartupDir;
    std::string DeEncodeKey;
    std::string TempDir;
    std::array<std::string, kCommandPathSlots> CommandPaths;
    bool operator==(const OptionsWindowPaths&) const = default;
};
void StoreOptionsWindowPaths(Options& o, const OptionsWindowPaths& paths);

// The row font as the example line of the colours page carries it.
struct RowFontValues {
    std::string Name;
    int16_t Size = 10;
    int16_t LineHeight = 14;  // pixels
    int16_t Bold = 0;         // -1/0
    int16_t Italic = 0;
    bool operator==(const RowFontValues&) const = default;
};

// The other values the options window stores, each already checked and limited.
struct OptionsWindowValues {
    std::array<int16_t, kFlagOptionCount> Flags{};  // the on/off options by number, 1 or 0
    int16_t TimerInterval = 2500;
    int32_t SortLimit = 0;
    int32_t SpeedLimit = 0;
    int16_t DOSDelay = 2500;
    int16_t WINDelay = 700;
    double DoubleClickTime = 0.5;
    std::string WatchButton = "-1";
    int16_t WatchButtonEnable = 0;
    int32_t MainBackColor = 0;
    int32_t ISOOffset = 0;
    int32_t ISOAddress = 0;
    int32_t Chunk = 65536;
    std::optional<RowFontValues> RowFont;  // only when it changed
    std::optional<int16_t> ThirdButtonAction;  // kept when no row is chosen
    int16_t NoPKZip = 0;
    int16_t UseWinRarForZip = 0;
    std::optional<int16_t> UseSliders;
    bool operator==(const OptionsWindowValues&) const = default;
};
// Option 24 goes to `AutoNotification`, which the menu gives back to the switch.
void StoreOptionsWindowValues(Options& o, const OptionsWindowValues& values);

// ---- the user's pop-up menu ------------------------------------------------------------
// The Pop-Up page of the options window changes the entries at once; the pop-up menu window
// keeps its size in the settings file.

// Appends an entry at `PopupCount`; the list grows by 5 when the count passes its capacity.
void AppendPopupEntry(Options& o, PopupEntry entry);
// Entries a and b change places; nothing unless both are in use.
void SwapPopupEntries(Options& o, int a, int b);
// Entry r goes and the later ones move up; nothing unless r is in use.
void DeletePopupEntry(Options& o, int r);
void RenamePopupEntry(Options& o, int r, std::string caption);
void SetPopupWindowSize(Options& o, float width, float height);

// ---- the file-type table -----------------------------------------------------------------
// The file-type editor changes the table at once.

// Overwrites type `index` (one in use).
void ReplaceFileType(Options& o, int index, FileTypeDef type);
// Fills the free record at `FileTypeCount`; the table grows by 10 when the count passes its
// capacity.
void AppendFileType(Options& o, FileTypeDef type);
// Type `index` goes and the later ones move up; the last type in use always stays.
void RemoveFileType(Options& o, int index);
// -1: the file-type editor rebuilds its command choices at its next refill.
void SetFileTypeCommandsStale(Options& o, int16_t stale);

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
