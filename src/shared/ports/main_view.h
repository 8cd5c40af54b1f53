#pragma once
// What the main window alone knows and offers the subsystems below it: the status line, the
// output list, the focus, the row font's metrics, the language's texts for its controls and
// the window's place and state. What it shows of the listings (rows, cursor frame, scroll
// bars, path boxes, the sides' status lines) it learns from the listings' change events
// (dirwindows/listing_events.h) and draws itself; what it shows of the options and its
// switches from `OptionsApplied` (shared/window_options.h). Nothing here orders a redraw.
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

// The settings file's window state: 0 normal, 1 minimised, 2 maximised.
inline MainWindowState WindowStateOfCode(int16_t state) {
    return state == 1 ? MainWindowState::Minimized : state == 2 ? MainWindowState::Maximized : MainWindowState::Normal;
}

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
    // Empties the output list `List`, fills it with the lines and makes it visible; with
    // newestInView its last line is selected, so that a growing list keeps it in view.
    virtual void ShowOutputList(const std::vector<std::string>& lines, bool newestInView = false) = 0;
    virtual std::vector<std::string> OutputListLines() const = 0;

    // ---- path boxes `TextCurDir`(side) and focus
    // A text other than the side's place, shown in its path box while the user is asked about
    // it (the box shows `CurrentPath` again when the side's path next changes).
    virtual void SetPathBoxText(int side, std::string_view text) = 0;
    // Gives the side's path box the focus; it is then the one that had the focus last.
    virtual void FocusPathBox(int side) = 0;
    // Gives the active side's path box the focus and locks it.
    virtual void ShowActualSide() = 0;
    // The side's vertical scroll bar takes the keyboard focus.
    virtual void FocusScrollBar(int side) = 0;
    // False while a modal window of the program keeps the main window from input.
    virtual bool MainWindowEnabled() const = 0;

    // Pixel width of a text in the row font.
    virtual int32_t RowTextWidth(std::string_view text) const = 0;
    // The language's text for a control of the window (the element of a control array, or -1).
    virtual void SetControlText(std::string_view control, int element, ControlTextProperty property,
                                const std::string& text) = 0;

    // ---- the window
    virtual MainWindowState WindowState() const = 0;
    virtual void SetWindowState(MainWindowState state) = 0;
    // Moves and sizes the main window; fields left empty stay.
    virtual void MoveMainWindow(std::optional<float> left, std::optional<float> top,
                                std::optional<float> width, std::optional<float> height) = 0;
    virtual void HideMainWindow() = 0;
    virtual void SetTimerInterval(int32_t interval) = 0;  // `ZarvTimer`
    // Starts or stops `ZarvTimer`; returns whether it ran before.
    virtual bool SetTimerEnabled(bool enabled) = 0;
    // What the window shows of the values the settings file carries; their mirrors in the
    // options take them before the file is written. Nothing without a main window.
    virtual std::optional<MainWindowValues> WindowValues() const = 0;
    // A key pressed on the main window (its KeyDown), as commands simulate keys.
    virtual void PressKey(int keyCode, int shift) = 0;

protected:
    App& app_;
};

}  // namespace zarvik
