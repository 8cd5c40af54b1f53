// Loading and saving the settings file around the pure reader and writer: the file itself,
// the windows and controls the file reaches, the window places and the language file.
#include <algorithm>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/debuglog.h"
#include "shared/language.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/settings_file.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

// A settings file is a few hundred kilobytes; anything far larger is not one.
constexpr uint64_t kMaxSettingsFileBytes = 32u << 20;

int32_t ScreenWidth(const SettingsHooks& h) { return h.ScreenWidthTwips ? h.ScreenWidthTwips() : 1024 * 15; }
int32_t ScreenHeight(const SettingsHooks& h) { return h.ScreenHeightTwips ? h.ScreenHeightTwips() : 768 * 15; }

// Reading and writing failures go to the debug log whatever the test mode: the message
// box cannot say which line was wrong.
void Log(const App& app, std::string_view line) { DebugLog(app, line, 0); }

void Message(const App& app, int languageEntry) {
    if (app.OptHooks.MessageBox) app.OptHooks.MessageBox(app.Language.Text(languageEntry));
}

void PlaceDriveWindow(App& app) {
    Options& o = app.Opt;
    if (!app.OptHooks.PlaceDriveWindow) return;
    const WindowPlace took = app.OptHooks.PlaceDriveWindow(
        WindowPlace{o.DriveWindowLeft, o.DriveWindowTop, o.DriveWindowWidth, o.DriveWindowHeight});
    o.DriveWindowLeft = took.Left;
    o.DriveWindowTop = took.Top;
    o.DriveWindowWidth = took.Width;
    o.DriveWindowHeight = took.Height;
}

// What the reader reached is carried out on the windows and controls, in file order.
void ApplyReadEffects(App& app, const SettingsReadResult& r) {
    Options& o = app.Opt;
    const SettingsHooks& h = app.OptHooks;
    if (r.Reached(kEffectBufferRing) && h.InitDirectoryBuffers) h.InitDirectoryBuffers();
    if (r.Reached(kEffectArchiveWait) && h.SetArchiveWait) h.SetArchiveWait(o.ArchiveWait);
    if (r.Reached(kEffectArchiveKeypress) && h.SetArchiveKeypress) h.SetArchiveKeypress(o.ArchiveKeypress);
    if (r.Reached(kEffectBankLabels) && h.LoadButtons) h.LoadButtons();
    if (r.Reached(kEffectArchiveText) && h.SetArchiveOptionText) h.SetArchiveOptionText(o.ArchiveOptionText);
    if (r.Reached(kEffectAlwaysOnTop) && h.SetAlwaysOnTop) h.SetAlwaysOnTop(o.AlwaysOnTop);
    if (r.Reached(kEffectPopupMenu)) BuildPopupMenu(app);
    if (r.Reached(kEffectPopupSize) && h.SizePopupWindow) h.SizePopupWindow(o.PopupWindowWidth, o.PopupWindowHeight);
    if (r.Reached(kEffectArchiver) && h.SelectArchiver) h.SelectArchiver(o.ArchiverChoice);
    if (r.Reached(kEffectWindowState) && h.SetWindowState) h.SetWindowState(o.MainWindowState);
    if (r.Reached(kEffectNetworkInfo) && h.MarkNetworkInfoRead) h.MarkNetworkInfoRead();
    if (r.Reached(kEffectTimer) && h.SetTimerInterval) h.SetTimerInterval(o.TimerInterval);
    if (r.Reached(kEffectDriveWindow)) PlaceDriveWindow(app);
}

// The width and height texts carry numbers as the file wrote them.
std::string TwipsText(int32_t v) { return std::to_string(v); }

}  // namespace

void BuildPopupMenu(App& app) {
    if (app.OptHooks.SetPopupLabels) app.OptHooks.SetPopupLabels(PopupMenuLabels(app.Opt));
}

void StoreMainWindowSize(App& app) {
    const Options& o = app.Opt;
    StoreWindowSize(app.Opt.MainWindowSizes, ScreenWidth(app.OptHooks), ScreenHeight(app.OptHooks),
                    WindowPlace{o.MainWindowLeft, o.MainWindowTop, o.MainWindowWidth, o.MainWindowHeight});
}

void StoreDriveWindowSize(App& app) {
    const Options& o = app.Opt;
    StoreWindowSize(app.Opt.DriveWindowSizes, ScreenWidth(app.OptHooks), ScreenHeight(app.OptHooks),
                    WindowPlace{o.DriveWindowLeft, o.DriveWindowTop, o.DriveWindowWidth, o.DriveWindowHeight});
}

void LoadConfiguration(App& app) {
    Options& o = app.Opt;
    const SettingsHooks& h = app.OptHooks;
    const int32_t screenW = ScreenWidth(h);
    const int32_t screenH = ScreenHeight(h);

    o.MainWindowSizes.assign(1, WindowSizeRow{});
    o.DriveWindowSizes.assign(1, WindowSizeRow{});
    o.ConfigChanged = 0;
    // "CURRENT" names the directory the program was started in, so take it before the
    // program directory becomes current.
    const std::string startedIn = platform::GetCurrentDirectory();
    const std::string programDir = platform::ProgramDirectory();
    platform::SetCurrentDirectory(programDir);
    o.FileTypeCommandsStale = -1;
    // The mirrors start from what the windows show, so lines the file does not reach keep it.
    if (h.GatherWindowValues) h.GatherWindowValues(o);

    // The file types change with the load: every cached type index is unknown again.
    const int32_t last = std::max(app.Sides[0].LastEntry, app.Sides[1].LastEntry);
    for (SideState& side : app.Sides)
        for (int32_t i = 0; i <= last && static_cast<size_t>(i) < side.DirEntries.size(); ++i)
            side.DirEntries[static_cast<size_t>(i)].FileType = kFileTypeUnknown;

    if (h.ReadDrives) h.ReadDrives();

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
    if (info && info->Size <= kMaxSettingsFileBytes) bytes = platform::ReadWholeFile(path);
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
        if (h.HideMainWindow) h.HideMainWindow();
        o.MainWindowWidth = width;
        o.MainWindowHeight = height;
        o.MainWindowLeft = (static_cast<float>(screenW) - width) / 2;
        o.MainWindowTop = (static_cast<float>(screenH) - height) / 2;
        if (h.MoveMainWindow) h.MoveMainWindow(o.MainWindowLeft, o.MainWindowTop, width, height);
    }

    app.CommandBusy = kTrue;
    if (h.SetSliderMain) h.SetSliderMain();
    app.CommandBusy = kFalse;
    // Whatever the bank set-up did, every button up to the spares must exist.
    const size_t needed = static_cast<size_t>(std::max<int>(o.ButtonCount, 0)) + kSpareButtons + 1;
    if (o.Buttons.size() < needed) o.Buttons.resize(needed);

    SplitUserPathNames(o);

    platform::SetCurrentDirectory(programDir);
    app.OperationFailed = kFalse;
    LoadLanguageFile(app, o.LanguageFile);
    if (!IsSet(app.OperationFailed)) app.Language.LoadedLanguageFile = o.LanguageFile;
}

void SaveConfiguration(App& app) {
    Options& o = app.Opt;
    const std::string programDir = platform::ProgramDirectory();
    platform::SetCurrentDirectory(programDir);
    if (app.OptHooks.GatherWindowValues) app.OptHooks.GatherWindowValues(o);
    StoreMainWindowSize(app);
    StoreDriveWindowSize(app);
    const std::string path = JoinPath(programDir, o.ConfigFile);
    // The text goes to a temporary file beside the target first: a failed save leaves the
    // old settings file whole.
    if (platform::WriteWholeFile(path, WriteSettings(app))) {
        o.ConfigChanged = 0;
    } else {
        Log(app, "Settings file " + path + ": cannot be written");
        Message(app, 42);
    }
    platform::SetCurrentDirectory(programDir);
}

void LoadConfigCommand(App& app, std::optional<std::string_view> argument) {
    Options& o = app.Opt;
    const SettingsHooks& h = app.OptHooks;
    std::string file;
    if (argument)
        file = *argument;
    else if (h.FirstSelectedFilePath)
        file = h.FirstSelectedFilePath();
    if (file.empty()) return;

    const int16_t buttonsAtTop = o.ButtonsAtTop;
    if (h.SetWindowState) h.SetWindowState(0);
    o.MainWindowState = 0;
    o.ReloadPending = kTrue;
    app.CommandBusy = kFalse;
    app.CommandArgument = file;
    if (h.RunMenuButton) {
        h.RunMenuButton();
    } else {
        // Without the configuration menu the reload runs here, as the menu would run it.
        o.ConfigFile = file;
        o.ReloadPending = kFalse;
        LoadConfiguration(app);
    }
    if (o.ButtonsAtTop != buttonsAtTop && h.ApplyRowFont) h.ApplyRowFont();
    app.CommandBusy = kTrue;
}

}  // namespace zarvik
