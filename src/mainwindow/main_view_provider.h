/*
 * Declares the adapter between the abstract MainView interface and the concrete form. Callers hold
 * the interface and speak in sides, text and numbers, while the form's controls stay behind it.
 */
#pragma once
// The main window as the subsystems below it reach it.
#include "shared/ports/main_view.h"

namespace zarvik {

// A forward declaration is enough, since the class only stores a reference; users of this header
// do not pull in the form's controls.
class FormMain;

class MainViewProvider final : public MainView {
public:
    MainViewProvider(App& app, FormMain& form) : MainView(app), form_(form) {}

    void SetStatusText(std::string_view text) override;
    bool OutputListVisible() const override;
    void HideOutputList() override;
    void ShowOutputList(const std::vector<std::string>& lines, bool newestInView) override;
    std::vector<std::string> OutputListLines() const override;
    void SetPathBoxText(int side, std::string_view text) override;
    void FocusPathBox(int side) override;
    void ShowActualSide() override;
    void FocusScrollBar(int side) override;
    bool MainWindowEnabled() const override;
    int32_t RowTextWidth(std::string_view text) const override;
    void SetControlText(std::string_view control, int element, ControlTextProperty property,
                        const std::string& text) override;
    MainWindowState WindowState() const override;
    void SetWindowState(MainWindowState state) override;
    void MoveMainWindow(std::optional<float> left, std::optional<float> top, std::optional<float> width,
                        std::optional<float> height) override;
    void HideMainWindow() override;
    void SetTimerInterval(int32_t interval) override;
    bool SetTimerEnabled(bool enabled) override;
    std::optional<MainWindowValues> WindowValues() const override;
    void PressKey(int keyCode, int shift) override;

private:
    // Not owned: the form must outlive the provider, because every method that touches a control
    // goes through this reference.
    FormMain& form_;
};

}  // namespace zarvik
