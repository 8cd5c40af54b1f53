// Fonts, fixed sizes and colours of the main window's controls.
#include <algorithm>
#include <cmath>

#include "mainwindow/form_main.h"
#include "mainwindow/main_layout.h"
#include "app/app.h"
#include "shared/run_flags.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr const char* kFallbackRowFont = "Courier";

}  // namespace

// Gives the row labels of both sides their height, font and place, then takes the font over for
// the form itself. Callers have to lay the window out afterwards, since a new row height changes
// how many rows fit.
void ApplyRowFont(App& app) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    ui::WindowSystem& ws = form.System();
    const Options& o = app.Opt;
    // A row height below one pixel would leave the layout without a row to count.
    const double height = std::max<double>(o.LineHeight, kLeastRowHeight);
    // A font the system does not have gives its rows the fallback, as the label would.
    const std::string& name = ws.FontAvailable(o.DirFontName) ? o.DirFontName : std::string(kFallbackRowFont);
    ui::Font font;
    font.Name = name;
    font.Size = o.DirFontSize;
    font.Bold = IsSet(o.DirFontBold);
    font.Italic = IsSet(o.DirFontItalic);

    for (int i = 0; i < kRowsPerSide; ++i) {
        for (int label : {i, i + kRowsPerSide}) {
            if (!form.LRLine.Exists(label)) continue;
            ui::Label& row = form.LRLine[label];
            row.SetHeight(height);
            row.SetFont(font);
            // The first label of each side keeps its place and the others are stacked below it.
            // With a row height of 16 and label 100 at 40, label 103 goes to 3 * 16 + 40 = 88.
            // Label 0 is visited first, so its height is already the new one.
            const int first = label < kRowsPerSide ? 0 : kRowsPerSide;
            if (label != first && form.LRLine.Exists(first))
                row.SetTop(i * form.LRLine[0].Height() + form.LRLine[first].Top());
        }
    }
    if (!form.LRLine.Exists(0)) return;
    const ui::Font& rowFont = form.LRLine[0].GetFont();
    form.SetFont(rowFont);
    // In a fixed-width font the widest and the narrowest letters measure the same: 12 and 4 pixels
    // mean proportional, 8 and 8 do not.
    app.ProportionalFont = ws.TextWidthPx(rowFont, "W") != ws.TextWidthPx(rowFont, "i") ? kTrue : kFalse;
}

void ApplyBackColors(App& app) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    const auto back = static_cast<ui::Color>(app.Opt.MainBackColor);
    form.SetBackColor(back);
    form.TextStatusbar.SetBackColor(back);
    form.LabelParent[0].SetBackColor(back);
    form.LabelParent[1].SetBackColor(back);
    form.CommandMiddle.SetBackColor(back);
    form.TextStatusbar.SetForeColor(static_cast<ui::Color>(app.Opt.Colors[kColorStatusText]));
}

void ClearFormBackground(App& app) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    form.Draw.Cls();
    form.SetBackColor(static_cast<ui::Color>(app.Opt.MainBackColor));
}

void FixSmallControlSizes(App& app) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    // A font size of 0 leaves the control's font alone, as for the scroll bars.
    auto fix = [](ui::Control& c, double height, double fontSize) {
        c.SetHeight(height);
        if (fontSize > 0) c.SetFontSize(fontSize);
    };
    for (int i = 0; i < 9; ++i) fix(form.CommandMenuLine[i], 14, 8);
    // The arrows keep their look on screens of other densities: 14 points at 15 twips per pixel.
    const double arrows = std::floor(app.TwipsPerPixelY * 14 / 15);
    for (int s = 0; s < 2; ++s) {
        fix(form.HorizontalScroll[s], 17, 0);
        fix(form.TextCurDir[s], 24, 10);
        fix(form.CommandRoot[s], 25, 8);
        // The arrow size follows the density: floor(15 * 14 / 15) = 14 at 15 twips per pixel,
        // floor(12 * 14 / 15) = 11 at 12.
        fix(form.CommandNextBuffer[s], 25, arrows);
        fix(form.CommandPreviousBuffer[s], 25, arrows);
        fix(form.CommandParentB[s], 17, 8);
        fix(form.CommandReRead[s], 17, 8);
    }
    fix(form.CommandSideCopy, 17, 8);
    fix(form.CommandClearBuffer, 17, 8);
    if (app.TwipsPerPixelX != 15) LayoutMainWindow(app);
}

// Brings the number of bank cells to rows times columns by loading or unloading at the end, so
// cells that stay keep their index. It does not place them in the grid; a layout pass has to
// follow.
void LoadButtons(App& app) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    // Cell 0 stays even when the options give no rows or columns.
    const int wanted = std::max(1, app.Opt.ButtonColumns * app.Opt.ButtonRows);
    const int have = form.LabelCommand.UBound() + 1;
    // New cells wait below the window until the layout moves them into the grid.
    for (int i = have; i < wanted; ++i) {
        const double top = form.ScaleHeight() + 10.0 * i;
        form.LabelCommand.Load(i);
        ui::Label& label = form.LabelCommand[i];
        label.SetTop(top);
        label.SetVisible(true);
        // The picture of a cell is tested on its own, because it may exist where the label does
        // not. It starts hidden.
        if (!form.ImageLabel.Exists(i)) form.ImageLabel.Load(i);
        form.ImageLabel[i].SetTop(top);
        form.ImageLabel[i].SetVisible(false);
    }
    // From the highest index down: going from 40 cells to 30 unloads 39 to 30.
    for (int i = have - 1; i >= wanted; --i) {
        if (form.LabelCommand.Exists(i)) form.LabelCommand.Unload(i);
        if (form.ImageLabel.Exists(i)) form.ImageLabel.Unload(i);
    }
}

void SetSliderMain(App& app) {
    // Put back at the end instead of being cleared, so that a caller who was already busy stays
    // busy.
    const Flag wasBusy = app.CommandBusy;
    SetCommandBusy(app, kTrue);  // the sliders' handlers leave these changes alone
    // Runs without a window too, since it works on the options alone.
    const int32_t scrollRows = SizeBankToWholeRows(app.Opt);
    if (app.MainWindow != nullptr) {
        for (int s = 0; s < 2; ++s) {
            ui::VScrollBar& slider = app.MainWindow->VSlider[s];
            slider.SetMax(scrollRows);
            slider.SetLargeChange(std::max<int>(1, app.Opt.ButtonRows));
            slider.SetValue(0);
        }
    }
    SetCommandBusy(app, wasBusy);
}

}  // namespace zarvik
