/*
 * Passes calls from the rest of the program on to two windows, the configuration menu and the
 * pop-up menu. Each window is made when a call first needs it and then kept, so its state lasts
 * from one call to the next and results must be reset before a new show.
 */
#include "configedit/config_editor_provider.h"

#include <cmath>

#include "app/app.h"
#include "configedit/form_context.h"
#include "configedit/form_menue.h"
#include "configedit/form_options.h"
#include "shared/form_placement.h"

namespace zarvik {

ConfigEditorProvider::ConfigEditorProvider(App& app, ui::WindowSystem& ws) : ConfigEditorPort(app), ws_(ws) {}

// Defined here because unique_ptr needs the complete form classes to delete them, and the header
// only declares their names.
ConfigEditorProvider::~ConfigEditorProvider() = default;

FormMenue& ConfigEditorProvider::Menu() {
    if (!menu_) menu_ = std::make_unique<FormMenue>(app_, ws_);
    return *menu_;
}

ConfigMenuOutcome ConfigEditorProvider::ShowConfigMenu() {
    FormMenue& menu = Menu();
    // Cleared before the show so that a menu closed without a choice does not report the outcome
    // of an earlier one.
    menu.Outcome = {};
    ShowFormAt(app_, menu, 1, kPlaceOnMainWindow);
    return menu.Outcome;
}

SaveOutcome ConfigEditorProvider::MenuSaveConfig() { return Menu().MenuSaveConfig_Click(); }

void ConfigEditorProvider::HideForbidDllBox(int box) { Menu().OptionsWindow().HideForbidDllBox(box); }
bool ConfigEditorProvider::ForbidDllTicked(int box) {
    FormOptions& options = Menu().OptionsWindow();
    // Exists is asked first so that a box number without a control gives false and is not indexed.
    return options.CheckAllowDLL.Exists(box) && options.CheckAllowDLL[box].Value() == 1;
}

FormContext& ConfigEditorProvider::Context() {
    if (!context_) context_ = std::make_unique<FormContext>(app_, ws_);
    return *context_;
}

void ConfigEditorProvider::SetPopupLabels(const std::vector<PopupLabel>& labels) { Context().SetLabels(labels); }

void ConfigEditorProvider::SizePopupWindow(float width, float height) {
    FormContext& context = Context();
    context.Move(context.Left(), context.Top(), width, height);
}

// The window's upper left corner comes 200 twips left of and 100 twips above the pointer.
std::string ConfigEditorProvider::ShowPopupMenu(int32_t x, int32_t y) {
    FormContext& context = Context();
    const auto half = [](double size) { return static_cast<int32_t>(std::nearbyint(size / 2)); };
    // PlaceForm gets the window's centre: with x = 5000 and a width of 3000 it is 5000 + 1500 -
    // 200 = 6300, which puts the left edge at 4800.
    PlaceForm(app_, context, x + half(context.Width()) - 200, y + half(context.Height()) - 100);
    // Whatever ends the show without a choice leaves no tag of an earlier one.
    context.SetTag("");
    ShowFormAt(app_, context, 1, kPlaceNone);
    return context.Tag();
}

}  // namespace zarvik
