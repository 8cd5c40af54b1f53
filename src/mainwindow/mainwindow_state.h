#pragma once
// The state of the main window: its caption, screen figures, the bank cells as the layout
// placed them, and what keyboard and mouse input on the rows keep between events. Plain data.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dirwindows/dirwindows_state.h"
#include "mainwindow/bank_geometry.h"
#include "mainwindow/row_input.h"
#include "shared/flag.h"

namespace zarvik {

// The row labels of the main window: 0..99 the left side, 100..199 the right.
inline constexpr int kRowsPerSide = 100;

class FormMain;
namespace ui {
class Form;
}

struct RowInputState {
    int16_t LeftButtonDown = 0;     // -1 while a left press on a row is pending
    int16_t RightButtonDown = 0;    // -1 while a right press on a row is pending
    int16_t RowMouseButton = 0;     // button of the last press on a row: 1, 2 or 4
    double RightDownTime = 0;       // time of day of the last right press on a row
    // The release remembered for the two-click kinds.
    double LastClickTime = -1;
    int16_t LastClickButton = 0;
    int16_t LastClickSide = -1;
    int32_t LastClickIndex = -1;
    double LastRowClickTime = 0;    // last activation by double click, Enter or the drive pop-up
    int16_t DragScrolled = 0;       // -1 when a right-button drag scrolled the window
    int32_t DragSourceRow = -1;     // label index where a drag of rows started
    int16_t RowDragRunning = 0;     // -1 while the selection is dragged: a drop on a row is ours
    std::array<int16_t, 2> RangeDragArmed{-1, -1};
    std::string TypeAheadText;
    double TypeAheadTime = 0;
    // The wheel's acceleration and drag scrolling.
    std::array<int32_t, 2> WheelSteps{};      // acceleration counter of each side
    int32_t WheelLastTime = 0;                // time of day of the previous notch, whole seconds
    int32_t WheelSide = 0;                    // side of the previous notch
    std::array<int16_t, 2> DragPaintValue{};  // selection value a left drag paints: -1 select, 0 deselect
    // Mouse range selection and drag painting of each side.
    std::array<int32_t, 2> SelectAnchor{-1, -1};  // entry a shift-click or drag started from; -1 none
    std::array<int16_t, 2> SelectAnchorValue{};   // selection flag the range takes
    std::array<int16_t, 2> PaintSelecting{-1, -1};  // 0 while a left drag paints the selection
    int16_t CursorWiggle = 1;                 // pixel offset of the next cursor nudge
};


// What the main window has still to draw of one side, gathered from the listing's change
// events since it last drew the side.
struct PendingSideDraw {
    bool Due = false;
    uint8_t Kinds = 0;           // bits 1 << ListingChange
    std::optional<int32_t> Top;  // where the latest change asked the side to be shown from
    // The side was counted while it was the active one (a read of it, also one a command made
    // it active for): its figures take the status line, as its drawing at that moment did.
    bool StatusLine = false;
};

// The main window as the view of the listings: it draws a side once per pass of the event
// loop, however many changes the pass made.
struct ListingViewState {
    std::array<PendingSideDraw, 2> Pending{};
    bool PassDeferred = false;       // a pass that draws the pending sides is deferred
    bool Drawing = false;            // changes the drawing makes itself are not noted
    std::array<int32_t, 2> Draws{};  // how often each side's rows were drawn
    size_t Subscription = 0;         // the window's listener on the change events
};

struct MainFormState {
    FormMain* MainWindow = nullptr;         // the main window with its controls (also `MainForm`)
    ui::Form* MainForm = nullptr;           // the main window as the other windows place themselves on it
    std::string VersionCaption;             // version text and system tag; the main window's caption
    std::string StartedInDirectory;         // current when the program started ("CURRENT")
    std::string ArchiverDllState = "AAAAAA";  // RAR, ZIP, ACE, ARJ, LHA, CAB: "B" library, "A" none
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
    std::string WatchedFileName;            // arrival name of the entry the watch button runs for
    std::string PagingDirectory;            // directory of the swap file, named in the caption
    std::array<std::string, 2> WatchedPath; // the directory each side's change handle watches
    std::array<Flag, 2> WatchChecking{};    // the side is being checked; cleared when a change was handled
    std::array<int32_t, 2> WatchResult{};   // result of the last wait on the side's handle
    std::array<Flag, 2> WatchChanged{};     // a change was seen in the directory the side shows
    // The rows of the directory windows as the layout and the scroll bars place them.
    int32_t VisibleRows = 0;                // rows per window
    std::array<int32_t, 2> HScrollPos{};    // horizontal offset of each side's rows, characters
    std::array<std::string, 2> StatusText;  // each side's status line as its last recount made it
    ListingViewState ListingView;
    // What the configuration menu and its editors changed, applied when the menu closes.
    Flag DirFontChanged = kFalse;           // the row font must be applied again
    Flag LayoutChanged = kFalse;            // the window must be laid out again
    Flag ConfigReloaded = kFalse;           // a settings file was chosen in the menu
};

}  // namespace zarvik
