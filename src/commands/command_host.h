#pragma once
// What the command dispatcher needs of the main window: its status line, output list, path
// boxes, scroll bars, message boxes and window state. The main window implements it; tests
// give a fake that records what was shown.
#include <cstdint>
#include <string>

#include "shared/ports/main_view.h"

namespace zarvik {

class CommandHost {
public:
    virtual ~CommandHost() = default;

    // `TextStatusbar`.
    virtual void SetStatusText(const std::string& text) = 0;
    // A message box with only an OK button and the application's title.
    virtual void ShowMessage(const std::string& text) = 0;

    // The output list `List`.
    virtual bool OutputListVisible() const = 0;
    virtual void HideOutputList() = 0;

    // `TextCurDir`(side).
    virtual std::string PathBoxText(int side) const = 0;
    virtual void SetPathBoxText(int side, const std::string& text) = 0;

    // `VerticalScroll`(side) and `HorizontalScroll`(side).
    virtual ScrollBarState VerticalScroll(int side) const = 0;
    virtual void SetVerticalScrollValue(int side, int32_t value) = 0;
    virtual ScrollBarState HorizontalScroll(int side) const = 0;
    virtual void SetHorizontalScrollValue(int side, int32_t value) = 0;

    virtual MainWindowState WindowState() const = 0;
    virtual void SetWindowState(MainWindowState state) = 0;
    // Puts the main window at the bottom of the window order when "always in back" is ticked.
    virtual void KeepWindowInBack() = 0;

    // The path log window `FormLogPath` and the floating drive window `FormDrives2`.
    virtual bool PathLogWindowVisible() const = 0;
    virtual void ShowPathLogWindow(bool show) = 0;  // shown modeless where it stands
    virtual void ShowDriveWindow() = 0;             // modeless, where it stands

    // Waits the given time while pending window events run.
    virtual void Pause(int milliseconds) = 0;
};

}  // namespace zarvik
