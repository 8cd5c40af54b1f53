#pragma once
// What the main window offers the subsystems below it: the status line, the path boxes,
// the scroll bars, the output list, the check boxes that options mirror, and the window's
// place and state. The stand-in (no main window yet, or a test without one) does nothing
// and answers with empty values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

struct Options;

enum class MainWindowState { Normal, Minimized, Maximized };
enum class ScrollBarKind { Vertical, Horizontal };

struct ScrollBarState {
    int32_t Value = 0;
    int32_t Max = 0;
};

class MainView : public Port {
public:
    explicit MainView(App& app, bool null = true) : Port("Main window", null), app_(app) {}

    // ---- status line and output list
    virtual void SetStatusText(std::string_view /*text*/) {}
    virtual bool OutputListVisible() const { return false; }
    virtual void HideOutputList() {}
    // Empties the output list `List`, fills it with the lines and makes it visible.
    virtual void ShowOutputList(const std::vector<std::string>& /*lines*/) {}
    virtual std::vector<std::string> OutputListLines() const { return {}; }

    // ---- path boxes `TextCurDir`(side)
    virtual std::string PathBoxText(int /*side*/) const { return {}; }
    // Sets the text with the caret at its end.
    virtual void SetPathBoxText(int /*side*/, std::string_view /*text*/) {}
    virtual void FocusPathBox(int /*side*/) {}
    // Gives the active side's path box the focus and locks it.
    virtual void ShowActualSide() {}

    // ---- scroll bars `VerticalScroll`(side) and `HorizontalScroll`(side)
    virtual ScrollBarState Scroll(int /*side*/, ScrollBarKind /*kind*/) const { return {}; }
    virtual void SetScrollMax(int /*side*/, ScrollBarKind /*kind*/, int32_t /*max*/) {}
    virtual void SetScrollValue(int /*side*/, ScrollBarKind /*kind*/, int32_t /*value*/) {}

    // ---- rows
    // Pixel width of a text in the row font.
    virtual int32_t RowTextWidth(std::string_view /*text*/) const { return 0; }
    // A new listing forgets the typed letters and the pending presses.
    virtual void ClearRowInput() {}

    // ---- check boxes mirrored by options
    virtual bool FilterChecked() const { return false; }
    virtual void SetFilterBox(int16_t /*value*/) {}  // `CheckFilter`
    virtual void SetAlwaysOnTop(int16_t /*value*/) {}  // `CheckAlwaysOnTop`, runs its click
    virtual void ToggleTreeFiles() {}  // `CheckTreeFiles`, runs its click

    // ---- the window
    virtual MainWindowState WindowState() const { return MainWindowState::Normal; }
    virtual void SetWindowState(MainWindowState /*state*/) {}
    // Moves and sizes the main window; fields left empty stay.
    virtual void MoveMainWindow(std::optional<float> /*left*/, std::optional<float> /*top*/,
                                std::optional<float> /*width*/, std::optional<float> /*height*/) {}
    virtual void HideMainWindow() {}
    virtual void SetTimerInterval(int32_t /*interval*/) {}  // `ZarvTimer`
    virtual void ApplyRowFont() {}
    virtual void ApplyBackColors() {}
    virtual void FixSmallControlSizes() {}
    // The resize handling: lays the whole window out.
    virtual void LayoutMainWindow() {}
    // The bank cells to match columns x rows, and the bank's sliders.
    virtual void LoadButtons() {}
    virtual void SetSliderMain() {}
    // Copies the state of the windows the settings file carries into their mirrors in
    // `Options` (main window place and state, always on top) before the file is written.
    virtual void GatherWindowValues(Options& /*o*/) const {}

protected:
    App& app_;
};

}  // namespace zarvik
