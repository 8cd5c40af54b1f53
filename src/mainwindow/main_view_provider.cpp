#include "mainwindow/main_view_provider.h"

#include "app/app.h"
#include "mainwindow/active_side.h"
#include "mainwindow/cursor_row.h"
#include "mainwindow/draw_rows.h"
#include "mainwindow/form_main.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/main_layout.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

ui::ScrollBar& Bar(FormMain& form, int side, ScrollBarKind kind) {
    if (kind == ScrollBarKind::Vertical) return form.VerticalScroll[side];
    return form.HorizontalScroll[side];
}

}  // namespace

void MainViewProvider::SetStatusText(std::string_view text) {
    form_.TextStatusbar.SetText(text);
    form_.TextStatusbar.Refresh();
}

bool MainViewProvider::OutputListVisible() const { return form_.List.Visible(); }
void MainViewProvider::HideOutputList() { form_.List.SetVisible(false); }

void MainViewProvider::ShowOutputList(const std::vector<std::string>& lines) {
    form_.List.Clear();
    for (const std::string& line : lines) form_.List.AddItem(line);
    form_.List.SetVisible(true);
}

std::vector<std::string> MainViewProvider::OutputListLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < form_.List.ListCount(); ++i) lines.push_back(form_.List.List(i));
    return lines;
}

void MainViewProvider::SelectLastOutputLine() {
    if (form_.List.ListCount() > 0) form_.List.SetListIndex(form_.List.ListCount() - 1);
}

std::string MainViewProvider::PathBoxText(int side) const { return form_.TextCurDir[side].Text(); }

void MainViewProvider::SetPathBoxText(int side, std::string_view text) {
    ui::TextBox& box = form_.TextCurDir[side];
    box.SetText(text);
    box.SetSelStart(ui::CodePointCount(box.Text()));
}

void MainViewProvider::FocusPathBox(int side) {
    form_.TextCurDir[side].SetFocus();
    app_.LastFocusSide = app_.ActiveSide;
}
void MainViewProvider::ShowActualSide() { zarvik::ShowActualSide(app_); }
void MainViewProvider::FocusScrollBar(int side) {
    ui::VScrollBar& bar = form_.VerticalScroll[side == 1 ? 1 : 0];
    if (form_.Visible() && bar.Visible()) bar.SetFocus();
}
bool MainViewProvider::MainWindowEnabled() const { return form_.Enabled(); }

ScrollBarState MainViewProvider::Scroll(int side, ScrollBarKind kind) const {
    const ui::ScrollBar& bar = Bar(form_, side, kind);
    return {bar.Value(), bar.Max()};
}
// Listings longer than 32,767 entries must scroll to their end: the bars take 32-bit values.
void MainViewProvider::SetScrollMax(int side, ScrollBarKind kind, int32_t max) { Bar(form_, side, kind).SetMax(max); }
void MainViewProvider::SetScrollValue(int side, ScrollBarKind kind, int32_t value) {
    Bar(form_, side, kind).SetValue(value);
}

void MainViewProvider::RedrawSide(int32_t top) { zarvik::RedrawSide(app_, top); }
void MainViewProvider::RedrawBothSides() { zarvik::RedrawBothSides(app_); }
void MainViewProvider::ShowCursorLine(int side) { zarvik::ShowCursorLine(app_, side); }
void MainViewProvider::HideCursorLine(int side) { zarvik::HideCursorLine(app_, side); }
void MainViewProvider::SetTopLine(int32_t& top, int16_t& force) { zarvik::SetTopLine(app_, top, force); }

int32_t MainViewProvider::RowTextWidth(std::string_view text) const {
    return static_cast<int32_t>(form_.System().TextWidthPx(form_.LRLine[0].GetFont(), text));
}

void MainViewProvider::ClearRowInput() { zarvik::ClearRowInput(app_); }

void MainViewProvider::SetControlText(std::string_view control, int element, ControlTextProperty property,
                                      const std::string& text) {
    ui::Control* c = form_.FindControl(control, element);
    if (c == nullptr) return;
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

bool MainViewProvider::FilterChecked() const { return form_.CheckFilter.Value() == 1; }
bool MainViewProvider::TreeFilesChecked() const { return form_.CheckTreeFiles.Value() == 1; }
void MainViewProvider::SetFilterBox(int16_t value) { form_.CheckFilter.SetValue(value); }
void MainViewProvider::SetAlwaysOnTop(int16_t value) { form_.CheckAlwaysOnTop.SetValue(value); }
// Setting the value raises the box's click, as a user's click would.
void MainViewProvider::ToggleTreeFiles() { form_.CheckTreeFiles.SetValue(form_.CheckTreeFiles.Value() == 1 ? 0 : 1); }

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
    form_.Move(left.value_or(static_cast<float>(form_.Left())), top.value_or(static_cast<float>(form_.Top())),
               width.value_or(static_cast<float>(form_.Width())), height.value_or(static_cast<float>(form_.Height())));
}

void MainViewProvider::HideMainWindow() { form_.Hide(); }
void MainViewProvider::SetTimerInterval(int32_t interval) { form_.ZarvTimer.SetInterval(interval); }
bool MainViewProvider::TimerEnabled() const { return form_.ZarvTimer.Enabled(); }
void MainViewProvider::SetTimerEnabled(bool enabled) { form_.ZarvTimer.SetEnabled(enabled); }
bool MainViewProvider::ModalChecked() const { return form_.CheckModal.Value() == 1; }
void MainViewProvider::ApplyRowFont() { zarvik::ApplyRowFont(app_); }
void MainViewProvider::ApplyBackColors() { zarvik::ApplyBackColors(app_); }
void MainViewProvider::FixSmallControlSizes() { zarvik::FixSmallControlSizes(app_); }
void MainViewProvider::LayoutMainWindow() { zarvik::LayoutMainWindow(app_); }
void MainViewProvider::LoadButtons() { zarvik::LoadButtons(app_); }
void MainViewProvider::SetSliderMain() { zarvik::SetSliderMain(app_); }

std::optional<MainWindowValues> MainViewProvider::WindowValues() const {
    return MainWindowValues{.Place = {static_cast<float>(form_.Left()), static_cast<float>(form_.Top()),
                                      static_cast<float>(form_.Width()), static_cast<float>(form_.Height())},
                            .State = static_cast<int16_t>(form_.WindowState()),
                            .AlwaysOnTop = static_cast<int16_t>(form_.CheckAlwaysOnTop.Value())};
}

void MainViewProvider::PressKey(int keyCode, int shift) { MainFormKeyDown(app_, keyCode, shift); }

}  // namespace zarvik
