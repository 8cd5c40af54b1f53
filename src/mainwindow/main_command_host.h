/*
 * Adapts App to the CommandHost interface, so that code written against the interface reaches the
 * status line, scroll bars and windows without knowing App. Each override is a plain forward, and
 * nothing is cached here.
 */
#pragma once
// The command dispatcher's view of the program, passed on to the providers.
#include "commands/command_host.h"

namespace zarvik {

struct App;

class MainCommandHost : public CommandHost {
public:
    explicit MainCommandHost(App& app) : app_(app) {}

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
    bool PathLogWindowVisible() const override;
    void ShowPathLogWindow(bool show) override;
    void ShowDriveWindow() override;
    void Pause(int milliseconds) override;

private:
    // Held by reference and not owned: App must outlive this host.
    App& app_;
};

}  // namespace zarvik
