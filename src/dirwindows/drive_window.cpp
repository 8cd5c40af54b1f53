/*
 * Keeps one button for each counted drive row in a window the user can resize, and turns a click
 * into a directory change on the left or right side. The form is made once and reused; activation
 * rebuilds the captions and the common button width, and that width then drives the layout, also
 * on a resize. The options hold the window's place and visible mark: unloading stores them and the
 * next activation reads them back.
 */
#include "dirwindows/drive_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/app.h"
#include "dirwindows/drive_table.h"
#include "shared/form_placement.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr double kNarrowestButton = 1470;  // twips, when only one column fits

}  // namespace

FormDrives2::FormDrives2(ui::WindowSystem& ws) : ui::Form(ws, "FormDrives2") {
    SetBorderStyle(ui::BorderStyle::Sizable);
    SetCaption("Drives");
    SetShowInTaskbar(false);
    Move(0, 0, 1770, 5505);
    CommandDriveList[0].Move(120, 120, 1575, 255);
}

DriveWindow::DriveWindow(App& app) : app_(app) {}
DriveWindow::~DriveWindow() = default;

// The handlers hold a reference to the form they belong to, which form_ owns and does not replace
// once made. Show and Place check app_.Windows for null beforehand, because it is dereferenced
// here.
FormDrives2& DriveWindow::Form() {
    if (!form_) {
        form_ = std::make_unique<FormDrives2>(*app_.Windows);
        FormDrives2& f = *form_;
        f.Activate = [this, &f] { Activate(f); };
        f.Resize = [this, &f] { LayOut(f); };
        f.CommandDriveList.MouseUp = [this, &f](int index, int button, int, double, double) {
            ButtonUp(f, index, button);
        };
        f.Unload = [this, &f] {
            SetDriveWindowPlace(app_.Opt, {static_cast<float>(f.Left()), static_cast<float>(f.Top()),
                                           static_cast<float>(f.Width()), static_cast<float>(f.Height())});
            SetDriveWindowVisible(app_.Opt, 0);
        };
    }
    return *form_;
}

void DriveWindow::Show() {
    if (app_.Windows == nullptr) return;
    int16_t placement = kPlaceNone;
    ShowFormAt(app_, Form(), 0, placement);
}

// The form object outlives its window, so a form that was made may still be unloaded.
bool DriveWindow::IsVisible() const { return form_ && form_->IsLoaded() && form_->Visible(); }

void DriveWindow::Unload() {
    if (form_ && form_->IsLoaded()) form_->UnloadForm(ui::UnloadMode::FormCode);
}

WindowPlace DriveWindow::Place(const WindowPlace& wanted) {
    if (app_.Windows == nullptr) return wanted;
    FormDrives2& f = Form();
    f.Move(wanted.Left, wanted.Top, wanted.Width, wanted.Height);
    return {static_cast<float>(f.Left()), static_cast<float>(f.Top()), static_cast<float>(f.Width()),
            static_cast<float>(f.Height())};
}

void DriveWindow::Activate(FormDrives2& f) {
    const Options& o = app_.Opt;
    SetBusyPointer(app_, true);
    f.Placing = true;
    // Runs on the first activation after a close; later ones find the mark set further down and
    // leave the window where the user moved it.
    if (o.DriveWindowVisible == 0) f.Move(o.DriveWindowLeft, o.DriveWindowTop, o.DriveWindowWidth, o.DriveWindowHeight);
    f.Placing = false;

    const int n = std::clamp<int>(o.DriveListCount, 0, kDriveListRows);
    f.SetBackColor(static_cast<ui::Color>(o.MainBackColor));
    f.ButtonWidth = 0;
    // Button 0 belongs to the form from the start and is neither loaded nor unloaded, so both
    // loops stop short of it.
    for (int i = 1; i < n; ++i) {
        if (f.CommandDriveList.Exists(i)) continue;
        f.CommandDriveList.Load(i);
        f.CommandDriveList[i].SetVisible(true);
        f.CommandDriveList[i].SetEnabled(true);
    }
    for (int i = f.CommandDriveList.UBound(); i >= std::max(n, 1); --i)
        if (f.CommandDriveList.Exists(i)) f.CommandDriveList.Unload(i);

    for (int i = 0; i < n; ++i) {
        const DriveEntry& row = o.DriveList[static_cast<size_t>(i)];
        const bool drive = IsDriveRowRoot(row.Root);
        std::string caption = row.Root;
        if (!row.Name.empty()) {
            const bool floppy = drive && (row.Root[0] == 'A' || row.Root[0] == 'a' || row.Root[0] == 'B' ||
                                          row.Root[0] == 'b');
            // Drives A and B keep their stored name even when names are re-read; a named row that
            // is no drive shows its name alone, with its root as the tooltip.
            if (!drive)
                caption = row.Name;
            else if (o.ReReadDriveNames == 1 && !floppy)
                caption = row.Root + " " + GetDriveName(row.Root);
            else
                caption = row.Root + " " + row.Name;
        }
        ui::CommandButton& b = f.CommandDriveList[i];
        b.SetToolTipText(drive ? "" : row.Root);
        const size_t gt = caption.find('>');
        // A caption such as "Net>Files" becomes "(Files)"; the width is measured after this, on
        // the text that is really shown.
        if (gt != std::string::npos) caption = "(" + caption.substr(gt + 1) + ")";
        b.SetCaption(caption);
        f.ButtonWidth = std::max(f.ButtonWidth, f.TextWidth(caption));
    }
    f.ButtonWidth += 20 * f.System().TwipsPerPixelX();
    LayOut(f);
    SetDriveWindowVisible(app_.Opt, 1);
    SetBusyPointer(app_, false);
}

void DriveWindow::LayOut(FormDrives2& f) {
    if (f.Placing || f.ButtonWidth < 1) return;
    const double px = f.System().TwipsPerPixelX();
    const double py = f.System().TwipsPerPixelY();
    double w = f.ButtonWidth;
    // At 15 twips a pixel, a form 5000 wide with buttons of 1500 gives (5000 - 150) / 1560 = 3.1,
    // so 3 columns.
    int columns = static_cast<int>(std::floor((f.Width() - 10 * px) / (w + 4 * px)));
    if (columns <= 1) {
        columns = 1;
        w = std::max(w, kNarrowestButton);
    }
    const double rowHeight = f.CommandDriveList[0].Height() + py;
    for (int d = 0; d <= f.CommandDriveList.UBound(); ++d) {
        if (!f.CommandDriveList.Exists(d)) continue;
        ui::CommandButton& b = f.CommandDriveList[d];
        b.SetWidth(w);
        // With 3 columns, button 7 lands in column 1 of row 2, both counted from 0.
        b.Move((w + 4 * px) * (d % columns) + 4 * px, rowHeight * (d / columns) + 4 * py);
    }
}

void DriveWindow::ButtonUp(FormDrives2& f, int index, int button) {
    // The table may have fewer rows now than when the buttons were made.
    if (index < 0 || index >= app_.Opt.DriveListCount) return;
    f.SetMousePointer(ui::pointer::Hourglass);
    // Set before the command runs, since the directory is shown on the active side.
    app_.ActiveSide = button == ui::kRightButton ? 1 : 0;
    const DriveEntry& row = app_.Opt.DriveList[static_cast<size_t>(index)];
    // The placeholder name is replaced when the row is chosen.
    if (row.Name == "~Remote~") NameDriveListRow(app_.Opt, index, GetDriveName(row.Root));
    app_.Commands->ExecuteInternalCommand("*!gotodir " + std::string(TrimBlanks(row.Root)));
    f.SetMousePointer(ui::pointer::Default);
}

}  // namespace zarvik
