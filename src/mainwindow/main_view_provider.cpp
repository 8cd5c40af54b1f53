/*
 * Translates the calls of a window-neutral interface into operations on the form's controls, and
 * the form's state back into the interface's own types. It holds no state beyond its references,
 * so each answer is read from the live controls. Focus, side display and key presses also involve
 * App, whose state or functions they use.
 */
#include "mainwindow/main_view_provider.h"

#include "app/app.h"
#include "mainwindow/active_side.h"
#include "mainwindow/form_main.h"
#include "mainwindow/keyboard.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

void MainViewProvider::SetStatusText(std::string_view text) {
    form_.TextStatusbar.SetText(text);
    // Repaints the box at once, so the text can be seen even while the caller keeps the event loop
    // waiting.
    form_.TextStatusbar.Refresh();
}

bool MainViewProvider::OutputListVisible() const { return form_.List.Visible(); }
void MainViewProvider::HideOutputList() { form_.List.SetVisible(false); }

void MainViewProvider::ShowOutputList(const std::vector<std::string>& lines, bool newestInView) {
    form_.List.Clear();
    for (const std::string& line : lines) form_.List.AddItem(line);
    form_.List.SetVisible(true);
    // Selecting the last line brings it into view: with three lines that is index 2. An empty list
    // is skipped, as it has no last line.
    if (newestInView && form_.List.ListCount() > 0) form_.List.SetListIndex(form_.List.ListCount() - 1);
}

std::vector<std::string> MainViewProvider::OutputListLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < form_.List.ListCount(); ++i) lines.push_back(form_.List.List(i));
    return lines;
}

void MainViewProvider::SetPathBoxText(int side, std::string_view text) {
    ui::TextBox& box = form_.TextCurDir[side];
    box.SetText(text);
    // Puts the caret behind the last character. The length comes from the box, not the argument,
    // so it fits the text the box really holds, and it counts characters, not bytes.
    box.SetSelStart(ui::CodePointCount(box.Text()));
}

void MainViewProvider::FocusPathBox(int side) {
    form_.TextCurDir[side].SetFocus();
    // Read after the focus has moved, so a change of active side made by a focus handler is taken
    // in.
    app_.LastFocusSide = app_.ActiveSide;
}
// The namespace is spelled out because the bare name would find this method, which takes no
// argument.
void MainViewProvider::ShowActualSide() { zarvik::ShowActualSide(app_); }
void MainViewProvider::FocusScrollBar(int side) {
    // Any side other than 1 means bar 0. The focus stays where it is when the form or the bar is
    // hidden.
    ui::VScrollBar& bar = form_.VerticalScroll[side == 1 ? 1 : 0];
    if (form_.Visible() && bar.Visible()) bar.SetFocus();
}
bool MainViewProvider::MainWindowEnabled() const { return form_.Enabled(); }

int32_t MainViewProvider::RowTextWidth(std::string_view text) const {
    return static_cast<int32_t>(form_.System().TextWidthPx(form_.LRLine[0].GetFont(), text));
}

void MainViewProvider::SetControlText(std::string_view control, int element, ControlTextProperty property,
                                      const std::string& text) {
    ui::Control* c = form_.FindControl(control, element);
    // An unknown control name or element is ignored without a report.
    if (c == nullptr) return;
    // A tooltip can go to any kind of control. A caption needs the derived type, so the kind is
    // checked before each cast, and kinds without a branch here stay unchanged.
    if (property == ControlTextProperty::ToolTip) {
        c->SetToolTipText(text);
    } else if (c->Kind() == ui::ControlKind::CommandButton) {
        static_cast<ui::CommandButton*>(c)->SetCaption(text);
    } else if (c->Kind() == ui::ControlKind::Label) {
        static_cast<ui::Label*>(c)->SetCaption(text);
    } else if (c->Kind() == ui::ControlKind::CheckBox) {
        static_cast<ui::CheckBox*>(c)->SetCaption(text);
    }
}

MainWindowState MainViewProvider::WindowState() const {
    switch (form_.WindowState()) {
        case ui::WindowState::Minimized: return MainWindowState::Minimized;
        case ui::WindowState::Maximized: return MainWindowState::Maximized;
        default: return MainWindowState::Normal;
    }
}

void MainViewProvider::SetWindowState(MainWindowState state) {
    form_.SetWindowState(state == MainWindowState::Minimized   ? ui::WindowState::Minimized
                         : state == MainWindowState::Maximized ? ui::WindowState::Maximized
                                                               : ui::WindowState::Normal);
}

void MainViewProvider::MoveMainWindow(std::optional<float> left, std::optional<float> top,
                                      std::optional<float> width, std::optional<float> height) {
    // A missing value is filled from the form's present place, so giving only a width keeps the
    // position and the height.
    form_.Move(left.value_or(static_cast<float>(form_.Left())), top.value_or(static_cast<float>(form_.Top())),
               width.value_or(static_cast<float>(form_.Width())), height.value_or(static_cast<float>(form_.Height())));
}

void MainViewProvider::HideMainWindow() { form_.Hide(); }
void MainViewProvider::SetTimerInterval(int32_t interval) { form_.ZarvTimer.SetInterval(interval); }
// Returns the earlier state, so a caller can pause the timer and later put it back as it was.
bool MainViewProvider::SetTimerEnabled(bool enabled) {
    const bool was = form_.ZarvTimer.Enabled();
    form_.ZarvTimer.SetEnabled(enabled);
    return was;
}

// The result always holds a value here. State is the number of the ui enum, not of
// MainWindowState.
std::optional<MainWindowValues> MainViewProvider::WindowValues() const {
    return MainWindowValues{.Place = {static_cast<float>(form_.Left()), static_cast<float>(form_.Top()),
                                      static_cast<float>(form_.Width()), static_cast<float>(form_.Height())},
                            .State = static_cast<int16_t>(form_.WindowState()),
                            .AlwaysOnTop = static_cast<int16_t>(form_.CheckAlwaysOnTop.Value())};
}

// Calls the form's key handler directly, so the key does not pass through the control that has the
// focus.
void MainViewProvider::PressKey(int keyCode, int shift) { MainFormKeyDown(app_, keyCode, shift); }

}  // namespace zarvik
