#pragma once
// The main window as the command dispatcher sees it.
#include "commands/command_host.h"

namespace zarvik {

class FormMain;

class MainCommandHost : public CommandHost {
public:
    explicit MainCommandHost(FormMain& form) : form_(form) {}

    void SetStatusText(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    bool OutputListVisible() const override;
    void HideOutputList() override;
    std::string PathBoxText(int side) const override;
    void SetPathBoxText(int side, const std::string& text) override;
    ScrollBarState VerticalScroll(int side) const override;
    void SetVerticalScrollValue(int side, int32_t value) override;
    ScrollBarState HorizontalScroll(int side) const override;
    void SetHorizontalScrollValue(int side, int32_t value) override;
    MainWindowState WindowState() const override;
    void SetWindowState(MainWindowState state) override;
    void KeepWindowInBack() override;
    // The path log window is not built yet: it is never shown.
    bool PathLogWindowVisible() const override { return false; }
    void ShowPathLogWindow(bool) override {}
    void ShowDriveWindow() override;
    void Pause(int milliseconds) override;

private:
    FormMain& form_;
};

}  // namespace zarvik
