#include "mainwindow/startup.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "commands/button_argument.h"
#include "commands/command_table.h"
#include "commands/dispatcher_commands.h"
#include "dirwindows/buffer_ring.h"
#include "mainwindow/cursor_row.h"
#include "mainwindow/draw_rows.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/active_side.h"
#include "mainwindow/form_main.h"
#include "mainwindow/listing_view.h"
#include "mainwindow/main_controls.h"
#include "mainwindow/main_layout.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/last_words.h"
#include "app/app.h"
#include "shared/debuglog.h"
#include "shared/form_placement.h"
#include "shared/language.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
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
    app.WindowOrder->UnhookWindow();
    if (form.Ended) return;
    form.Ended = true;
    form.System().EndProgram();
}

void CloseNotifications(App& app) {
    app.StatusWatch->CloseChangeNotifications();
}

// The save command of the configuration menu, or the settings file as it stands.
SaveOutcome SaveSettings(App& app) {
    const SaveOutcome outcome = app.ConfigEditor->MenuSaveConfig();
    if (outcome != SaveOutcome::NoMenu) return outcome;
    SaveConfiguration(app);
    return app.Opt.ConfigChanged == 0 ? SaveOutcome::Saved : SaveOutcome::Failed;
}

}  // namespace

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

std::string_view OperatingSystemTag(int16_t versionCode) {
    if (versionCode < 1 || versionCode > 10) return {};
    return kOperatingSystemTags[versionCode];
}

void ConnectMainWindow(App& app, FormMain& form) {
    ConnectLayout(app, form);
    // The side buttons whose behaviour the directory windows provide.
    form.CommandParentB.Click = [&app](int side) { CommandParentBClick(app, side); };
    form.CommandPreviousBuffer.Click = [&app](int side) { PreviousBuffer(app, side); };
    form.CommandNextBuffer.Click = [&app](int side) { NextBuffer(app, side); };
    form.CommandClearBuffer.Click = [&app] { ClearBuffers(app); };
}

void ApplyTimerOption(App& app) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    // A settings file that holds no interval means the usual one; so does having none.
    form.ZarvTimer.SetInterval(TimerIntervalInUse(app.Opt));
    form.ZarvTimer.SetEnabled((app.Opt.TimerDisabled & 1) == 0);
    form.SetCaption(app.VersionCaption);
}

void ApplyDoubleClickTime(App& app) {
    // With a time of the window system's own (Qt's 0.4 s against 0.5 s), a second click on
    // a row in between was neither a double click nor a click: it did nothing.
    if (app.MainWindow != nullptr) app.MainWindow->System().SetDoubleClickTime(app.Opt.DoubleClickTime);
}

std::string SettingsFileOfCommandLine(std::string_view line, std::string_view startedIn) {
    if (line.empty()) return JoinPath(platform::ProgramDirectory(), kDefaultConfigFileName);
    const bool programPath = line.starts_with('\\') ||
                             (line.size() > 1 && line[1] == ':' && std::isalpha(static_cast<unsigned char>(line[0])));
    if (programPath) return std::string(line);
    if (line.starts_with('/')) return platform::FromHostPath(line).value_or(std::string(line));
    // A name typed on a command line counts from where the command ran, as with any program the
    // shell starts; a backslash or colon in it is part of a host name.
    if (const auto hostStart = platform::ToHostPath(startedIn); hostStart && !startedIn.empty())
        if (const auto file = platform::FromHostPath(*hostStart + "/" + std::string(line))) return *file;
    return std::string(line);
}

void StartUp(App& app, FormMain& form) {
    Options& o = app.Opt;
    ui::WindowSystem& ws = form.System();

    app.TwipsPerPixelX = 15;
    app.TwipsPerPixelY = 15;
    // "CURRENT" in the settings file names the directory the program was started in; the
    // left side starts in the directory the program lives in.
    app.StartedInDirectory = platform::GetCurrentDirectory();
    ChangeDirectory(platform::ProgramDirectory());
    for (size_t side = 0; side < 2; ++side) {
        app.WatchedPath[side] = platform::ProgramDirectory();
        app.WatchChanged[side] = kFalse;
    }

    app.VersionCaption = std::string(VersionCaption);
    ShowSplash(form, app.VersionCaption);

    app.ArchiverDllState = "AAAAAA";
    app.StartingUp = kTrue;

    const int16_t companionVersion = app.Companion->DLLVersion();
    if (companionVersion < kRequiredCompanionVersion) {
        MessageBox(app, "Zarvik.dll Version >= 80 required !\r\nVersion installed is" + NumberText(companionVersion));
        platform::SayWhyItEnds("ends: the companion library is older than version 80");
        QuitWithoutAsking(o);
        int cancel = 0;
        QueryUnloadMain(app, form, cancel, ui::UnloadMode::FormControlMenu);
        HideSplash(form);
        form.UnloadForm(ui::UnloadMode::FormCode);
        return;
    }

    app.UseDllDiskFree = kFalse;
    SetTempDir(o, platform::GetEnv("temp").value_or(""));
    app.Companion->InitArchiverDLLs(app.ArchiverDllState, o.TempDir);

    app.IsNT = app.Companion->CheckNT() == 1 ? kTrue : kFalse;
    app.OSVersionCode = app.Companion->OSVersion();
    app.VersionCaption += OperatingSystemTag(app.OSVersionCode);
    // The processor-load statistic of the old systems needs no start here: the status
    // timer's figures come from the system itself.

    if (app.Companion->OSVersion() > 1) app.UseDllDiskFree = kTrue;
    app.StatusWatch->FindPagingDirectory();

    StartWithBuiltInTexts(app);

    ClearDialogShown(app);
    SetUserAbort(app, kFalse);
    form.SetCaption(app.VersionCaption);
    SetCurrentPath(app, kLeftSide, platform::GetCurrentDirectory());
    SetCurrentPath(app, kRightSide, "e:\\");
    app.VisibleRows = 0;
    MarkSelectionChanged(app);
    app.LastFocusSide = -1;  // no path box has had the focus yet
    SetStartUpOptions(
        app, {.DirFontName = form.LRLine[0].FontName(),
              .DirFontSize = static_cast<int16_t>(std::nearbyint(form.LRLine[0].FontSize())),
              // The program runs in its own directory by now; a relative path was given
              // where it was started ("zarvik Zarvik.cfg", "bash scripts/run.sh
              // docs/screenshot/Zarvik.cfg").
              .ConfigFile = SettingsFileOfCommandLine(app.CommandLine, app.StartedInDirectory),
              .ScreenHeight = static_cast<float>(ws.ScreenHeight())});
    app.FileVersionKey = std::string("\0FileVersion\0", 13);

    CreateDirLines(form);
    LoadButtons(app);

    InitListings(app);

    for (size_t i = 0; i < app.DriveTypeNames.size(); ++i) app.DriveTypeNames[i] = kDriveTypeNames[i];
    app.Dirs->ReadDrives();

    SetDefaultBank(o, app.Language.CommandDescription);
    InitDirectoryBuffers(app);

    // A file the user named that is not there is named where the command was typed: the box
    // of the load says only that the settings could not be loaded.
    if (!app.CommandLine.empty() && !platform::GetFileInfo(JoinPath(platform::ProgramDirectory(), o.ConfigFile)))
        platform::SayOnErrorOutput(platform::ToHostPath(o.ConfigFile).value_or(o.ConfigFile) + ": no such file");
    LoadConfiguration(app);
    // A message box of the load lets events run: the system may have ended the program.
    if (form.Ended) return;

    ApplyTimerOption(app);
    ApplyDoubleClickTime(app);
    ApplyRowFont(app);
    LoadButtons(app);
    app.Bank->SetButtons();
    ApplyBackColors(app);

    app.StartingUp = kFalse;
    HideSplash(form);
    form.Show(false);
    if (form.Ended) return;

    // The window is placed and painted before the start directories are read, and each side
    // shows its rows as soon as it has them: a large directory leaves no blank window behind.
    // What the user does meanwhile waits until both sides are read, so that nothing acts on
    // a side still empty.
    FixSmallControlSizes(app);
    ApplySavedWindowPosition(app, form);
    LayoutMainWindow(app);
    form.SetVisible(true);
    ws.DoEvents();
    if (form.Ended) return;

    // Both sides in one directory list it from one read.
    DirectoryRead firstRead;
    DirectoryRead* shared =
        app.Sides[kLeftSide].CurrentPath == app.Sides[kRightSide].CurrentPath ? &firstRead : nullptr;
    SetActiveSide(app, kRightSide);
    ReadDirectory(app, app.Sides[kRightSide].CurrentPath, shared);
    // The right side shows while the left one is read.
    DrawChangedSides(app);
    ws.KeepDrawn();
    SetActiveSide(app, kLeftSide);
    ReadDirectory(app, app.Sides[kLeftSide].CurrentPath, shared);

    // The listings set the scroll ranges and the widths of the columns.
    LayoutMainWindow(app);
    ws.DoEvents();
    ws.DoEvents();
    if (form.Ended) return;

    app.Companion->SetOutputHWND([&form](std::string_view text) { form.TextStatusbar.SetText(text); });

    std::string& letters = app.ArchiverDllState;
    if (letters.size() >= 6 && letters[3] == 'B') letters[1] = 'C';
    // Positions 1 RAR, 2 ZIP, 3 ACE, 4 ARJ, 5 LHA; the options window's box of each.
    static constexpr int kForbidBox[] = {4, 2, 6, 0, 3};
    for (size_t i = 0; i < 5 && i < letters.size(); ++i)
        if (letters[i] == 'A') app.ConfigEditor->HideForbidDllBox(kForbidBox[i]);

    if (o.DriveWindowVisible == 1) app.Histories->ShowDriveWindow();
    if (o.UseWindowMessages == 1) app.WindowOrder->HookWindow();
}

void QueryUnloadMain(App& app, FormMain& form, int& cancel, ui::UnloadMode mode) {
    if (form.Ended) return;
    form.CheckHoldMouse.SetValue(0);
    app.WindowOrder->ConfineMouse(0);

    if (app.Opt.ExitAtOnce == 1 || app.Opt.ConfigChanged == 0) {
        CloseNotifications(app);
        EndProgram(app, form);
        return;
    }
    if (mode != ui::UnloadMode::FormControlMenu) {
        EndProgram(app, form);
        return;
    }
    const int answer =
        MessageBox(app, app.Language.Text(32), ui::mb::YesNoCancel | ui::mb::Question, "Quit " + app.VersionCaption);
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
    app.WindowOrder->ApplyAlwaysOnTop();
    app.WindowOrder->KeepWindowInBack();
    app.ShiftHeld = kFalse;
}

void PaintMain(App& app) {
    app.ShiftHeld = kFalse;
    app.WindowOrder->KeepWindowInBack();
    app.Bank->SetButtons();
    app.WindowOrder->ConfineMouse(0);
}

}  // namespace zarvik
