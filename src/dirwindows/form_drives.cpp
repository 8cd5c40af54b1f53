/*
 * Shows the drive table as a pop-up list of buttons and hands back the root of the chosen row
 * through the shared request text. Activation builds the list afresh: it drops old buttons, adds
 * the extra rows, lays out the columns, writes the captions and then waits out the opening click.
 * A choice or a dismissal writes the answer and hides the form; deactivation restores the closed
 * size for the next opening. Click, release and key events meet in Choose and Dismiss, which act
 * only while the form is visible.
 */
#include "dirwindows/form_drives.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/app.h"
#include "dirwindows/drive_table.h"
#include "shared/form_placement.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int kTextBuffers = 82;   // "<Available Buffers>"
constexpr int kTextNetwork = 533;  // "<Network>"
constexpr double kColumnWidth = 2900;    // twips each further column adds
constexpr double kClosedWidth = 2970;    // twips, the size the list goes back to when it closes
constexpr double kClosedHeight = 2640;
constexpr int kKeyEsc = 27;

}  // namespace

FormDrives::FormDrives(App& app, ui::WindowSystem& ws) : Form(ws, "FormDrives"), app_(app) {
    SetBorderStyle(ui::BorderStyle::FixedDialog);
    SetControlBox(false);
    SetCaption("");
    SetShowInTaskbar(false);
    SetBackColor(ui::kSysInactiveCaption);
    SetScaleMode(ui::ScaleMode::Pixels);
    Move(0, 0, 2880, 2235);
    const double tx = ws.TwipsPerPixelX();
    const double ty = ws.TwipsPerPixelY();
    // The form is in pixel scale while these sizes are twips: at 15 twips a pixel this is 4, 2,
    // 186 and 25.
    CommandDriveList[0].Move(std::round(60 / tx), std::round(30 / ty), std::round(2790 / tx), std::round(375 / ty));

    Activate = [this] { FormActivate(); };
    Deactivate = [this] { FormDeactivate(); };
    CommandDriveList.Click = [this](int index) { Choose(index); };
    CommandDriveList.MouseUp = [this](int index, int button, int, double, double) {
        if (button == ui::kLeftButton) Choose(index);
        else if (button == ui::kRightButton && Activating == 0) Dismiss();
    };
    CommandDriveList.KeyPress = [this](int, int& keyAscii) { ButtonKeyPress(keyAscii); };
    MouseUp = [this](int button, int, double, double) {
        if (button == ui::kRightButton && Activating == 0) Dismiss();
    };
    DblClick = [this] { Dismiss(); };
}

void FormDrives::FormActivate() {
    Options& o = app_.Opt;
    // LayOutButtons loads from index 1 again, so the buttons of an earlier showing must go first.
    UnloadRowButtons();
    int n = std::clamp<int>(o.DriveListCount, 0, kDriveListMax);
    if (app_.MainForm != nullptr) SetBackColor(app_.MainForm->BackColor());
    Activating = -1;

    // Rows per column: as many as fit between the main window's top and the screen's bottom.
    const double b = CommandDriveList[0].Height();
    const double below = System().ScreenHeight() - (app_.MainForm != nullptr ? app_.MainForm->Top() : 0);
    // With 11400 twips below, buttons 25 pixels high and 15 twips a pixel, 11400 / 405 gives 28,
    // less 1 is 27 rows. At least 1 is kept, as LayOutButtons divides by it.
    const int perColumn = std::max(1, static_cast<int>(std::floor(below / ((b + 2) * app_.TwipsPerPixelY))) - 1);

    // The extra rows stand in the table's scratch rows while the list is open.
    if (IsSet(app_.NetworkInfoRead2) || !IsSet(app_.NetworkInfoRead)) {
        const std::string network = app_.Language.Text(kTextNetwork);
        // The row is left out when NetworkInfoRead is set and NetworkInfoRead2 is not; the
        // parentheses show that NetworkInfoRead is not set.
        SetDriveListScratchRow(o, n, {network, IsSet(app_.NetworkInfoRead) ? network : "(" + network + ")"});
        ++n;
    }
    const std::string buffers = app_.Language.Text(kTextBuffers);
    SetDriveListScratchRow(o, n, {buffers, buffers});
    ++n;
    // Must stand before the two calls below, whose loops run up to it.
    rows_ = n;

    LayOutButtons(perColumn);
    SetCaptions();
    const int shownRows = perColumn < n ? perColumn : n;
    // Ten rows of 25 pixels at 15 twips a pixel give (26 * 10 + 8) * 15 = 4020 twips.
    SetHeight(((b + 1) * shownRows + 8) * app_.TwipsPerPixelY);

    const double screenW = System().ScreenWidth();
    const double screenH = System().ScreenHeight();
    if (Top() + Height() > screenH || Left() + Width() > screenW) {
        // The middle of the screen half of the side.
        const double x = screenW / 2 + (2 * app_.ActiveSide - 1) * screenW / 4;
        // On a screen 16000 twips wide, side 0 gets 4000 and side 1 gets 12000.
        PlaceForm(app_, *this, static_cast<int32_t>(x), static_cast<int32_t>(screenH / 2));
    }

    // The release of the mouse button that opened the list must not close it again.
    System().DoEvents();
    app_.Clock->Sleep(200);
    for (int i = 0; i < 11; ++i) System().DoEvents();
    app_.Clock->Sleep(200);
    Activating = 0;
}

void FormDrives::LayOutButtons(int perColumn) {
    const ui::CommandButton& first = CommandDriveList[0];
    const double b = first.Height();
    for (int i = 1; i < rows_; ++i) {
        CommandDriveList.Load(i);
        ui::CommandButton& button = CommandDriveList[i];
        if (i % perColumn == 0) {
            // With 10 rows a column, buttons 10 and 20 open new columns beside buttons 0 and 10,
            // and the form grows by 2900 each time.
            SetWidth(Width() + kColumnWidth);
            button.Move(CommandDriveList[i - perColumn].Left() + first.Width() + 3, first.Top());
        } else {
            const ui::CommandButton& previous = CommandDriveList[i - 1];
            button.Move(previous.Left(), previous.Top() + b + 1);
        }
        button.SetVisible(true);
        button.SetEnabled(true);
    }
}

void FormDrives::SetCaptions() {
    for (int i = 0; i < rows_; ++i) {
        const DriveEntry& row = app_.Opt.DriveList[static_cast<size_t>(i)];
        std::string caption = row.Root;
        if (!row.Name.empty()) {
            const bool drive = IsDriveRowRoot(row.Root);
            const char letter = drive ? UpperCase(row.Root.substr(0, 1))[0] : 0;
            // When names are re-read, drives other than A and B get their fresh name; the other
            // named rows show the stored name alone.
            if (app_.Opt.ReReadDriveNames == 1)
                caption = drive && letter != 'A' && letter != 'B' ? row.Root + " " + GetDriveName(row.Root) : row.Name;
            else
                caption = drive ? row.Root + " " + row.Name : row.Name;
        }
        CommandDriveList[i].SetCaption(caption);
    }
}

void FormDrives::Choose(int index) {
    // A click raises both the release and the click: the first one answers.
    if (!Visible() || index < 0 || index >= rows_) return;
    const DriveEntry& row = app_.Opt.DriveList[static_cast<size_t>(index)];
    // Written before hiding, so that the answer is in place once the form is gone.
    SetRequestText(app_, row.Root);
    if (row.Name == "~Remote~") NameDriveListRow(app_.Opt, index, GetDriveName(row.Root));
    Hide();
}

void FormDrives::Dismiss() {
    // Keeps a late event, such as a double click after a choice, from wiping the text that Choose
    // has left.
    if (!Visible()) return;
    ClearRequestText(app_);
    Hide();
}

void FormDrives::ButtonKeyPress(int& keyAscii) {
    if (keyAscii == kKeyEsc) {
        Dismiss();
        return;
    }
    if (keyAscii <= 0 || keyAscii >= 128) return;
    // The key c becomes "C:\", compared without regard to case; the first matching row is chosen,
    // and no match leaves the list open.
    const std::string root = UpperCase(std::string(1, static_cast<char>(keyAscii))) + ":\\";
    for (int i = 0; i < rows_; ++i) {
        if (UpperCase(app_.Opt.DriveList[static_cast<size_t>(i)].Root) == root) {
            Choose(i);
            return;
        }
    }
}

void FormDrives::UnloadRowButtons() { CommandDriveList.UnloadRunTimeElements(); }

void FormDrives::FormDeactivate() {
    Activating = -1;
    for (int i = 1; i <= CommandDriveList.UBound(); ++i)
        if (CommandDriveList.Exists(i)) CommandDriveList[i].SetVisible(false);
    SetHeight(kClosedHeight);
    // Each further column widened the form, so without this the next opening would start too wide.
    SetWidth(kClosedWidth);
    app_.DriveDialogClosedTime = static_cast<int32_t>(std::floor(app_.Clock->TimeOfDay()));
}

}  // namespace zarvik
