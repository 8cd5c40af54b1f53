#pragma once
// What the options window does when it is hidden: every field that was not stored at once is
// read, checked and limited, stored into the settings, and what must take effect is applied.
// `PlanOptionsStoring` decides all of it from what the window shows, without touching
// anything; `ApplyOptionsStoring` carries the plan out, step by step in its order.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/option_changes.h"
#include "shared/options.h"

namespace zarvik {

struct App;

// The window's controls as they stand when it is hidden.
struct OptionsFormFields {
    std::string NrOfBuffers;
    std::vector<std::string> DriveRows;  // `ComboConfig`: a root, or a root, ">" and a name
    std::array<std::string, 2> Startup;
    std::string Password;
    std::string TempPath;  // the edit text of `ComboTempPath`
    std::array<std::string, kCommandPathSlots> ConfigPaths;
    BankGrid BankBars;  // `HScroll1` .. `HScroll4`
    std::array<int16_t, kFlagOptionCount> OptionFlags{};  // the ticks of `ListOptions`
    std::string TimerInterval;
    std::string SortLimit;
    std::string SpeedLimit;
    std::string DOSDelay;
    std::string WINDelay;
    std::string DCTime;  // milliseconds
    std::string WatchButton;
    int WatchTicked = 0;
    int32_t BackColor = 0;  // the window's own back colour
    std::string ISOOffset;
    std::string ISOAddress;
    std::array<std::string, 2> DisplayWidth;
    std::string Chunk;
    // The example line `LabelLine`.
    std::string LineFontName;
    double LineFontSize = 10;
    bool LineFontBold = false;
    bool LineFontItalic = false;
    double LineHeightTwips = 210;
    int ThirdButtonRow = -1;  // -1: no row chosen
    int NoPKZip = 0;
    int RarForZip = 0;
    int UseSlidersRow = -1;
};

// What the plan needs from outside the window.
struct OptionsStoreContext {
    const Options* Settings = nullptr;  // as they are before the window stores anything
    std::function<bool(std::string_view path)> Reachable;  // nothing is reachable when unset
    std::string SavedTempDir;    // `TempDir` when the window became active
    double TwipsPerPixelY = 15;
};

// The steps that change something, in the order they run.
enum class OptionsStep {
    PopupMenu,        // the pop-up menu window in line with the entries
    AskBufferCount,   // the question; OK stores `NewBufferCount` and empties the buffer rings
    StorePaths,       // `Paths`
    BankLayout,       // `Bank`, then the bank's cells, sliders and buttons; the layout is due
    StoreValues,      // `Values` and the display widths
    StatusTimer,      // the status timer takes the new interval
    RowFont,          // the row font changed: the rows are laid out anew
};

struct OptionsStoring {
    std::vector<OptionsStep> Steps;
    int16_t NewBufferCount = 0;
    OptionsWindowPaths Paths;
    BankGrid Bank;
    OptionsWindowValues Values;
    std::array<int16_t, 2> DisplayWidth{};
    // Boxes whose text a limit rewrote: the timer interval and the two delays.
    std::optional<std::string> TimerText;
    std::optional<std::string> DOSDelayText;
    std::optional<std::string> WINDelayText;
};

OptionsStoring PlanOptionsStoring(const OptionsFormFields& form, const OptionsStoreContext& ctx);

// What the main window lays out anew after the configuration menu has closed.
struct OptionsApplied {
    bool LayoutChanged = false;
    bool RowFontChanged = false;
};
OptionsApplied ApplyOptionsStoring(App& app, const OptionsStoring& plan);

// The number at the start of a box's text (blanks skipped, 0 when there is none), rounded half
// to even, and held within lo..hi however large it was.
int32_t BoxNumber(std::string_view text, double lo, double hi);

}  // namespace zarvik
