/*
 * Runs a small menu window made of labels. SetLabels fits the label array to the entries, mouse
 * moves go to Highlight and LeaveLabels, and a released button ends in Choose or Cancel, which
 * write the form's Tag before they hide the window. A label's text colour doubles as its state,
 * black for normal and white for highlighted, so no index of the current entry is kept. Resizing
 * stretches the labels and stores the new size in the options.
 */
#include "configedit/form_context.h"

#include <algorithm>

#include "app/app.h"
#include "shared/option_changes.h"

namespace zarvik {

namespace {

constexpr double kLabelLeft = 150;
constexpr double kLabelHeight = 195;
constexpr double kLabelStep = 250;
// The strip left of the line cancels the menu.
constexpr double kCancelStrip = 40;
constexpr ui::Color kBlack = ui::RGB(0, 0, 0);
constexpr ui::Color kWhite = ui::RGB(255, 255, 255);
// The system colour of active window borders.
constexpr ui::Color kActiveBorder = 0x8000000A;
constexpr std::string_view kInert = "0";

// Label 0 sits at 15, label 1 at 1 * 250 + 20 = 270 and label 2 at 520.
double LabelTop(int i) { return i == 0 ? 15 : i * kLabelStep + 20; }

void ShowNormal(ui::Label& l) {
    l.SetForeColor(kBlack);
    l.SetBackColor(kActiveBorder);
}

}  // namespace

FormContext::FormContext(App& app, ui::WindowSystem& ws) : Form(ws, "FormContext"), app_(app) {
    SetControlBox(false);
    SetShowInTaskbar(false);
    SetCaption("");
    Move(0, 0, 2370, 3375);
    Line1.SetX1(kCancelStrip);
    Line1.SetX2(kCancelStrip);
    Line1.SetY1(0);
    Line1.SetY2(Height() - 100);
    Line1.SetBorderWidth(2);
    ui::Label& first = LabelContext[0];
    first.Move(kLabelLeft, LabelTop(0), std::max(100.0, Width() - 300), kLabelHeight);
    ShowNormal(first);
    // Until SetLabels gives it another tag, label 0 can be neither highlighted nor chosen.
    first.SetTag(kInert);
    // Lies outside the window's left edge, so it is not seen; it exists to turn the Escape key
    // into Cancel.
    Command1.Move(-1000, 0, 255, 255);
    Command1.SetCancel(true);

    LabelContext.MouseMove = [this](int k, int, int, double, double) { Highlight(k); };
    LabelContext.MouseUp = [this](int k, int button, int, double, double) { Choose(k, button); };
    MouseMove = [this](int, int, double x, double) { LeaveLabels(x); };
    MouseUp = [this](int button, int, double, double) {
        if (button == ui::kRightButton) Cancel();
    };
    Resize = [this] { Resized(); };
    Command1.Click = [this] { Cancel(); };
    // A window manager's close comes back as a cancel: the window is only ever hidden.
    QueryUnload = [this](int& cancel, ui::UnloadMode mode) {
        if (mode != ui::UnloadMode::FormControlMenu) return;
        cancel = 1;
        Cancel();
    };
}

void FormContext::SetLabels(const std::vector<PopupLabel>& labels) {
    // Three entries give 2; an empty list gives 0 rather than -1, so label 0 is kept.
    const int last = std::max(static_cast<int>(labels.size()) - 1, 0);
    for (int i = LabelContext.UBound(); i > last; --i)
        if (LabelContext.Exists(i)) LabelContext.Unload(i);
    for (int i = 1; i <= last; ++i) {
        if (LabelContext.Exists(i)) continue;
        LabelContext.Load(i);
        ui::Label& l = LabelContext[i];
        l.SetTop(LabelTop(i));
        l.SetVisible(true);
    }
    for (int i = 0; i <= last && i < static_cast<int>(labels.size()); ++i) {
        ui::Label& l = LabelContext[i];
        l.SetCaption(labels[static_cast<size_t>(i)].Caption);
        l.SetTag(labels[static_cast<size_t>(i)].Tag);
        ShowNormal(l);
    }
}

void FormContext::Highlight(int k) {
    for (int i = 0; i <= LabelContext.UBound(); ++i) {
        if (!LabelContext.Exists(i)) continue;
        ui::Label& l = LabelContext[i];
        if (i == k) {
            // Mouse moves arrive in quick succession, so a label that is already white is not
            // painted again.
            if (l.ForeColor() == kWhite || l.Tag() == kInert) continue;
            l.SetForeColor(kWhite);
            l.SetBackColor(ui::kSysHighlight);
        } else if (l.ForeColor() != kBlack) {
            ShowNormal(l);
        }
    }
}

void FormContext::LeaveLabels(double x) {
    for (int i = 0; i <= LabelContext.UBound(); ++i)
        if (LabelContext.Exists(i) && LabelContext[i].ForeColor() != kBlack) ShowNormal(LabelContext[i]);
    if (x < kCancelStrip) Cancel();
}

void FormContext::Choose(int k, int button) {
    if (button != ui::kLeftButton) return Cancel();
    const std::string& tag = LabelContext[k].Tag();
    // An inert entry neither closes the menu nor changes Tag; the menu waits for another click.
    if (tag == kInert) return;
    SetTag(tag);
    Hide();
}

void FormContext::Cancel() {
    SetTag("");
    Hide();
}

void FormContext::Resized() {
    Line1.SetY2(Height() - 100);
    for (int i = 0; i <= LabelContext.UBound(); ++i)
        if (LabelContext.Exists(i)) LabelContext[i].SetWidth(std::max(100.0, Width() - 300));
    // Kept in the options, so the size outlives this window object.
    SetPopupWindowSize(app_.Opt, static_cast<float>(Width()), static_cast<float>(Height()));
}

}  // namespace zarvik
