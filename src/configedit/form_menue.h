#pragma once
// The configuration menu `FormMenue`: the door to the options window, the button editor, the
// file-type editor and to loading and saving the settings file. It changes only flags and paths; the main window
// acts on them once the menu has closed.
#include <memory>

#include "shared/ports/config_editor.h"
#include "ui/controls.h"

namespace zarvik {

struct App;
class FormButtons;
class FormFileTypes;
class FormOptions;

class FormMenue : public ui::Form {
public:
    FormMenue(App& app, ui::WindowSystem& ws);
    ~FormMenue() override;

    ui::CommandButton MenuAbout{*this, "MenuAbout"};
    ui::LineControl Line1{*this, "Line1"};
    ui::Label Label1{*this, "Label1"};
    ui::CommandButton MenuConfiguration{*this, "MenuConfiguration"};
    ui::CommandButton MenuButtons{*this, "MenuButtons"};
    ui::CommandButton MenuFiletypes{*this, "MenuFiletypes"};
    ui::LineControl Line2{*this, "Line2"};
    ui::CommandButton MenuLoadConfig{*this, "MenuLoadConfig"};
    ui::CommandButton MenuSaveConfig{*this, "MenuSaveConfig"};
    ui::LineControl Line3{*this, "Line3"};
    ui::CommandButton MenuExit{*this, "MenuExit"};

    // The save entry; the quit question calls it while the menu is not shown.
    SaveOutcome MenuSaveConfig_Click();
    // The button editor and the options window, made on first use.
    FormButtons& Buttons();
    FormOptions& OptionsWindow();
    FormFileTypes& FileTypesWindow();

    // A settings file chosen since the menu was last activated, and what the options window
    // changed since the menu was shown.
    ConfigMenuOutcome Outcome;

private:
    void FormActivate();
    void LoadConfigClick();
    void ButtonsClick();
    void OptionsClick();
    void FiletypesClick();

    App& app_;
    std::unique_ptr<FormButtons> buttons_;
    std::unique_ptr<FormOptions> options_;
    std::unique_ptr<FormFileTypes> fileTypes_;
};

}  // namespace zarvik
