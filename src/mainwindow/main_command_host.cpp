#include "mainwindow/main_command_host.h"

#include <chrono>
#include <thread>

#include "mainwindow/form_main.h"
#include "mainwindow/startup.h"
#include "app/app.h"
#include "ui/window_system.h"

namespace zarvik {

void MainCommandHost::SetStatusText(const std::string& text) { form_.TextStatusbar.SetText(text); }

void MainCommandHost::ShowMessage(const std::string& text) {
    form_.System().MsgBox(text, ui::mb::OKOnly, kProgramTitle);
}

bool MainCommandHost::OutputListVisible() const { return form_.List.Visible(); }
void MainCommandHost::HideOutputList() { form_.List.SetVisible(false); }

std::string MainCommandHost::PathBoxText(int side) const { return form_.TextCurDir[side].Text(); }
void MainCommandHost::SetPathBoxText(int side, const std::string& text) { form_.TextCurDir[side].SetText(text); }

ScrollBarState MainCommandHost::VerticalScroll(int side) const {
    return {form_.VerticalScroll[side].Value(), form_.VerticalScroll[side].Max()};
}
void MainCommandHost::SetVerticalScrollValue(int side, int32_t value) { form_.VerticalScroll[side].SetValue(value); }
ScrollBarState MainCommandHost::HorizontalScroll(int side) const {
    return {form_.HorizontalScroll[side].Value(), form_.HorizontalScroll[side].Max()};
}
void MainCommandHost::SetHorizontalScrollValue(int side, int32_t value) {
    form_.HorizontalScroll[side].SetValue(value);
}

MainWindowState MainCommandHost::WindowState() const {
    switch (form_.WindowState()) {
        case ui::WindowState::Minimized: return MainWindowState::Minimized;
        case ui::WindowState::Maximized: return MainWindowState::Maximized;
        default: return MainWindowState::Normal;
    }
}
void MainCommandHost::SetWindowState(MainWindowState state) {
    form_.SetWindowState(state == MainWindowState::Minimized   ? ui::WindowState::Minimized
                         : state == MainWindowState::Maximized ? ui::WindowState::Maximized
                                                               : ui::WindowState::Normal);
}

void MainCommandHost::KeepWindowInBack() {
    App& app = form_.Program();
    if (app.MainHooks.KeepWindowInBack) app.MainHooks.KeepWindowInBack();
}

void MainCommandHost::ShowDriveWindow() {
    App& app = form_.Program();
    if (app.MainHooks.ShowDriveWindow) app.MainHooks.ShowDriveWindow();
}

void MainCommandHost::Pause(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        form_.System().DoEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace zarvik
