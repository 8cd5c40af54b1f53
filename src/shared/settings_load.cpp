// Loading and saving the settings file around the pure reader and writer: the file itself,
// the windows and controls the file reaches, the window places and the language file.
#include <algorithm>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/debuglog.h"
#include "shared/language.h"
#include "shared/option_changes.h"
#include "shared/window_services.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/settings_file.h"
#include "shared/strings.h"
#include "shared/window_options.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

// A settings file is a few hundred kilobytes; anything far larger is not one.
constexpr uint64_t kMaxSettingsFileBytes = 32u << 20;

// Without a window system, a 1024 x 768 screen at 15 twips per pixel.
int32_t ScreenWidth(const App& app) {
    return app.Windows != nullptr ? static_cast<int32_t>(app.Windows->ScreenWidth()) : 1024 * 15;
}
int32_t ScreenHeight(const App& app) {
    return app.Windows != nullptr ? static_cast<int32_t>(app.Windows->ScreenHeight()) : 768 * 15;
}

// Reading and writing failures go to the debug log whatever the test mode: the message
// box cannot say which line was wrong.
void Log(const App& app, std::string_view line) { DebugLog(app, line, 0); }

void Message(App& app, int languageEntry) { MessageBox(app, app.Language.Text(languageEntry)); }

void PlaceDriveWindow(App& app) {
    Options& o = app.Opt;
    const WindowPlace wanted{o.DriveWindowLeft, o.DriveWindowTop, o.DriveWindowWidth, o.DriveWindowHeight};
    SetDriveWindowPlace(o, app.Histories->PlaceDriveWindow(wanted));
}

// The mirrors of the main window take what it shows.
void GatherWindowValues(App& app) {
    const std::optional<MainWindowValues> shown = app.Main->WindowValues();
    if (!shown) return;
    Options& o = app.Opt;
    o.MainWindowLeft = shown->Place.Left;
    o.MainWindowTop = shown->Place.Top;
    o.MainWindowWidth = shown->Place.Width;
    o.MainWindowHeight = shown->Place.Height;
    o.MainWindowState = shown->State;
    o.AlwaysOnTop = shown->AlwaysOnTop;
}

// What the reader reached is carried out on the windows and controls, in file order.
void ApplyReadEffects(App& app, const SettingsReadResult& r) {
    Options& o = app.Opt;
    if (r.Reached(kEffectBufferRing)) app.Dirs->InitDirectoryBuffers();
    if (r.Reached(kEffectArchiveWait)) app.Archives->SetArchiveWait(o.ArchiveWait);
    if (r.Reached(kEffectArchiveKeypress)) app.Archives->SetArchiveKeypress(o.ArchiveKeypress);
    if (r.Reached(kEffectBankLabels)) AnnounceOption(app, AppliedOption::ButtonLabels);
    if (r.Reached(kEffectArchiveText)) app.Archives->SetArchiveOptionText(o.ArchiveOptionText);
    if (r.Reached(kEffectAlwaysOnTop)) AnnounceOption(app, AppliedOption::AlwaysOnTop);
    if (r.Reached(kEffectPopupMenu)) BuildPopupMenu(app);
    if (r.Reached(kEffectPopupSize)) app.ConfigEditor->SizePopupWindow(o.PopupWindowWidth, o.PopupWindowHeight);
    if (r.Reached(kEffectArchiver)) app.Archives->SelectArchiver(o.ArchiverChoice);
    if (r.Reached(kEffectWindowState)) app.Main->SetWindowState(WindowStateOfCode(o.MainWindowState));
    if (r.Reached(kEffectNetworkInfo)) app.Dirs->MarkNetworkInfoRead();
    if (r.Reached(kEffectTimer)) app.Main->SetTimerInterval(o.TimerInterval);
    if (r.Reached(kEffectDriveWindow)) PlaceDriveWindow(app);
}

// The width and height texts carry numbers as the file wrote them.
std::string TwipsText(int32_t v) { return std::to_string(v); }

}  // namespace

void BuildPopupMenu(App& app) {
    app.ConfigEditor->SetPopupLabels(PopupMenuLabels(app.Opt));
}

void StoreMainWindowSize(App& app) {
    const Options& o = app.Opt;
    StoreWindowSize(app.Opt.MainWindowSizes, ScreenWidth(app), ScreenHeight(app),
                    WindowPlace{o.MainWindowLeft, o.MainWindowTop, o.MainWindowWidth, o.MainWindowHeight});
}

void StoreDriveWindowSize(App& app) {
    const Options& o = app.Opt;
    StoreWindowSize(app.Opt.DriveWindowSizes, ScreenWidth(app), ScreenHeight(app),
                    WindowPlace{o.DriveWindowLeft, o.DriveWindowTop, o.DriveWindowWidth, o.DriveWindowHeight});
}

void LoadConfiguration(App& app) {
    Options& o = app.Opt;
    const int32_t screenW = ScreenWidth(app);
    const int32_t screenH = ScreenHeight(app);

    o.MainWindowSizes.assign(1, WindowSizeRow{});
    o.DriveWindowSizes.assign(1, WindowSizeRow{});
    o.ConfigChanged = 0;
    // "CURRENT" names the directory the program was started in, so take it before the
    // program directory becomes current.
    const std::string startedIn =
        app.StartedInDirectory.empty() ? platform::GetCurrentDirectory() : app.StartedInDirectory;
    const std::string programDir = platform::ProgramDirectory();
    platform::SetCurrentDirectory(programDir);
    o.FileTypeCommandsStale = -1;
    // The mirrors start from what the windows show, so lines the file does not reach keep it.
    GatherWindowValues(app);

    // The file types change with the load: every cached type index is unknown again.
    const int32_t last = std::max(app.Sides[0].LastEntry, app.Sides[1].LastEntry);
    for (SideState& side : app.Sides)
        for (int32_t i = 0; i <= last && static_cast<size_t>(i) < side.DirEntries.size(); ++i)
            side.DirEntries[static_cast<size_t>(i)].FileType = kFileTypeUnknown;

    app.Dirs->ReadDrives();

    SettingsReadContext ctx;
    ctx.ScreenWidth = screenW;
    ctx.ScreenHeight = screenH;
    ctx.CurrentDirectory = startedIn;
    ctx.ProgramDirectory = programDir;
    ctx.TempFromEnvironment = platform::GetEnv("Temp").value_or("");
    ctx.PathReachable = [&app](std::string_view p) { return CheckPathAccess(app, p, 1) != 0; };

    const std::string path = JoinPath(programDir, o.ConfigFile);
    SettingsReadResult r;
    const auto info = platform::GetFileInfo(path);
    std::optional<std::string> bytes;
    if (info && info->Size <= kMaxSettingsFileBytes) bytes = platform::ReadWholeFile(path, kMaxSettingsFileBytes);
    if (!bytes)
        r.Error = info ? "the file cannot be read" : "the file does not exist";
    else
        r = ReadSettings(*bytes, app, ctx);
    ApplyReadEffects(app, r);
    if (!r.Complete) {
        Log(app, "Settings file " + path + ": " + r.Error);
        Message(app, 41);
    }

    // The place stored for this screen wins over the plain lines of the file.
    std::string widthText = r.WidthText;
    std::string heightText = r.HeightText;
    for (size_t i = 1; i < o.MainWindowSizes.size(); ++i) {
        const WindowSizeRow& row = o.MainWindowSizes[i];
        if (row.ScreenWidth != screenW || row.ScreenHeight != screenH) continue;
        widthText = TwipsText(row.Width);
        heightText = TwipsText(row.Height);
        o.SavedWindowTop = static_cast<float>(row.Top);
        o.SavedWindowLeft = static_cast<float>(row.Left);
    }
    for (size_t i = 1; i < o.DriveWindowSizes.size(); ++i) {
        const WindowSizeRow& row = o.DriveWindowSizes[i];
        if (row.ScreenWidth != screenW || row.ScreenHeight != screenH) continue;
        o.DriveWindowLeft = static_cast<float>(row.Left);
        o.DriveWindowTop = static_cast<float>(row.Top);
        o.DriveWindowWidth = static_cast<float>(row.Width);
        o.DriveWindowHeight = static_cast<float>(row.Height);
        PlaceDriveWindow(app);
    }
    if (NumberValue(heightText) > screenH) heightText = TwipsText(screenH);
    if (NumberValue(widthText) > screenW) widthText = TwipsText(screenW);

    if (o.MainWindowState == 0) {
        const float width = static_cast<float>(NumberValue(widthText));
        const float height = static_cast<float>(NumberValue(heightText));
        o.LoadingLayout = 0;
        app.Main->HideMainWindow();
        o.MainWindowWidth = width;
        o.MainWindowHeight = height;
        o.MainWindowLeft = (static_cast<float>(screenW) - width) / 2;
        o.MainWindowTop = (static_cast<float>(screenH) - height) / 2;
        app.Main->MoveMainWindow(o.MainWindowLeft, o.MainWindowTop, width, height);
    }

    app.CommandBusy = kTrue;
    AnnounceOption(app, AppliedOption::BankSliders);
    app.CommandBusy = kFalse;
    // Whatever the bank set-up did, every button up to the spares must exist.
    const size_t needed = static_cast<size_t>(std::max<int>(o.ButtonCount, 0)) + kSpareButtons + 1;
    if (o.Buttons.size() < needed) o.Buttons.resize(needed);

    SplitUserPathNames(o);

    platform::SetCurrentDirectory(programDir);
    // A missing language file leaves `OperationFailed` as the load left it.
    LoadLanguageFile(app, o.LanguageFile);
    if (!IsSet(app.OperationFailed)) app.Language.LoadedLanguageFile = o.LanguageFile;
}

bool SaveConfiguration(App& app) {
    Options& o = app.Opt;
    const std::string programDir = platform::ProgramDirectory();
    platform::SetCurrentDirectory(programDir);
    GatherWindowValues(app);
    StoreMainWindowSize(app);
    StoreDriveWindowSize(app);
    const std::string path = JoinPath(programDir, o.ConfigFile);
    // The text goes to a temporary file beside the target first: a failed save leaves the
    // old settings file whole.
    const bool written = platform::WriteWholeFile(path, WriteSettings(app));
    if (written) {
        o.ConfigChanged = 0;
    } else {
        Log(app, "Settings file " + path + ": cannot be written");
        Message(app, 42);
    }
    platform::SetCurrentDirectory(programDir);
    return written;
}

void LoadConfigCommand(App& app, std::optional<std::string_view> argument) {
    Options& o = app.Opt;
    std::string file;
    if (argument)
        file = *argument;
    else
        file = app.Dirs->FirstSelectedFilePath();
    if (file.empty()) return;

    const int16_t buttonsAtTop = o.ButtonsAtTop;
    app.Main->SetWindowState(MainWindowState::Normal);
    o.MainWindowState = 0;
    o.ReloadPending = kTrue;
    app.CommandBusy = kFalse;
    app.CommandArgument = file;
    app.Histories->RunMenuButton();
    if (o.ButtonsAtTop != buttonsAtTop) AnnounceOption(app, AppliedOption::RowFont);
    app.CommandBusy = kTrue;
}

}  // namespace zarvik
