/*
 * Carries out the clicks on the menu line and brings what the configuration menu changed into the
 * window. The buttons and the command rows meet in MenuLineClick, which does the work, redraws
 * both sides and gives the focus back; the "&Menu" button goes straight to RunMenuButton.
 * RunMenuButton compares the options before and after the menu, and its steps depend on their
 * order: the bank check can ask for the row font, the font step asks for a layout, and the layout
 * runs after both. The requests travel in flags of the program state, not in return values.
 */
#include "mainwindow/menu_line.h"

#include <algorithm>
#include <array>

#include "app/app.h"
#include "commands/button_bank.h"
#include "commands/dispatcher.h"
#include "dirwindows/display_line.h"
#include "dirwindows/drive_info.h"
#include "dirwindows/drive_table.h"
#include "dirwindows/navigation.h"
#include "mainwindow/listing_view.h"
#include "mainwindow/form_main.h"
#include "mainwindow/main_layout.h"
#include "mainwindow/startup.h"
#include "shared/language.h"
#include "shared/option_changes.h"
#include "shared/run_flags.h"
#include "shared/settings_file.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr double kSmallWindowHeight = 4000;  // twips
constexpr int kShowPathLogCommand = 101;

// Asked by MenuLineClick and again by RunMenuButton, because the "&Menu" button reaches the latter
// without passing the former.
bool Refused(App& app) {
    return IsSet(app.TetrisRunning) || IsSet(app.CommandBusy) || app.Main->OutputListVisible();
}

// ConfigReloaded takes the outcome as it is, while the other two flags are only raised: a layout
// or font request that was already waiting is not lost when the menu reports no change.
void ShowConfigurationMenu(App& app) {
    app.ConfigReloaded = kFalse;
    const ConfigMenuOutcome outcome = app.ConfigEditor->ShowConfigMenu();
    app.ConfigReloaded = outcome.ConfigChosen ? kTrue : kFalse;
    if (outcome.LayoutChanged) app.LayoutChanged = kTrue;
    if (outcome.RowFontChanged) app.DirFontChanged = kTrue;
}

void ResizeHeight(App& app, FormMain& form, bool big) {
    const ui::WindowState state = form.WindowState();
    // A minimized or maximized window keeps its size; only the other states are resized.
    if (state == ui::WindowState::Minimized || state == ui::WindowState::Maximized) return;
    if (big)
        form.Move(form.Left(), 0, form.Width(), form.System().ScreenHeight());
    else
        form.SetHeight(kSmallWindowHeight);
    (void)app;
}

// Reads the drive directory and both windows anew. If the right mouse button is down once that is
// done, the cache of the active side's drive is cleared as well.
void Refresh(App& app, FormMain& form) {
    RefreshDriveDir(app);
    ReReadCurrentWindow(app);
    ReReadOtherWindow(app);
    if (!form.System().IsButtonDown(ui::kRightButton)) return;
    // A copy, since DoEvents below lets other handlers run, and these may change the active side
    // or its path before the cache is cleared.
    const std::string path = app.Sides[app.ActiveSide].CurrentPath;
    form.SetCaption("Clearing drive cache of " + ui::ControlPictures(GetRootOfPath(path)));
    if (app.Windows != nullptr) app.Windows->DoEvents();
    ClearDriveCacheOfPath(app, path, kTrue);
}

// While a copy runs the user gets a message and the window stays; MenuLineClick then goes on to
// its redraw as after other buttons.
void Quit(App& app, FormMain& form) {
    if (IsSet(app.CopyRunning)) {
        MessageBox(app, app.Language.Text(501));
        return;
    }
    form.UnloadForm(ui::UnloadMode::FormControlMenu);
}

// Codes that run a menu-line button; the dispatcher has cleared `CommandBusy`.
template <int Index, bool BusyAgain>
void RunMenuLineButton(App& app, int16_t /*button*/) {
    if (app.MainWindow == nullptr) return;
    MenuLineClick(app, *app.MainWindow, Index);
    // Raised only after the click: with the flag set beforehand, Refused would turn the click
    // away.
    if (BusyAgain) SetCommandBusy(app, kTrue);
}

using P = CommandProvider;
constexpr std::array kMenuLineCommands = {
    CommandRow{.Code = 28, .Name = "*!WindowMax", .NeedsSelection = false, .RunsFree = true, .Provider = P::Histories,
               .Handler = RunMenuLineButton<kMenuLineBig, false>},
    CommandRow{.Code = 29, .Name = "*!WindowMin", .NeedsSelection = false, .RunsFree = true, .Provider = P::Histories,
               .Handler = RunMenuLineButton<kMenuLineSmall, false>},
    CommandRow{.Code = 44, .Name = "*!Reselect", .RunsFree = true, .Provider = P::Histories,
               .Handler = RunMenuLineButton<kMenuLineReselect, false>},
    CommandRow{.Code = 47, .Name = "*!SortOrder", .NeedsSelection = false, .RunsFree = true, .Provider = P::Histories,
               .Handler = RunMenuLineButton<kMenuLineSortOrder, false>},
    CommandRow{.Code = 88, .Name = "*!ReDraw", .RunsFree = true, .Provider = P::Histories,
               .Handler = RunMenuLineButton<kMenuLineRedraw, true>},
    CommandRow{.Code = 109, .Name = "*!QuitZarvik", .RunsFree = true, .Provider = P::Histories,
               .Handler = RunMenuLineButton<kMenuLineQuit, true>},
};

}  // namespace

void RunMenuButton(App& app, FormMain& form) {
    if (Refused(app)) return;
    Options& o = app.Opt;
    // The bank's place and whether its buttons fit are noted before the menu can change them, for
    // the comparison after it.
    const int16_t atTop = o.ButtonsAtTop;
    // With 60 buttons on 5 rows of 10 columns this is 60 <= 50, false. A sixth row makes it 60 <=
    // 60, true, and that flip alone causes a new layout.
    auto fits = [&o] {
        return static_cast<int16_t>(o.ButtonCount) <= static_cast<int16_t>(o.ButtonRows * o.ButtonColumns);
    };
    const bool fitted = fits();

    ForgetHoveredButton(app);
    form.VSlider[0].SetValue(0);
    // Must stay set over the layout passes below, so that they place without drawing. Nothing
    // between here and the reset returns early; a return added there would leave the flag set.
    app.StartingUp = kTrue;
    app.DirFontChanged = kFalse;
    app.Tools->HideConverterWindow();
    HoldChangeNotification(o);

    ShowConfigurationMenu(app);
    // Before a reload, so that the file's switch is the one that holds.
    ResumeChangeNotification(o);

    // Raising DirFontChanged here sets off the chain below: the font is applied, that raises
    // LayoutChanged, and the window is laid out once more with the new row heights.
    if (o.ButtonsAtTop != atTop || fits() != fitted) {
        LayoutMainWindow(app);
        app.DirFontChanged = kTrue;
    }
    if (IsSet(app.DirFontChanged)) {
        ApplyRowFont(app);
        app.LayoutChanged = kTrue;
    }
    LoadButtons(app);
    // A newly chosen settings file replaces the options, so sliders, bank cells and row font are
    // set up again from them before the layout.
    if (IsSet(app.ConfigReloaded)) {
        app.ConfigReloaded = kFalse;
        LoadConfiguration(app);
        SetSliderMain(app);
        LoadButtons(app);
        ApplyRowFont(app);
        SetCommandBusy(app, kFalse);
        // SetSliderMain left the slider at 0 while CommandBusy kept its handler out. With the flag
        // clear, going to 1 and back to 0 gives the handler real changes to act on; with a Max of
        // 0 there is no 1 to go to.
        if (form.VSlider[0].Max() > 0) form.VSlider[0].SetValue(1);
        form.VSlider[0].SetValue(0);
        LayoutMainWindow(app);
        ApplySavedWindowPosition(app, form);
    } else if (o.LanguageFile != app.Language.LoadedLanguageFile) {
        LoadConfiguredLanguage(app);
    }
    if (IsSet(app.LayoutChanged)) {
        app.LayoutChanged = kFalse;
        LayoutMainWindow(app);
    }
    // The first entry's line stands for the width of its side: 120 characters with 80 per row give
    // a Max of 40, while 60 characters or an empty listing give 0. The value goes to 0 first, so
    // it never lies beyond the new Max.
    for (int s = 0; s < 2; ++s) {
        const SideState& side = app.Sides[static_cast<size_t>(s)];
        const int first = side.DirEntries.empty() ? 0 : ui::CodePointCount(EntryLine(side.DirEntries[0]));
        ui::HScrollBar& bar = form.HorizontalScroll[s];
        bar.SetValue(0);
        bar.SetMax(std::max(0, first - side.CharsPerRow));
    }
    ApplyBackColors(app);
    RedrawBothSides(app);
    app.Bank->SetButtons();
    ApplyTimerOption(app);
    ApplyDoubleClickTime(app);
    app.StartingUp = kFalse;
    if (form.IsLoaded()) form.Show();  // loading it would start the program again
    app.WindowOrder->ConfineMouse(0);
    app.Main->FocusScrollBar(app.ActiveSide);
}

void MenuLineClick(App& app, FormMain& form, int index) {
    if (Refused(app)) return;
    switch (index) {
        case kMenuLineMenu: RunMenuButton(app, form); break;
        case kMenuLineBig: ResizeHeight(app, form, true); break;
        case kMenuLineSmall: ResizeHeight(app, form, false); break;
        case kMenuLineRedraw: LayoutMainWindow(app); break;
        case kMenuLineSortOrder: app.Selection->ShowSortDialog(); break;
        case kMenuLineRefresh: Refresh(app, form); break;
        case kMenuLineReselect: app.Selection->ReselectRememberedNames(); break;
        case kMenuLineDrives: app.DriveTable->DriveChange(); break;
        case kMenuLineQuit: Quit(app, form); break;
        default: return;
    }
    // After Quit the form may have ended, and nothing may be drawn on it or given the focus any
    // more.
    if (form.Ended) return;
    RedrawBothSides(app);
    app.Main->FocusScrollBar(app.ActiveSide);
}

void MenuLineMouseUp(App& app, int index, int button) {
    if (app.Main->OutputListVisible() || IsSet(app.TetrisRunning) || IsSet(app.CommandBusy)) return;
    if (index != kMenuLineDrives || button != ui::kRightButton) return;
    ExecuteCommand(app, kShowPathLogCommand, 0);
}

// The handlers hold references to both arguments, so these must live as long as the controls can
// raise events.
void ConnectMenuLine(App& app, FormMain& form) {
    form.CommandAdditional.Click = [&app](int side) { app.Histories->ShowPathHistory(side); };
    form.CheckFilter.MouseUp = [&app](int button, int, double, double) { app.Histories->EditFileFilter(button); };
    form.CommandMenu.Click = [&app, &form] { RunMenuButton(app, form); };
    form.CommandMenuLine.Click = [&app, &form](int index) { MenuLineClick(app, form, index); };
    form.CommandMenuLine.MouseUp = [&app](int index, int button, int, double, double) {
        MenuLineMouseUp(app, index, button);
    };
}

bool RegisterMenuLineCommands(CommandRegistry& rows) { return rows.Register(kMenuLineCommands); }

}  // namespace zarvik
