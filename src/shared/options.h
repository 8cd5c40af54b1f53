#pragma once
// The options and the tables the settings file carries, each with its built-in default:
// the values an option has before any settings file is read. The settings file
// overwrites them, the options window and "*!Set" change them, saving writes them back.
//
// App holds one Options as `App::Opt`. Options is the one owner of every value below;
// windows and controls whose state the file carries (archive requester boxes, the main
// and drive window places, the pop-up window size) have their file value mirrored here:
// loading fills the mirror and an apply step pushes it to the control, saving first
// gathers the control's state into the mirror.
//
// The per-side values the file also carries (`SortOrder`, `SortKey`, `DisplayWidth`, the
// `CurrentPath` a start directory sets) belong to the sides' state, `App::Sides`.
//
// Flags hold 16-bit values; the file and "*!Set" use 1 and 0 (`MasterMode` -1 and 0).
#include <array>
#include <cstdint>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "shared/button_def.h"
#include "shared/drive_entry.h"
#include "shared/file_type_def.h"
#include "shared/history_list.h"
#include "shared/popup_entry.h"
#include "shared/window_size_row.h"

namespace zarvik {

// Colour slots of `Colors` (RGB, red in the low byte).
enum ColorSlot : int {
    kColorFileText = 0,
    kColorSelectedFileText = 1,
    kColorDirText = 2,
    kColorSelectedDirText = 3,
    kColorFileBack = 4,
    kColorSelectedFileBack = 5,
    kColorDirBack = 6,
    kColorSelectedDirBack = 7,
    kColorPathBarBack = 8,
    kColorActivePathBarBack = 9,
    kColorStatusText = 10,
    kColorPathBarText = 11,
    kColorActivePathBarText = 12,
};
inline constexpr int kColorSlots = 13;

constexpr int32_t Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Slots of `CommandPaths`.
enum CommandPathSlot : int {
    kPathAsciiEditor = 0,
    kPathAsciiViewer = 1,
    kPathHexEditor = 2,
    kPathHexViewer = 3,
    kPathAntiVirus = 4,
    kPathArj = 5,
    kPathPkZip = 6,
    kPathUnZip = 7,
    kPathLha = 8,
    kPathRar = 9,
    kPathJar = 10,
    kPathAce = 11,
};
inline constexpr int kCommandPathSlots = 12;
inline constexpr int CommandPathLast = 11;

// Slots of `ArchiverOptions`: ARJ, ZIP, LHA, RAR, JAR, ACE, Z, TAR, UHA, 7Z.
inline constexpr int kArchiverOptionSlots = 10;

// Default bank size and the spare buttons kept past `ButtonCount`.
inline constexpr int16_t kDefaultButtonCount = 96;
inline constexpr int kSpareButtons = 30;
// Buttons dimensioned at start-up (0 to 141); 0 to ButtonCount + 28 get the grey back.
inline constexpr int kStartupButtonSlots = 142;
inline constexpr int32_t kDefaultButtonBack = Rgb(191, 191, 191);

// The status timer's interval while no settings file has set one (ms).
inline constexpr int16_t kUsualTimerInterval = 2500;

// The built-in encode key: a setting of the build.
inline constexpr std::string_view kBuiltInEncodeKey = "Zarvik default encoding passphrase";

struct Options {
    Options();
    bool operator==(const Options&) const = default;

    // ---- settings file state -----------------------------------------------------
    std::string ConfigFile;       // path of the settings file
    int16_t ConfigChanged = 0;    // an editor changed something since the last load or save
    int16_t ReloadPending = 0;    // "*!LoadConfig" asks the configuration menu to reload
    int16_t LoadingLayout = 0;    // -1 while the head of the file is read: no layout pass
    int16_t FileTypeCommandsStale = 0;  // -1: the file-type editor refills its command list

    // ---- head ---------------------------------------------------------------------
    std::array<int32_t, kColorSlots> Colors{};
    int16_t KeyLineToClick = 1;              // flag option 0
    int16_t FollowKeypress = 1;              // 1
    int16_t UseDOS83Names = 0;               // 2
    int16_t DisableDirectoryBuffering = 0;   // 3
    int16_t UseShiftForMultiSelect = 0;      // 4
    std::array<std::string, 2> StartupDir;  // per side: start directory, "CURRENT" or "HOME"
    std::array<std::string, kCommandPathSlots> CommandPaths;

    // ---- file types ---------------------------------------------------------------
    // Entries 0 to FileTypeCount - 1; the table is sized FileTypeCapacity + 1.
    std::vector<FileTypeDef> FileTypes;
    int32_t FileTypeCount = 2;
    int32_t FileTypeCapacity = 10;

    // ---- drive list: drive rows first, then the user-defined paths -----------------
    std::array<DriveEntry, kDriveListRows> DriveList;
    int16_t DriveListCount = 0;

    // ---- button bank: Buttons[button][layer] ----------------------------------------
    std::vector<ButtonPair> Buttons;
    int16_t ButtonCount = kDefaultButtonCount;  // last button index in use

    // ---- body -----------------------------------------------------------------------
    double BankExtraHeight = 0;              // extra height of the button area (pixels)
    int16_t RenameToMove = 1;                // flag option 6
    int16_t ReReadAlways = 0;                // 7
    int16_t ShortcutCapture = 1;             // button editor records key presses
    int16_t UseFiletypeColor = 1;            // 8
    int32_t MainBackColor = Rgb(200, 200, 200);
    int16_t BufferCount = 10;                // stored listings per side
    int16_t AlwaysIgnoreReadOnly = 0;        // 9
    int16_t UseParentInArchives = 1;         // 10
    int16_t ReReadIfSame = 0;                // 11
    int16_t KeepDefectiveFiles = 0;          // 12, not stored in the file
    int16_t StayInArchiveRequester = 0;      // 13
    int16_t ParentFromRootShowsDrives = 0;   // 14
    int16_t ButtonRows = 5;
    int16_t ButtonColumns = 6;
    int16_t ButtonVGap = 3;
    int16_t ButtonHGap = 4;
    int16_t BankReserved = 10;  // kept only for its line
    int16_t SaveWindowPosition = 0;          // 15
    float SavedWindowTop = 0;                // twips
    float SavedWindowLeft = 0;
    int16_t KeepExtracted = 0;               // 16
    std::string TempDir;                     // start-up sets it from the environment (temp)
    int16_t StickAtPosOnReread = 0;          // 17
    int16_t ExitAtOnce = 0;                  // 18
    int16_t DeleteNotEmptyDirs = 0;          // 19
    int16_t AllowPictures = 0;               // 26
    std::string LanguageFile;                // loaded at the end of every settings load
    int16_t DividerPercent = 0;              // divider offset from the middle, percent
    int16_t ReplaceAll = 0;                  // 20
    int16_t ArchiveAutoCheck = 1;            // 21
    int16_t TimerDisabled = 0;               // 5
    int32_t Chunk = 65536;                   // copy block size
    std::string DeEncodeKey{kBuiltInEncodeKey};
    int16_t DirectDragDrop = 0;              // 23
    int16_t AutoRefresh = 0;                 // 24 (change notification)
    // Change notification as it was when the configuration menu opened: while the menu
    // holds `AutoRefresh` off, option 24 of the options window edits this instead, and a
    // save writes it.
    int16_t AutoNotification = 0;
    int16_t ChangeNotificationHeld = 0;      // -1 while the menu holds it
    int16_t ReReadDriveNames = 0;            // 25
    int16_t ByteDisplay = 2;                 // 0 bytes, 1 KB, 2 MB
    int16_t LineHeight = 14;                 // row height in pixels
    int16_t DirFontSize = 10;
    std::string DirFontName = "Courier";
    int16_t AutoSenseNameLength = 0;         // 22
    int16_t DirectExtract = 0;               // 27
    int16_t TestMode = 0;                    // 28
    std::array<std::string, kArchiverOptionSlots> ArchiverOptions;
    int16_t NoTooltipsInDirWindow = 1;       // 29
    int16_t ShowBytesPerSec = 1;             // 30
    int16_t SetAFlag = 0;                    // 31
    int16_t DisableContentCheck = 1;         // 32
    int16_t ThirdButtonAction = 0;           // 0 nothing, 1 pop-up menu, k + 1 command k
    int16_t RightButtonPopup = 0;            // 33
    int16_t EnableKSeparators = 0;           // 34
    int16_t DisablePathLogging = 0;          // 35
    int16_t EnterInvalidArchives = 1;        // 36
    int16_t AutoAdjustDisplayWidth = 1;      // 37
    int16_t DrawBorder = 1;                  // 38
    double DoubleClickTime = 0.5;            // seconds
    int16_t WINDelay = 700;                  // ms after starting a Windows program
    int16_t DOSDelay = 2500;                 // ms between polls of a running batch file
    int16_t UseStoredNetworkInfo = 0;        // 39
    int16_t TimerInterval = 0;               // ms; 0 until a settings file sets it (then 2500)
    std::string WatchButton = "-1";          // "n", "n.5" or "-1"
    int16_t NoPKZip = 0;
    int16_t UseTrayWhenMinimized = 0;        // 40
    int16_t AllowWriteAccessOnCD = 0;        // 41
    int16_t ButtonsAtTop = 0;                // 42
    int16_t UseSliders = 0;                  // 0 both, 1 left, 2 right
    float DriveWindowLeft = 0;               // twips
    float DriveWindowTop = 0;
    float DriveWindowWidth = 500;
    float DriveWindowHeight = 0;             // start-up sets the screen height
    int16_t DriveWindowVisible = 0;
    int16_t AutoNotifyIgnoreSelected = 0;    // 43
    int16_t UseWinRarForZip = 0;
    int16_t DirFontBold = 0;
    int16_t DirFontItalic = 0;
    int16_t DoNotSetNewSizeOnCopyToISO = 0;  // 44
    int16_t HideSystemFiles = 0;             // 45
    int16_t AutoISOOffsetCalculation = 1;    // 46
    int16_t ShowDynamicRate = 1;             // 47
    int16_t AllowCompareOfDifferentSizes = 0;  // 48
    int16_t DoNotUseDllToAccessFiles = 0;    // 49
    int32_t UseWindowMessages = 0;           // 50
    int32_t SortLimit = 0;                   // listings this long stay unsorted; 0 no limit
    int32_t SpeedLimit = 0;                  // KB per second; 0 none
    int32_t ISOOffset = 0;                   // where sector 0 lies in an image without "CD001" marks
    int32_t ISOAddress = 0;                  // sector number taken off every extent read from an image

    // ---- pop-up menu ------------------------------------------------------------------
    std::vector<PopupEntry> PopupEntries;  // entries 0 to PopupCapacity
    int16_t PopupCount = 0;
    int16_t PopupCapacity = 0;

    // ---- filter ---------------------------------------------------------------------
    HistoryList FilterHistory;  // Count 1, Items(0) "*", NoLog 1
    std::string FilterPattern;

    // ---- window places per screen resolution (row 0: the plain lines of the last load)
    std::vector<WindowSizeRow> MainWindowSizes;
    std::vector<WindowSizeRow> DriveWindowSizes;

    // ---- options only "*!Set" reaches -------------------------------------------------
    int16_t WatchButtonEnable = 0;
    int16_t MasterMode = 0;          // -1 on
    int32_t SleepAfterRead = 0;      // pause passed to the block reads of file operations
    int32_t PdfStreamSize = 0;       // smallest stream "*!PDFDestream" extracts
    int32_t CounterIncrement = 1;    // step of the counter placeholder
    int32_t Counter = 0;             // value of the counter placeholder
    int16_t CounterDigits = 0;       // digits of the counter placeholder (0: as many as needed)

    // ---- mirrors of windows and controls carried by the file --------------------------
    float MainWindowLeft = 0;          // twips, the main window's place
    float MainWindowTop = 0;
    float MainWindowWidth = 5000;
    float MainWindowHeight = 5000;
    int16_t MainWindowState = 0;       // 0 normal, 1 minimised, 2 maximised
    int16_t AlwaysOnTop = 0;           // `CheckAlwaysOnTop`
    int16_t ArchiveWait = 1;           // `CheckWait` of the archive requester
    int16_t ArchiveKeypress = 0;       // `CheckKey`
    std::string ArchiveOptionText;     // `TextAH`
    std::string ArchiverChoice = "ARJ";  // `ComboArchiver`
    float PopupWindowHeight = 3375;    // `FormContext`, twips
    float PopupWindowWidth = 2370;
};

// The 51 flag options of the options window. Option i has the caption `LanguageText`
// 600 + i; `Key` is its "*!Set" key, empty when "*!Set" does not reach it.
struct FlagOptionInfo {
    std::string_view Key;
    int16_t Options::*Variable;  // nullptr for option 50, which is 32-bit
};
inline constexpr int kFlagOptionCount = 51;
// Option 24, change notification, which the options window shows as `AutoNotification`.
inline constexpr int kAutoNotificationOption = 24;
extern const std::array<FlagOptionInfo, kFlagOptionCount> FlagOptions;
// The variable of flag option i as a 32-bit value (reads option 50 too).
int32_t GetFlagOption(const Options& o, int i);
void SetFlagOption(Options& o, int i, int32_t value);

// The interval the status timer runs with: an unset `TimerInterval` (0) means the usual one.
inline int16_t TimerIntervalInUse(const Options& o) {
    return o.TimerInterval > 0 ? o.TimerInterval : kUsualTimerInterval;
}

// Sets the default bank: button 6 + i of layer 0 runs internal command i (1 to 135)
// with the command's description as its caption. `descriptions` is indexed by command code.
void SetDefaultBank(Options& o, std::span<const std::string> descriptions);

}  // namespace zarvik
