/*
 * Carries out what commands ask of the program by forwarding each call to App's services or window
 * functions and handing back the answer. Status line, output list, path boxes, scroll bars and
 * window state go to Main, keeping the window in back to WindowOrder, and the path log and drive
 * windows to Histories. The class keeps no state besides the reference to App.
 */
#include "mainwindow/main_command_host.h"

#include "app/app.h"
#include "shared/window_services.h"

namespace zarvik {

// The service is looked up in app_ at each call and used without a test, so Main must be set
// before a command gets here.
void MainCommandHost::SetStatusText(const std::string& text) { app_.Main->SetStatusText(text); }
void MainCommandHost::ShowMessage(const std::string& text) { MessageBox(app_, text); }
bool MainCommandHost::OutputListVisible() const { return app_.Main->OutputListVisible(); }
void MainCommandHost::HideOutputList() { app_.Main->HideOutputList(); }
std::string MainCommandHost::PathBoxText(int side) const { return app_.Main->PathBoxText(side); }
void MainCommandHost::SetPathBoxText(int side, const std::string& text) { app_.Main->SetPathBoxText(side, text); }
ScrollBarState MainCommandHost::VerticalScroll(int side) const {
    return app_.Main->Scroll(side, ScrollBarKind::Vertical);
}
void MainCommandHost::SetVerticalScrollValue(int side, int32_t value) {
    app_.Main->SetScrollValue(side, ScrollBarKind::Vertical, value);
}
ScrollBarState MainCommandHost::HorizontalScroll(int side) const {
    return app_.Main->Scroll(side, ScrollBarKind::Horizontal);
}
void MainCommandHost::SetHorizontalScrollValue(int side, int32_t value) {
    app_.Main->SetScrollValue(side, ScrollBarKind::Horizontal, value);
}
MainWindowState MainCommandHost::WindowState() const { return app_.Main->WindowState(); }
void MainCommandHost::SetWindowState(MainWindowState state) { app_.Main->SetWindowState(state); }
void MainCommandHost::KeepWindowInBack() { app_.WindowOrder->KeepWindowInBack(); }
bool MainCommandHost::PathLogWindowVisible() const { return app_.Histories->PathLogWindowVisible(); }
void MainCommandHost::ShowPathLogWindow(bool show) { app_.Histories->ShowPathLogWindow(show); }
void MainCommandHost::ShowDriveWindow() { app_.Histories->ShowDriveWindow(); }
void MainCommandHost::Pause(int milliseconds) { PauseWithEvents(app_, milliseconds); }

}  // namespace zarvik
