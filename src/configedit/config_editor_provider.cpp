#include "configedit/config_editor_provider.h"

#include "app/app.h"
#include "configedit/form_menue.h"
#include "configedit/form_options.h"
#include "shared/form_placement.h"
#include "shared/stand_ins.h"

namespace zarvik {

ConfigEditorProvider::ConfigEditorProvider(App& app, ui::WindowSystem& ws) : ConfigEditorPort(app, false), ws_(ws) {}

ConfigEditorProvider::~ConfigEditorProvider() = default;

FormMenue& ConfigEditorProvider::Menu() {
    if (!menu_) menu_ = std::make_unique<FormMenue>(app_, ws_);
    return *menu_;
}

ConfigMenuOutcome ConfigEditorProvider::ShowConfigMenu() {
    FormMenue& menu = Menu();
    menu.Outcome = {};
    ShowFormAt(app_, menu, 1, kPlaceOnMainWindow);
    return menu.Outcome;
}

SaveOutcome ConfigEditorProvider::MenuSaveConfig() { return Menu().MenuSaveConfig_Click(); }

void ConfigEditorProvider::HideForbidDllBox(int box) { Menu().OptionsWindow().HideForbidDllBox(box); }
bool ConfigEditorProvider::ForbidDllTicked(int box) {
    FormOptions& options = Menu().OptionsWindow();
    return options.CheckAllowDLL.Exists(box) && options.CheckAllowDLL[box].Value() == 1;
}

void ConfigEditorProvider::SetPopupLabels(const std::vector<PopupLabel>& /*labels*/) {
    NotBuiltYet(app_, "The pop-up menu window's labels");
}

void ConfigEditorProvider::SizePopupWindow(float /*width*/, float /*height*/) {
    NotBuiltYet(app_, "The pop-up menu window's labels");
}

// Chooses nothing.
std::string ConfigEditorProvider::ShowPopupMenu(int32_t /*x*/, int32_t /*y*/) {
    NotBuiltYet(app_, "The pop-up menu");
    return {};
}

}  // namespace zarvik
