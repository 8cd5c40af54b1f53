#pragma once
// The main window as the subsystems below it reach it.
#include "shared/ports/main_view.h"

namespace zarvik {

class FormMain;

class MainViewProvider final : public MainView {
public:
    MainViewProvider(App& app, FormMain& form) : MainView(app), form_(form) {}

    void SetStatusText(std::string_view text) override;
    bool OutputListVisible() const override;
    void HideOutputList() override;
    void ShowOutputList(const std::vector<std::string>& lines) override;
    std::vector<std::string> OutputListLines() const override;
    void SelectLastOutputLine() override;
    std::string PathBoxText(int side) const override;
    void SetPathBoxText(int side, std::string_view text) override;
    void FocusPathBox(int side) override;
    void ShowActualSide() override;
    void FocusScrollBar(int side) override;
    bool MainWindowEnabled() const override;
    ScrollBarState Scroll(int side, ScrollBarKind kind) const override;
    void SetScrollMax(int side, ScrollBarKind kind, int32_t max) override;
    void SetScrollValue(int side, ScrollBarKind kind, int32_t value) override;
    void RedrawSide(int32_t top) override;
    void RedrawBothSides() override;
    void ShowCursorLine(int side) override;
    void HideCursorLine(int side) override;
    void SetTopLine(int32_t& top, int16_t& force) override;
    int32_t RowTextWidth(std::string_view text) const override;
    void ClearRowInput() override;
    void SetControlText(std::string_view control, int element, ControlTextProperty property,
                        const std::string& text) override;
    bool FilterChecked() const override;
    bool TreeFilesChecked() const override;
    void SetFilterBox(int16_t value) override;
    void SetAlwaysOnTop(int16_t value) override;
    void ToggleTreeFiles() override;
    MainWindowState WindowState() const override;
    void SetWindowState(MainWindowState state) override;
    void MoveMainWindow(std::optional<float> left, std::optional<float> top, std::optional<float> width,
                        std::optional<float> height) override;
    void HideMainWindow() override;
    void SetTimerInterval(int32_t interval) override;
    bool TimerEnabled() const override;
    void SetTimerEnabled(bool enabled) override;
    bool ModalChecked() const override;
    void ApplyRowFont() override;
    void ApplyBackColors() override;
    void FixSmallControlSizes() override;
    void LayoutMainWindow() override;
    void LoadButtons() override;
    void SetSliderMain() override;
    std::optional<MainWindowValues> WindowValues() const override;
    void PressKey(int keyCode, int shift) override;

private:
    FormMain& form_;
};

}  // namespace zarvik
