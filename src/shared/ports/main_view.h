#pragma once
// What the main window offers the subsystems below it: the status line, the path boxes,
// the scroll bars, the output list, the check boxes that options mirror, and the window's
// place and state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/language.h"
#include "shared/ports/port.h"
#include "shared/window_place.h"

namespace zarvik {

enum class MainWindowState { Normal, Minimized, Maximized };
enum class ScrollBarKind { Vertical, Horizontal };

// The settings file's window state: 0 normal, 1 minimised, 2 maximised.
inline MainWindowState WindowStateOfCode(int16_t state) {
    return state == 1 ? MainWindowState::Minimized : state == 2 ? MainWindowState::Maximized : MainWindowState::Normal;
}

struct ScrollBarState {
    int32_t Value = 0;
    int32_t Max = 0;
};

// What the settings file carries of the main window: its place, its state (0 normal,
// 1 minimised, 2 maximised) and `CheckAlwaysOnTop`.
struct MainWindowValues {
    WindowPlace Place;
    int16_t State = 0;
    int16_t AlwaysOnTop = 0;
};

class MainView : public Port {
public:
    explicit MainView(App& app) : Port("Main window"), app_(app) {}

    // ---- status line and output list
    virtual void SetStatusText(std::string_view text) = 0;
    virtual bool OutputListVisible() const = 0;
    virtual void HideOutputList() = 0;
    // Empties the output list `List`, fills it with the lines and makes it visible.
    virtual void ShowOutputList(const std::vector<std::string>& lines) = 0;
    virtual std::vector<std::string> OutputListLines() const = 0;
    // Selects the output list's last line, so that a growing list keeps its newest line in view.
    virtual void SelectLastOutputLine() = 0;

    // ---- path boxes `TextCurDir`(side)
    virtual std::string PathBoxText(int side) const = 0;
    // Sets the text with the caret at its end.
    virtual void SetPathBoxText(int side, std::string_view text) = 0;
    // Gives the side's path box the focus; it is then the one that had the focus last.
    virtual void FocusPathBox(int side) = 0;
    // Gives the active side's path box the focus and locks it.
    virtual void ShowActualSide() = 0;
    // The side's vertical scroll bar takes the keyboard focus.
    virtual void FocusScrollBar(int side) = 0;
    // False while a modal window of the program keeps the main window from input.
    virtual bool MainWindowEnabled() const = 0;

    // ---- scroll bars `VerticalScroll`(side) and `HorizontalScroll`(side)
    virtual ScrollBarState Scroll(int side, ScrollBarKind kind) const = 0;
    virtual void SetScrollMax(int side, ScrollBarKind kind, int32_t max) = 0;
    virtual void SetScrollValue(int side, ScrollBarKind kind, int32_t value) = 0;

    // ---- rows
    // The redraw entry point: drive figures, rows, the active path box, an immediate repaint.
    virtual void RedrawSide(int32_t top) = 0;
    // Both windows at their top lines, the inactive one first, with a recount of the drives.
    virtual void RedrawBothSides() = 0;
    // The cursor frame on the side's cursor row (none on an empty side), and off again.
    virtual void ShowCursorLine(int side) = 0;
    virtual void HideCursorLine(int side) = 0;
    // The active side's top line, clamped; kept only when forced or when the option to
    // stick at the position on a re-read is on. The clamped value is written back.
    virtual void SetTopLine(int32_t& top, int16_t& force) = 0;
    // Pixel width of a text in the row font.
    virtual int32_t RowTextWidth(std::string_view text) const = 0;
    // A new listing forgets the typed letters and the pending presses.
    virtual void ClearRowInput() = 0;

    // The language's text for a control of the window (the element of a control array, or -1).
    virtual void SetControlText(std::string_view control, int element, ControlTextProperty property,
                                const std::string& text) = 0;

    // ---- check boxes mirrored by options
    virtual bool FilterChecked() const = 0;
    virtual void SetFilterBox(int16_t value) = 0;    // `CheckFilter`
    virtual void SetAlwaysOnTop(int16_t value) = 0;  // `CheckAlwaysOnTop`, runs its click
    virtual void ToggleTreeFiles() = 0;              // `CheckTreeFiles`, runs its click
    virtual bool TreeFilesChecked() const = 0;       // `CheckTreeFiles`: trees list files too

    // ---- the window
    virtual MainWindowState WindowState() const = 0;
    virtual void SetWindowState(MainWindowState state) = 0;
    // Moves and sizes the main window; fields left empty stay.
    virtual void MoveMainWindow(std::optional<float> left, std::optional<float> top,
                                std::optional<float> width, std::optional<float> height) = 0;
    virtual void HideMainWindow() = 0;
    virtual void SetTimerInterval(int32_t interval) = 0;  // `ZarvTimer`
    virtual bool TimerEnabled() const = 0;                // `ZarvTimer`
    virtual void SetTimerEnabled(bool enabled) = 0;
    virtual bool ModalChecked() const = 0;                // `CheckModal` ("Copy in Multitasking")
    virtual void ApplyRowFont() = 0;
    virtual void ApplyBackColors() = 0;
    virtual void FixSmallControlSizes() = 0;
    // The resize handling: lays the whole window out.
    virtual void LayoutMainWindow() = 0;
    // The bank cells to match columns x rows, and the bank's sliders.
    virtual void LoadButtons() = 0;
    virtual void SetSliderMain() = 0;
    // What the window shows of the values the settings file carries; their mirrors in the
    // options take them before the file is written. Nothing without a main window.
    virtual std::optional<MainWindowValues> WindowValues() const = 0;
    // A key pressed on the main window (its KeyDown), as commands simulate keys.
    virtual void PressKey(int keyCode, int shift) = 0;

protected:
    App& app_;
};

}  // namespace zarvik
