#include "mainwindow/path_boxes.h"

#include <cmath>
#include <string>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/active_side.h"
#include "mainwindow/form_main.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/listing_view.h"
#include "mainwindow/main_controls.h"
#include "platform/environment.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr std::string_view kFallbackRoot = "c:\\";

// Removes the last character, a whole UTF-8 sequence (private-use characters stand for
// characters host names may hold).
void DropLastChar(std::string& text) {
    size_t end = text.size();
    while (end > 0) {
        --end;
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) break;
    }
    text.resize(end);
}

void ShowInBox(ui::TextBox& box, const std::string& text) {
    box.SetText(text);
    box.SetSelStart(ui::CodePointCount(box.Text()));
    box.Refresh();
}

}  // namespace

void PathBoxClick(App& app, int side) {
    if (app.MainWindow == nullptr || IsSet(app.CommandBusy)) return;
    // The box's focus, which makes its side active, may reach the program only after the
    // click (once the program is no longer held): the clicked box is the one typed into.
    if (side != app.ActiveSide) PathBoxGotFocus(app, *app.MainWindow, side);
    app.MainWindow->TextCurDir[app.ActiveSide].SetLocked(false);
}

void PathBoxKeyDown(App& app, int side, int& keyCode, int shift) {
    if (app.MainWindow == nullptr || keyCode != key::Enter || shift != 0) return;
    FormMain& form = *app.MainWindow;
    if (form.TextCurDir[app.ActiveSide].Locked()) return;
    const double start = app.Clock->TimeOfDay();
    int16_t connect = kTrue;
    SetActiveSide(app, side);
    ui::TextBox& box = form.TextCurDir[side];
    std::string text = box.Text();
    if (text.empty()) text = platform::ProgramDirectory();
    text = ResolvePath(app, text);
    const std::string typed = text;
    ShowInBox(box, text);

    bool timedOut = false;
    bool shortened = false;
    while (!IsSet(CheckPathAccess(app, text, connect))) {
        shortened = true;
        if (EqualsNoCase(text, kFallbackRoot)) {
            // Not even the fallback root is there: the side keeps its listing.
            ShowInBox(box, app.Sides[side].CurrentPath);
            app.Main->SetStatusText(app.Language.Text(30) + ": " + typed);
            return;
        }
        connect = kFalse;
        if (std::fabs(app.Clock->TimeOfDay() - start) > kPathSearchSeconds) timedOut = true;
        if (!timedOut && !text.empty()) DropLastChar(text);
        if (timedOut || text.empty()) text = kFallbackRoot;
        ShowInBox(box, text);
    }
    if (ui::CodePointCount(text) == 1) text += ":\\";
    ReadDirectory(app, text);
    // The side shows a place other than the one typed: the user is told, or would take it
    // for the typed one (a Unix path such as "~/free" ends on the fallback root).
    if (shortened) ShowStatusNote(app, "\"" + typed + "\" was not found; " + app.Sides[side].CurrentPath + " is shown.");
}

void PathBoxLostFocus(App& app, int side) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    const SideState& s = app.Sides[app.ActiveSide];
    ui::TextBox& box = form.TextCurDir[app.ActiveSide];
    if (box.Text() == s.CurrentPath || box.Text() == app.SavedPath) return;
    // The side moved on and the box shows the place before until the window draws it: that
    // text was not typed.
    if (PathChangePending(app, app.ActiveSide)) return;
    if (s.DirType == kDirTypeArchive || s.DirType == kDirTypeExplorerTree) return;
    box.SetLocked(false);
    int keyCode = key::Enter;
    PathBoxKeyDown(app, side, keyCode, 0);
}

void ConnectPathBoxes(App& app, FormMain& form) {
    form.TextCurDir.Click = [&app](int side) { PathBoxClick(app, side); };
    // Window systems raise no Click for a text box; the left release inside it is the click.
    form.TextCurDir.MouseUp = [&app](int side, int button, int, double, double) {
        if (button == ui::kLeftButton) PathBoxClick(app, side);
    };
    form.TextCurDir.KeyDown = [&app](int side, int& keyCode, int shift) { PathBoxKeyDown(app, side, keyCode, shift); };
    form.TextCurDir.LostFocus = [&app](int side) { PathBoxLostFocus(app, side); };
    form.TextStatusbar.GotFocus = [&app] {
        if (app.LastFocusSide != app.ActiveSide) ShowActualSide(app);
    };
    form.TabStopControl.GotFocus = [&app] { ScrollBarGotFocus(app, kLeftSide); };
}

}  // namespace zarvik
