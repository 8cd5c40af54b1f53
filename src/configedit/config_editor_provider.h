#pragma once
// The configuration editors behind their interface: the configuration menu with the windows
// it opens, and the user's pop-up menu window.
#include <memory>

#include "shared/ports/config_editor.h"

namespace zarvik {

namespace ui {
class WindowSystem;
}
class FormContext;
class FormMenue;

class ConfigEditorProvider final : public ConfigEditorPort {
public:
    ConfigEditorProvider(App& app, ui::WindowSystem& ws);
    ~ConfigEditorProvider() override;
    ConfigMenuOutcome ShowConfigMenu() override;
    SaveOutcome MenuSaveConfig() override;
    void HideForbidDllBox(int box) override;
    bool ForbidDllTicked(int box) override;
    void SetPopupLabels(const std::vector<PopupLabel>& labels) override;
    void SizePopupWindow(float width, float height) override;
    std::string ShowPopupMenu(int32_t x, int32_t y) override;

    // The menu, made on first use.
    FormMenue& Menu();
    // The pop-up menu window, made on first use.
    FormContext& Context();

private:
    ui::WindowSystem& ws_;
    std::unique_ptr<FormMenue> menu_;
    std::unique_ptr<FormContext> context_;
};

}  // namespace zarvik
