#include "mainwindow/startup.h"

#include <algorithm>
#include <cmath>

#include "commands/button_argument.h"
#include "commands/command_table.h"
#include "commands/dispatcher_commands.h"
#include "commands/pending_commands.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/cursor_row.h"
#include "dirwindows/dirwindow_commands.h"
#include "dirwindows/draw_rows.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/active_side.h"
#include "mainwindow/form_main.h"
#include "mainwindow/main_layout.h"
#include "platform/environment.h"
#include "app/app.h"
#include "shared/debuglog.h"
#include "shared/language.h"
#include "shared/paths.h"
#include "shared/settings_file.h"
#include "shared/strings.h"
#include "shared/version.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr std::string_view kOperatingSystemTags[] = {"",     " W95A", " W95B", " W98",  " NT4",  " W2K",
                                                     " ME",  " XP",   " W2K3", " Vista", " W7"};

constexpr std::string_view kDriveTypeNames[] = {"Undetermined", "Root not exist", "Removable media", "Fixed Disk",
                                                "Remote",       "CD-Rom",         "RamDisk",         "unknown (7)"};

void ShowSplash(FormMain& form, const std::string& versionCaption) {
    form.Splash = std::make_unique<FormStartup>(form.System());
    FormStartup& splash = *form.Splash;
    const size_t blank = versionCaption.find(' ');
    splash.Label2.SetCaption("v" + (blank == std::string::npos ? std::string() : versionCaption.substr(blank + 1)));
    splash.Show(false);
    splash.Refresh();
}

void HideSplash(FormMain& form) {
    if (!form.Splash) return;
    form.Splash->UnloadForm(ui::UnloadMode::FormCode);
    form.Splash.reset();
}

// What every quit releases before the process ends.
void EndProgram(App& app, FormMain& form) {
    app.Companion->FreeArchiverDLLs();
    if (app.MainHooks.UnhookWindow) app.MainHooks.UnhookWindow();
    if (form.Ended) return;
    form.Ended = true;
    if (app.MainHooks.EndProgram) app.MainHooks.EndProgram();
}

void CloseNotifications(App& app) {
    if (app.MainHooks.CloseChangeNotifications) app.MainHooks.CloseChangeNotifications();
}

// The saved place, pulled back onto the screen: at most 5 pixels may lie beyond the left,
// right and top edges, nothing beyond the bottom.
void ApplySavedWindowPosition(App& app, FormMain& form) {
    if (form.WindowState() != ui::WindowState::Normal || app.Opt.SaveWindowPosition != 1) return;
    const ui::WindowSystem& ws = form.System();
    const double tx = app.TwipsPerPixelX;
    const double ty = app.TwipsPerPixelY;
    double left = app.Opt.SavedWindowLeft;
    double top = app.Opt.SavedWindowTop;
    const double width = form.Width();
    const double height = form.Height();
    if (left + width > ws.ScreenWidth() + 5 * tx) left = ws.ScreenWidth() - width + 5 * tx;
    if (left < -5 * tx) left = -5 * tx;
    if (top + height > ws.ScreenHeight()) top = ws.ScreenHeight() - height;
    if (top < -5 * ty) top = -5 * ty;
    form.Move(left, top);
}

// The save command of the configuration menu, or the settings file as it stands.
SaveOutcome SaveSettings(App& app) {
    if (app.MainHooks.MenuSaveConfig) return app.MainHooks.MenuSaveConfig();
    SaveConfiguration(app);
    return app.Opt.ConfigChanged == 0 ? SaveOutcome::Saved : SaveOutcome::Failed;
}

}  // namespace

std::string_view OperatingSystemTag(int16_t versionCode) {
    if (versionCode < 1 || versionCode > 10) return {};
    return kOperatingSystemTags[versionCode];
}

void ConnectMainWindow(App& app, FormMain& form) {
    ui::WindowSystem& ws = form.System();
    ListingHooks& d = app.DirHooks;
    d.SetStatusBox = [&form](std::string_view text) {
        form.TextStatusbar.SetText(text);
        form.TextStatusbar.Refresh();
    };
    d.SetBusyPointer = [&ws](bool busy) {
        ws.SetScreenMousePointer(busy ? ui::pointer::Hourglass : ui::pointer::Default);
    };
    d.SetPathBox = [&form](int side, std::string_view path) {
        ui::TextBox& box = form.TextCurDir[side];
        box.SetText(path);
        box.SetSelStart(ui::CodePointCount(box.Text()));
    };
    // Listings longer than 32,767 entries must scroll to their end.
    d.SetVScrollMax = [&form](int side, int32_t max) { form.VerticalScroll[side].SetMax(max); };
    d.SetVScrollValue = [&form](int side, int32_t v) { form.VerticalScroll[side].SetValue(v); };
    d.SetHScrollMax = [&form](int side, int32_t max) { form.HorizontalScroll[side].SetMax(max); };
    d.SetHScrollValue = [&form](int side, int32_t v) { form.HorizontalScroll[side].SetValue(v); };
    d.FilterChecked = [&form] { return form.CheckFilter.Value() == 1; };
    d.ProportionalFont = [&app] { return IsSet(app.ProportionalFont); };
    d.TextWidth = [&form, &ws](std::string_view text) {
        return static_cast<int32_t>(ws.TextWidthPx(form.LRLine[0].GetFont(), text));
    };
    d.HideCursorLine = [&app] { HideCursorLine(app, app.ActiveSide); };
    d.RedrawSide = [&app](int top) { RedrawSide(app, top); };

    NavigationHooks& n = app.NavHooks;
    n.UpdateDriveInfo = [&app](int side) { UpdateDriveInfo(app, side); };
    n.ShowCursorLine = [&app](int side) { ShowCursorLine(app, side); };
    n.SetTopLine = [&app](int32_t& top, int16_t& force) { SetTopLine(app, top, force); };
    n.ShowActualSide = [&app] { ShowActualSide(app); };
    n.ShowOutputList = [&form](const std::vector<std::string>& lines) {
        form.List.Clear();
        for (const std::string& line : lines) form.List.AddItem(line);
        form.List.SetVisible(true);
    };

    SettingsHooks& h = app.OptHooks;
    h.InitDirectoryBuffers = [&app] { InitDirectoryBuffers(app); };
    h.MessageBox = [&ws](std::string_view text) { ws.MsgBox(text, ui::mb::OKOnly, kProgramTitle); };
    h.ScreenWidthTwips = [&ws] { return static_cast<int32_t>(ws.ScreenWidth()); };
    h.ScreenHeightTwips = [&ws] { return static_cast<int32_t>(ws.ScreenHeight()); };
    h.TwipsPerPixelX = [&ws] { return static_cast<float>(ws.TwipsPerPixelX()); };
    h.TwipsPerPixelY = [&ws] { return static_cast<float>(ws.TwipsPerPixelY()); };
    h.SetWindowState = [&form](int16_t state) {
        form.SetWindowState(state == 1   ? ui::WindowState::Minimized
                            : state == 2 ? ui::WindowState::Maximized
                                         : ui::WindowState::Normal);
    };
    h.MoveMainWindow = [&form](std::optional<float> left, std::optional<float> top, std::optional<float> width,
                               std::optional<float> height) {
        form.Move(left.value_or(static_cast<float>(form.Left())), top.value_or(static_cast<float>(form.Top())),
                  width.value_or(static_cast<float>(form.Width())), height.value_or(static_cast<float>(form.Height())));
    };
    h.HideMainWindow = [&form] { form.Hide(); };
    h.SetTimerInterval = [&form](int32_t interval) { form.ZarvTimer.SetInterval(interval); };
    h.SetFilterBox = [&form](int16_t value) { form.CheckFilter.SetValue(value); };
    h.SetAlwaysOnTop = [&form](int16_t value) { form.CheckAlwaysOnTop.SetValue(value); };
    h.LayoutMainWindow = [&app] { LayoutMainWindow(app); };
    h.GatherWindowValues = [&form](Options& o) {
        o.MainWindowLeft = static_cast<float>(form.Left());
        o.MainWindowTop = static_cast<float>(form.Top());
        o.MainWindowWidth = static_cast<float>(form.Width());
        o.MainWindowHeight = static_cast<float>(form.Height());
        o.MainWindowState = static_cast<int16_t>(form.WindowState());
        o.AlwaysOnTop = static_cast<int16_t>(form.CheckAlwaysOnTop.Value());
    };
    app.Hooks.MessageBox = h.MessageBox;
    app.Hooks.FocusPathBox = [&form](int side) { form.TextCurDir[side].SetFocus(); };

    app.Language.SetControlText = [&form](std::string_view control, int element, ControlTextProperty property,
                                          const std::string& text) {
        ui::Control* c = form.FindControl(control, element);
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
    };
    ConnectNavigationHooks(app);
    // The rows of every command, whatever provides it; a second main window on the same
    // App finds them registered and changes nothing.
    RegisterDirWindowCommands(app.CommandRows);
    RegisterDispatcherCommands(app.CommandRows);
    RegisterPendingCommands(app.CommandRows);
    ConnectLayout(app, form);
}

void ApplyTimerOption(App& app) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    form.ZarvTimer.SetEnabled((app.Opt.TimerDisabled & 1) == 0);
    form.SetCaption(app.VersionCaption);
}

void StartUp(App& app, FormMain& form) {
    Options& o = app.Opt;
    ui::WindowSystem& ws = form.System();

    app.TwipsPerPixelX = 15;
    app.TwipsPerPixelY = 15;
    // The left side starts in the directory the program lives in.
    ChangeDirectory(platform::ProgramDirectory());

    app.VersionCaption = std::string(VersionCaption);
    ShowSplash(form, app.VersionCaption);

    app.ArchiverDllState = "AAAAAA";
    app.StartingUp = kTrue;

    const int16_t companionVersion = app.Companion->DLLVersion();
    if (companionVersion < kRequiredCompanionVersion) {
        ws.MsgBox("Zarvik.dll Version >= 80 required !\r\nVersion installed is" + NumberText(companionVersion),
                  ui::mb::OKOnly, kProgramTitle);
        o.ExitAtOnce = 1;
        int cancel = 0;
        QueryUnloadMain(app, form, cancel, ui::UnloadMode::FormControlMenu);
        HideSplash(form);
        form.UnloadForm(ui::UnloadMode::FormCode);
        return;
    }

    app.UseDllDiskFree = kFalse;
    o.TempDir = platform::GetEnv("temp").value_or("");
    app.Companion->InitArchiverDLLs(app.ArchiverDllState, o.TempDir);

    app.IsNT = app.Companion->CheckNT() == 1 ? kTrue : kFalse;
    app.OSVersionCode = app.Companion->OSVersion();
    app.VersionCaption += OperatingSystemTag(app.OSVersionCode);
    // The processor-load statistic of the old systems needs no start here: the status
    // timer's figures come from the system itself.

    if (app.Companion->OSVersion() > 1) app.UseDllDiskFree = kTrue;
    if (app.MainHooks.FindPagingDirectory) app.MainHooks.FindPagingDirectory();

    o.LoadingLayout = kTrue;
    o.LanguageFile.clear();
    app.Language.LoadedLanguageFile.clear();
    app.Language.CommandCount = 136;
    app.Language.PlaceholderCount = 36;
    InitCommands(app);  // the button argument that "*!Set" and others read
    SetDefaultTexts(app);

    app.DialogShown = kFalse;
    app.UserAbort = kFalse;
    form.SetCaption(app.VersionCaption);
    app.Sides[kLeftSide].CurrentPath = platform::GetCurrentDirectory();
    app.Sides[kRightSide].CurrentPath = "e:\\";
    app.VisibleRows = 0;
    app.SelectionChanged = kTrue;
    app.LastFocusSide = -1;  // no path box has had the focus yet
    o.DirFontName = form.LRLine[0].FontName();
    o.DirFontSize = static_cast<int16_t>(std::nearbyint(form.LRLine[0].FontSize()));
    app.FileVersionKey = std::string("\0FileVersion\0", 13);
    for (int i = 0; i <= 7; ++i) o.ArchiverOptions[static_cast<size_t>(i)].clear();
    o.TestMode = 0;

    CreateDirLines(form);
    if (app.OptHooks.LoadButtons) app.OptHooks.LoadButtons();

    o.FilterHistory = HistoryList{};
    o.FilterHistory.Count = 1;
    o.FilterHistory.Items[0] = "*";
    o.FilterHistory.NoLog = 1;
    InitListings(app);

    o.ButtonCount = kDefaultButtonCount;
    if (o.Buttons.size() < static_cast<size_t>(kStartupButtonSlots)) o.Buttons.resize(kStartupButtonSlots);

    o.ConfigFile = app.CommandLine.empty() ? JoinPath(platform::ProgramDirectory(), kDefaultConfigFileName)
                                           : app.CommandLine;

    for (size_t i = 0; i < app.DriveTypeNames.size(); ++i) app.DriveTypeNames[i] = kDriveTypeNames[i];
    if (app.OptHooks.ReadDrives) app.OptHooks.ReadDrives();

    SetDefaultBank(o, app.Language.CommandDescription);
    InitDirectoryBuffers(app);
    app.AttribModes = {};

    LoadConfiguration(app);
    // A message box of the load lets events run: the system may have ended the program.
    if (form.Ended) return;

    ApplyTimerOption(app);
    if (app.MainHooks.ApplyRowFont) app.MainHooks.ApplyRowFont();
    if (app.OptHooks.LoadButtons) app.OptHooks.LoadButtons();
    if (app.MainHooks.SetButtons) app.MainHooks.SetButtons();
    if (app.MainHooks.ApplyBackColors) app.MainHooks.ApplyBackColors();

    app.StartingUp = kFalse;
    HideSplash(form);
    form.Show(false);
    if (form.Ended) return;

    app.ActiveSide = kRightSide;
    ReadDirectory(app, app.Sides[kRightSide].CurrentPath);
    app.ActiveSide = kLeftSide;
    ReadDirectory(app, app.Sides[kLeftSide].CurrentPath);

    if (app.MainHooks.FixSmallControlSizes) app.MainHooks.FixSmallControlSizes();
    ApplySavedWindowPosition(app, form);

    LayoutMainWindow(app);
    app.StartingUp = kFalse;
    form.SetVisible(true);
    ws.DoEvents();
    ws.DoEvents();
    if (form.Ended) return;

    app.Companion->SetOutputHWND([&form](std::string_view text) { form.TextStatusbar.SetText(text); });

    std::string& letters = app.ArchiverDllState;
    if (letters.size() >= 6 && letters[3] == 'B') letters[1] = 'C';
    // Positions 1 RAR, 2 ZIP, 3 ACE, 4 ARJ, 5 LHA; the options window's box of each.
    static constexpr int kForbidBox[] = {4, 2, 6, 0, 3};
    for (size_t i = 0; i < 5 && i < letters.size(); ++i)
        if (letters[i] == 'A' && app.MainHooks.HideForbidDllBox) app.MainHooks.HideForbidDllBox(kForbidBox[i]);

    if (o.DriveWindowVisible == 1 && app.MainHooks.ShowDriveWindow) app.MainHooks.ShowDriveWindow();
    if (o.UseWindowMessages == 1 && app.MainHooks.HookWindow) app.MainHooks.HookWindow();
}

void QueryUnloadMain(App& app, FormMain& form, int& cancel, ui::UnloadMode mode) {
    if (form.Ended) return;
    form.CheckHoldMouse.SetValue(0);
    if (app.MainHooks.ConfineMouse) app.MainHooks.ConfineMouse(0);

    if (app.Opt.ExitAtOnce == 1 || app.Opt.ConfigChanged == 0) {
        CloseNotifications(app);
        EndProgram(app, form);
        return;
    }
    if (mode != ui::UnloadMode::FormControlMenu) {
        EndProgram(app, form);
        return;
    }
    const int answer = form.System().MsgBox(app.Language.Text(32), ui::mb::YesNoCancel | ui::mb::Question,
                                            "Quit " + app.VersionCaption);
    switch (answer) {
        case ui::mb::Yes: {
            form.SetEnabled(false);
            form.CheckAlwaysOnTop.SetValue(0);
            if (SaveSettings(app) == SaveOutcome::Failed) {
                // The changes would be lost: the program runs on, and the save has said why.
                form.SetEnabled(true);
                cancel = 1;
                return;
            }
            EndProgram(app, form);
            return;
        }
        case ui::mb::No:
            CloseNotifications(app);
            EndProgram(app, form);
            return;
        default:
            cancel = 1;
            return;
    }
}

void ActivateMain(App& app) {
    if (app.MainHooks.ApplyAlwaysOnTop) app.MainHooks.ApplyAlwaysOnTop();
    if (app.MainHooks.KeepWindowInBack) app.MainHooks.KeepWindowInBack();
    app.ShiftHeld = kFalse;
}

void PaintMain(App& app) {
    app.ShiftHeld = kFalse;
    if (app.MainHooks.KeepWindowInBack) app.MainHooks.KeepWindowInBack();
    if (app.MainHooks.SetButtons) app.MainHooks.SetButtons();
    if (app.MainHooks.ConfineMouse) app.MainHooks.ConfineMouse(0);
}

}  // namespace zarvik
