#pragma once
// The main window: the status line, the two directory windows as columns of row labels
// (`LRLine` 0..99 left, 100..199 right), their scroll bars, path boxes and small buttons, the
// menu line and the button bank. Positions inside it are pixels; the design places are
// twips, turned into pixels when the window is made.
//
// The Load event is the program's start-up and QueryUnload every quit (startup.cpp).
#include <memory>

#include "shared/window_options.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

// The splash window shown while the program starts.
class FormStartup : public ui::Form {
public:
    explicit FormStartup(ui::WindowSystem& ws);
    ui::Label Label2{*this, "Label2"};  // the version, top right
    ui::Label Label1{*this, "Label1"};
};

class FormMain : public ui::Form {
public:
    FormMain(ui::WindowSystem& ws, App& app);
    ~FormMain() override;
    App& Program() const { return *app_; }

    ui::TextBox TextStatusbar{*this, "TextStatusbar"};
    ui::ControlArray<ui::Label> LRLine{*this, "LRLine"};
    ui::ControlArray<ui::Label> LabelParent{*this, "LabelParent", 2};
    ui::CommandButton CommandMenu{*this, "CommandMenu"};
    ui::ControlArray<ui::VScrollBar> VerticalScroll{*this, "VerticalScroll", 2};
    ui::CommandButton CommandMiddle{*this, "CommandMiddle"};
    ui::LineControl Line2{*this, "Line2"};
    ui::LineControl Line1{*this, "Line1"};
    ui::CheckBox CheckAlwaysOnTop{*this, "CheckAlwaysOnTop"};
    ui::CheckBox CheckAlwaysInBack{*this, "CheckAlwaysInBack"};
    ui::CommandButton CommandShowMiddle{*this, "CommandShowMiddle"};
    ui::CommandButton CommandReviewList{*this, "CommandReviewList"};
    ui::CheckBox CheckModal{*this, "CheckModal"};
    ui::CheckBox CheckHoldMouse{*this, "CheckHoldMouse"};
    ui::CheckBox CheckFilter{*this, "CheckFilter"};
    ui::CheckBox CheckTreeFiles{*this, "CheckTreeFiles"};
    ui::ControlArray<ui::HScrollBar> HorizontalScroll{*this, "HorizontalScroll", 2};
    ui::ControlArray<ui::CommandButton> CommandParentB{*this, "CommandParentB", 2};
    ui::CommandButton CommandSideCopy{*this, "CommandSideCopy"};
    ui::ControlArray<ui::CommandButton> CommandReRead{*this, "CommandReRead", 2};
    ui::CommandButton CommandClearBuffer{*this, "CommandClearBuffer"};
    ui::ControlArray<ui::TextBox> TextCurDir{*this, "TextCurDir", 2};
    ui::ControlArray<ui::CommandButton> CommandAdditional{*this, "CommandAdditional", 2};
    ui::ControlArray<ui::CommandButton> CommandRoot{*this, "CommandRoot", 2};
    ui::ControlArray<ui::CommandButton> CommandPreviousBuffer{*this, "CommandPreviousBuffer", 2};
    ui::ControlArray<ui::CommandButton> CommandNextBuffer{*this, "CommandNextBuffer", 2};
    ui::CommandButton CommandDragAdd{*this, "CommandDragAdd"};
    ui::ControlArray<ui::CommandButton> CommandMenuLine{*this, "CommandMenuLine", 9};
    ui::ListBox List{*this, "List"};
    ui::ControlArray<ui::Label> LabelCommand{*this, "LabelCommand"};
    ui::ControlArray<ui::Image> ImageLabel{*this, "ImageLabel"};
    ui::ControlArray<ui::VScrollBar> VSlider{*this, "VSlider", 2};
    ui::TextBox TabStopControl{*this, "TabStopControl"};
    ui::PictureBox Picture1{*this, "Picture1"};
    ui::ListBox ListSorted{*this, "ListSorted"};
    ui::Timer ZarvTimer{*this, "ZarvTimer"};
    ui::Timer TetrisTimer{*this, "TetrisTimer"};
    // The tray icon's menu: "Quit" (hidden), "Spawn", "Restore".
    ui::Menu ZarvikPopUp{*this, "ZarvikPopUp"};
    ui::ControlArray<ui::Menu> RestoreFromTray{*this, "RestoreFromTray", 3};

    // The splash window while start-up runs.
    std::unique_ptr<FormStartup> Splash;
    // Set once the program has ended: nothing may run after it.
    bool Ended = false;

private:
    void PlaceDesign();
    void ApplyOption(AppliedOption what);
    App* app_;
    size_t optionsSubscription_ = 0;
};

}  // namespace zarvik
