#pragma once
// The standard requester window: one modal dialog through which every part of the program
// asks for a name, a pattern, a confirmation or a decision on a conflict or an error. The
// request type chooses the layout; texts and answers go through the dialog channel of App.
// The window is made once and only hidden between requests, so its boxes keep their texts.
#include <array>
#include <cstdint>
#include <string>

#include "shared/requester_api.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

// Buttons of `CommandMulti`, by index (the answer is the index plus one).
enum RequesterButton : int { kButtonOk, kButtonAll, kButtonNone, kButtonCancel, kButtonYes, kButtonNo };
inline constexpr int kRequestTypeCount = 36;

class FormMulti : public ui::Form, public Requester {
public:
    FormMulti(App& app, ui::WindowSystem& ws);

    ui::Frame Frame2{*this, "Frame2"};
    ui::Label LabelMultiDescr{*this, "LabelMultiDescr"};
    ui::Frame Frame1{*this, "Frame1"};
    ui::TextBox TextMulti2{*this, "TextMulti2"};
    ui::TextBox TextMulti{*this, "TextMulti"};
    ui::CheckBox CheckMultiPause{*this, "CheckMultiPause"};
    ui::CheckBox CheckMultiWait{*this, "CheckMultiWait"};
    ui::ControlArray<ui::CommandButton> CommandMulti{*this, "CommandMulti", 6};

    // -- Requester
    // Shows the window modally, centred on the main window, in the layout of `RequestType`.
    void Show(App& app) override;
    void ClearBoxes() override;
    using ui::Form::Show;

    // Shows or hides the two boxes and the six buttons, and spaces the visible buttons
    // evenly over the inner width.
    void SetRequesterLayout(bool lower, bool upper, bool ok, bool all, bool none, bool cancel, bool yes, bool no);
    void HideRequester();

    // Window state.
    int16_t RequesterActive = 0;
    int16_t EmptyMeansCancel = 0;
    // Name insertion with F1 and F2.
    int16_t InsertActive = 0;
    std::string InsertBase;
    int32_t InsertPos = 0;
    int16_t CycleActive = 0;
    int32_t CycleIndex = -1;
    int16_t CycleSide = 0;

private:
    void SetUp();
    void ApplyLayout(int16_t type);
    void Answer(int index);
    void TextMultiKeyDown(int& keyCode, int shift);
    void InsertName(int side, int shift);

    App& app_;
    int64_t entryResult_ = 0;  // `RequestResult` as the caller left it (the position of a find)
    int16_t shownType_ = 0;    // the type being answered
    // The texts a request that keeps its boxes left in them, lower and upper, by type: the
    // boxes are shared, and another request's text is not the one it keeps.
    std::array<std::array<std::string, 2>, kRequestTypeCount> keptTexts_;
};

// The standard requester of app, made on first use on app's window system (which must be
// set); it becomes `StandardRequester` when no other requester is installed.
FormMulti& RequesterWindow(App& app);

}  // namespace zarvik
