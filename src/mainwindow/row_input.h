#pragma once
// The state that keyboard and mouse input on the directory rows keep between events, and what
// that input calls in pieces that live elsewhere. Their owners fill the hooks in; an empty
// hook is a step that is skipped.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zarvik {

struct App;

struct RowInputHooks {
    // The hotkey dispatcher of the button bank: the first button whose shortcut names this key
    // with this shift state runs.
    std::function<void(int shift, int keyCode)> ExecuteHotkey;
    // The game's key handler (a copy of the key code).
    std::function<void(int keyCode)> TetrisKey;
    // The drive pop-up `FormDrives`, placed with its centre at (x, y) in screen twips and shown
    // modally; it leaves the chosen row in `RequestText`, or the empty text.
    std::function<void(int32_t x, int32_t y)> ShowDrivePopup;
    // The user's pop-up menu `FormContext` for the pointer at (x, y) in screen twips: placed with
    // its upper left corner 200 twips left of and 100 twips above it, shown modally; the result
    // is the window's tag ("" no choice, a command number, or "+" and a button number with
    // ".5" for the right-button layer).
    std::function<std::string(int32_t x, int32_t y)> ShowPopupMenu;
    // Esc on the shown output list: as a right click on it (hides it, focuses the path box).
    std::function<void()> CloseOutputList;
    // Opens `OpenedEntry` of the active side with the file-type action of `FileTypeAction`.
    std::function<void()> OpenByFileType;
    // Shows the folder `ArchivePath` of the active side's archive or image listing.
    std::function<void(const std::string& archivePath)> DisplayArchiveInWindow;
    // ISO and FCD images: reads the directory of the member named `memberName` + "/" into the
    // active side's archive listing (the member's data offset locates it).
    std::function<void(const std::string& memberName)> ReadImageDirectory;
    // Both buttons pressed on a selected row: the row label (index) starts a drag of the selection.
    std::function<void(int labelIndex)> StartRowDrag;
    // Drag painting of the selection and scrolling when the pointer leaves the rows.
    std::function<void(int row, int button, int shift, double x, double y)> DragSelectScroll;
    // Removes the border of a highlighted bank button, if any.
    std::function<void()> ClearHoveredButton;
};


// The time of day in seconds, with fractions, from the input clock.
double InputTimeOfDay(const App& app);

// A new listing forgets the typed letters and the pending presses.
void ClearRowInput(App& app);

}  // namespace zarvik
