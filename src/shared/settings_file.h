#pragma once
// The settings file "Zarvik.cfg": plain text, one value per line in a fixed order, read and
// written by position. `ReadSettings` and `WriteSettings` move the values between the text
// and memory and touch nothing else; `LoadConfiguration` and `SaveConfiguration` do the
// whole job around them: the file, the windows and controls, the language file.
// The lines themselves, their order, kinds and limits, are the table of settings_fields.h.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/options.h"
#include "shared/window_place.h"
#include "shared/window_size_row.h"

namespace zarvik {

struct App;
struct Options;

inline constexpr std::string_view kSettingsHeaderV1 = "Zarvik Configuration file";
inline constexpr std::string_view kSettingsHeaderV4 = "Zarvik Configuration file V4";
inline constexpr std::string_view kDefaultConfigFileName = "Zarvik.cfg";
// The archivers of the archive requester's list, in list order.
inline constexpr std::string_view kArchiverNames[] = {"ARJ", "ZIP", "LHA", "RAR", "JAR",
                                                     "ACE", "Z",   "TAR", "UHA", "7Z"};
// The last button index a file may give: the spare buttons past it still have 16-bit
// numbers, and the bank's set-up never makes more, so whatever is saved reads back.
inline constexpr int kMaxButtonCount = 32767 - kSpareButtons - 1;
// Every cell of the grid is a label of the main window and holds a button; the bank editor
// offers no larger grid, and a file that asks for one is taken as damaged.
inline constexpr int kMaxBankCells = 20000;

// ---- number lines --------------------------------------------------------------------

// A number line as a 16-bit or 32-bit value: the leading number (blanks ignored, 0 when
// there is none), rounded half to even; nullopt when it does not fit the range.
std::optional<int16_t> ReadInt16Line(std::string_view line);
std::optional<int32_t> ReadInt32Line(std::string_view line);
// A number line as written: the number text (a blank or "-" in front) and one blank after.
std::string IntegerLine(int64_t value);
std::string DoubleLine(double value);
std::string SingleLine(float value);  // shortest form that reads back as the same float

// ---- reading -------------------------------------------------------------------------

// Effects the reader reached, in file order; the apply step carries them out on the
// windows and controls. A reading error stops before the later ones.
enum SettingsEffect : uint32_t {
    kEffectBufferRing = 1u << 0,       // F12: rebuild the buffer ring
    kEffectArchiveWait = 1u << 1,      // F13
    kEffectArchiveKeypress = 1u << 2,  // F14
    kEffectBankLabels = 1u << 3,       // F22: load the bank labels
    kEffectArchiveText = 1u << 4,      // F31
    kEffectAlwaysOnTop = 1u << 5,      // F35
    kEffectLayoutUnlocked = 1u << 6,   // F38: `LoadingLayout` cleared
    kEffectPopupMenu = 1u << 7,        // F-E: rebuild the pop-up menu
    kEffectPopupSize = 1u << 8,        // F56, F57
    kEffectArchiver = 1u << 9,         // F59 named a listed archiver
    kEffectWindowState = 1u << 10,     // F61
    kEffectNetworkInfo = 1u << 11,     // F80 is exactly 1
    kEffectTimer = 1u << 12,           // F81
    kEffectDriveWindow = 1u << 13,     // F88 to F91
};

// What the reader needs from outside the file.
struct SettingsReadContext {
    int32_t ScreenWidth = 15360;  // twips
    int32_t ScreenHeight = 11520;
    std::string CurrentDirectory;  // for a start directory "CURRENT"
    std::string ProgramDirectory;  // for a start directory "HOME"
    std::string TempFromEnvironment;  // environment variable Temp, for an unreachable `TempDir`
    std::function<bool(std::string_view path)> PathReachable;  // nothing reachable when unset
};

struct SettingsReadResult {
    int Version = 0;         // 1 to 4; 0 when the first line names none
    bool Complete = false;   // read to the end of the drive-window block
    std::string Error;       // why the reading stopped, with its line number
    uint32_t Effects = 0;    // SettingsEffect bits reached
    // Main window width and height as the file's plain lines give them.
    std::string WidthText = "5000";
    std::string HeightText = "5000";

    bool Reached(SettingsEffect e) const { return (Effects & e) != 0; }
};

// Reads the file's bytes (UTF-8, or Windows-1252 when not valid UTF-8; CR LF or CR line
// ends) into `app.Opt` and the per-side values of `app.Sides`, line by line, until the end
// of the window-size blocks or the first reading error. Values after the error keep what
// they had. User paths are appended to the drive list as it stands.
SettingsReadResult ReadSettings(std::string_view bytes, App& app, const SettingsReadContext& ctx);

// Splits every counted drive-list row whose root holds ">": the text after the first ">"
// becomes the row's name, the text before it its root. Rows without ">" stay as they are.
void SplitUserPathNames(Options& o);

// ---- writing -------------------------------------------------------------------------

// The whole file in format V4, CR LF line ends, from `app.Opt` and `app.Sides` as they
// stand (the window mirrors included; the window-size blocks as they are, so store the
// current places first).
std::string WriteSettings(const App& app);

// Updates or appends the row of the given screen size (rows 1 and up; the last matching
// row wins) with the place, each rounded to whole twips, half to even.
void StoreWindowSize(std::vector<WindowSizeRow>& rows, int32_t screenWidth, int32_t screenHeight,
                     const WindowPlace& place);

// ---- the pop-up menu -----------------------------------------------------------------

// The labels the pop-up menu window shows: entries 0 to max(PopupCount - 1, 0).
std::vector<PopupLabel> PopupMenuLabels(const Options& o);
// Makes the labels of the pop-up menu window match the entries.
void BuildPopupMenu(App& app);

// ---- the whole operations -------------------------------------------------------------

// Reads `ConfigFile`, applies it, and ends by loading the configured language file.
// Reports its failures itself (message box, and the reason in the debug log).
void LoadConfiguration(App& app);
// Writes `ConfigFile` in format V4; a temporary file beside it replaces it only when
// complete. Reports its failures itself, and tells whether the file was written (only then
// is `ConfigChanged` cleared).
bool SaveConfiguration(App& app);
// The window places of the current screen resolution.
void StoreMainWindowSize(App& app);
void StoreDriveWindowSize(App& app);
// "*!LoadConfig": `argument` is the command's argument when it was given one.
void LoadConfigCommand(App& app, std::optional<std::string_view> argument);

}  // namespace zarvik
