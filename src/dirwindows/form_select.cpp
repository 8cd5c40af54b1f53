/*
 * Offers six buttons for changing the selection and runs one of them by itself when a preset or a
 * command argument asks for it. Activation writes the captions and then either waits for the user
 * or calls a button's own Click handler, so both ways share the same code. Every button's handler
 * ends by hiding the form, and the dialog function then goes on to unload it.
 */
#include "dirwindows/form_select.h"

#include "app/app.h"
#include "dirwindows/select_pattern.h"
#include "shared/form_placement.h"
#include "shared/requester_api.h"
#include "shared/window_services.h"
#include "ui/types.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestPattern = 25;
constexpr int kTextFirstCaption = 286;  // All, None, Toggle, Select, Select missing, Cancel

}  // namespace

FormSelect::FormSelect(App& app, ui::WindowSystem& ws) : Form(ws, "FormSelect"), app_(app) {
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    // Lets the form see Esc before the focused button does.
    SetKeyPreview(true);
    SetBackColor(0x00C0C0C0);
    Move(0, 0, 1680, 2295);
    ui::Font font;
    font.Bold = true;
    int top = 0;
    for (ui::CommandButton* b : {&CommandAll, &CommandNone, &CommandToggle, &CommandSelect, &CommandMissing}) {
        b->SetFont(font);
        b->Move(0, top, 1695, 375);
        // The step is 15 twips less than the height, so neighbouring buttons overlap slightly.
        top += 360;
    }
    CommandCancel.SetFont(font);
    CommandCancel.Move(0, 1920, 1695, 375);
    CommandCancel.SetCancel(true);

    Activate = [this] { Activated(); };
    CommandAll.Click = [this] {
        SetAllSelected(app_, kTrue);
        Hide();
    };
    CommandNone.Click = [this] {
        SetAllSelected(app_, kFalse);
        Hide();
    };
    CommandToggle.Click = [this] {
        ToggleSelection(app_);
        Hide();
    };
    CommandSelect.Click = [this] { SelectClick(); };
    CommandMissing.Click = [this] {
        SetBusyPointer(app_, true);
        SelectMissing(app_);
        SetBusyPointer(app_, false);
        Hide();
    };
    CommandCancel.Click = [this] { Hide(); };
    KeyDown = [this](int& keyCode, int /*shift*/) {
        if (keyCode == 27) Hide();
    };
}

void FormSelect::Activated() {
    // Texts 286 to 291 are handed out in turn, so the buttons below must stay in the order of
    // those texts.
    int n = kTextFirstCaption;
    for (ui::CommandButton* b :
         {&CommandAll, &CommandNone, &CommandToggle, &CommandSelect, &CommandMissing, &CommandCancel})
        b->SetCaption(app_.Language.Text(n++));
    // A command given with an argument always selects by it.
    int16_t preset = TakePresetAction(app_);
    if (IsSet(app_.CommandHasArgument) && !app_.CommandArgument.empty()) preset = 4;
    ui::CommandButton* const actions[] = {&CommandAll, &CommandNone, &CommandToggle, &CommandSelect, &CommandMissing};
    // Preset 4 is the Select button; a value outside 1 to 5 leaves the window open for the user.
    if (preset >= 1 && preset <= 5 && actions[preset - 1]->Click) actions[preset - 1]->Click();
}

void FormSelect::SelectClick() {
    if (IsSet(app_.CommandHasArgument) && !app_.CommandArgument.empty()) {
        // Leaves text and result as the requester would, so that the code below serves both cases.
        SetRequestText(app_, app_.CommandArgument);
        SetRequestResult(app_, kRequestOk);
    } else {
        AskRequester(app_, kRequestPattern, SelectLine);
    }
    if (app_.RequestResult == kRequestOk) {
        for (const std::string& token : CutSelectLine(app_.RequestText)) SelectByPattern(app_, token);
        SelectLine = app_.RequestText;
    }
    // Also reached after a cancelled requester, which leaves the selection alone.
    Hide();
}

void ShowSelectDialog(App& app) {
    if (app.Windows == nullptr) return;
    FormSelect form(app, *app.Windows);
    ShowFormAt(app, form, 1, kPlaceOnMouseOverMain);
    app.Windows->DoEvents();
    PauseWithEvents(app, 100);
    form.UnloadForm();
}

}  // namespace zarvik
