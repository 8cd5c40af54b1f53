#include "shared/settings_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/app.h"
#include "shared/strings.h"
#include "shared/textfile.h"

namespace zarvik {

// ---- number lines --------------------------------------------------------------------

namespace {

template <typename T>
std::optional<T> RoundInto(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::nearbyint(value);  // the default rounding: half to even
    if (whole < static_cast<double>(std::numeric_limits<T>::min()) ||
        whole > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(whole);
}

}  // namespace

std::optional<int16_t> ReadInt16Line(std::string_view line) { return RoundInto<int16_t>(NumberValue(line)); }
std::optional<int32_t> ReadInt32Line(std::string_view line) { return RoundInto<int32_t>(NumberValue(line)); }

std::string IntegerLine(int64_t value) { return NumberText(value) + " "; }
std::string DoubleLine(double value) { return NumberText(value) + " "; }

std::string SingleLine(float value) {
    if (value == 0 || !std::isfinite(value)) return " 0 ";
    char buf[64];
    // The shortest fixed form reads back as the same float; "." whatever the locale.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
    if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
    return (value < 0 ? "-" : " ") + text + " ";
}

// ---- reading -------------------------------------------------------------------------

namespace {

// Stops the reading; the message says what went wrong where.
struct ReadStop {
    std::string Reason;
};

class LineReader {
public:
    explicit LineReader(const std::vector<std::string>& lines) : lines_(lines) {}

    const std::string& Text() {
        if (next_ >= lines_.size()) throw ReadStop{"the file ends early at line " + std::to_string(next_ + 1)};
        return lines_[next_++];
    }
    void Skip() { Text(); }
    int16_t Int16() { return Checked(ReadInt16Line(Text()), "16-bit"); }
    int32_t Int32() { return Checked(ReadInt32Line(Text()), "32-bit"); }
    double Double() { return NumberValue(Text()); }
    float Single() {
        const double v = NumberValue(Text());
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) Fail("a single-precision number");
        return static_cast<float>(v);
    }
    // A check box takes 0, 1 and 2 (greyed) and refuses anything else.
    int16_t CheckBox() {
        const int16_t v = Int16();
        if (v < 0 || v > 2) Fail("a check box value");
        return v;
    }
    [[noreturn]] void Fail(std::string_view what) const {
        throw ReadStop{"line " + std::to_string(next_) + " (\"" + lines_[next_ - 1] + "\") is not " + std::string(what)};
    }

private:
    template <typename T>
    T Checked(std::optional<T> v, std::string_view what) {
        if (!v) Fail(std::string("a number of ") + std::string(what));
        return *v;
    }

    const std::vector<std::string>& lines_;
    size_t next_ = 0;
};

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

int VersionOfHeader(std::string_view line) {
    const std::string_view t = TrimBlanks(line);
    if (t == kSettingsHeaderV1) return 1;
    if (t == "Zarvik Configuration file V2") return 2;
    if (t == "Zarvik Configuration file V3") return 3;
    if (t == kSettingsHeaderV4) return 4;
    return 0;
}

// Flag lines and clamped numbers.
int16_t AtMostOne(int16_t v) { return v > 1 ? int16_t{1} : v; }

// Font line of a button: name, ":", italic digit, ":", bold digit.
void ReadFontLine(const std::string& line, ButtonDef& b) {
    std::string name = line;
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        name = line.substr(0, colon);
        const std::string italic = colon + 1 < line.size() ? line.substr(colon + 1, 1) : "";
        const std::string bold = colon + 3 < line.size() ? line.substr(colon + 3, 1) : "";
        b.Italic = NumberValue(italic) == 1 ? int16_t{-1} : int16_t{0};
        b.Bold = NumberValue(bold) == 1 ? int16_t{-1} : int16_t{0};
    }
    // An empty name (the default bank writes one) reads back as the standard bank font.
    if (name.empty() || name == "0") name = "Courier";
    b.FontName = std::move(name);
}

int CommandLinesOf(int version) { return version == 1 ? 11 : kButtonLines; }
int CommandPathsOf(int version) { return version <= 2 ? 10 : version == 3 ? 11 : 12; }
int ArchiverOptionLinesOf(int version) { return version <= 2 ? 4 : version == 3 ? 5 : 6; }

void ReadWindowBlock(LineReader& in, std::vector<WindowSizeRow>& rows, std::string_view begin, std::string_view end) {
    if (in.Text() != begin) return;  // the line in its place counts as consumed
    for (;;) {
        WindowSizeRow row;
        row.ScreenWidth = in.Int32();
        row.ScreenHeight = in.Int32();
        row.Left = in.Int32();
        row.Top = in.Int32();
        row.Width = in.Int32();
        row.Height = in.Int32();
        rows.push_back(row);
        if (in.Text() == end) return;
    }
}

int32_t RoundTwips(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(r);
}

void ReadBody(LineReader& in, App& app, const SettingsReadContext& ctx, SettingsReadResult& result) {
    Options& o = app.Opt;
    const int version = result.Version;

    // ---- head
    in.Skip();  // "Directoryentry colors"
    for (int i = 0; i < 10; ++i) o.Colors[static_cast<size_t>(i)] = in.Int32();
    o.KeyLineToClick = in.Int16();
    o.FollowKeypress = in.Int16();
    o.UseDOS83Names = in.Int16();
    o.DisableDirectoryBuffering = in.Int16();
    o.UseShiftForMultiSelect = in.Int16();
    result.HeightText = in.Text();
    for (int side = 0; side < 2; ++side) {
        std::string& dir = o.StartupDir[static_cast<size_t>(side)];
        dir = in.Text();
        std::string& current = app.Sides[static_cast<size_t>(side)].CurrentPath;
        const std::string upper = UpperCase(dir);
        if (upper == "CURRENT")
            current = ctx.CurrentDirectory;
        else if (upper == "HOME")
            current = ctx.ProgramDirectory;
        else if (!dir.empty() && ctx.PathReachable && ctx.PathReachable(dir))
            current = dir;
    }
    in.Skip();  // "Paths to commands"
    for (int i = 0; i < CommandPathsOf(version); ++i) o.CommandPaths[static_cast<size_t>(i)] = in.Text();
    in.Skip();  // "Filetypes"

    // ---- file types
    o.FileTypeCount = 0;
    for (;;) {
        if (o.FileTypes.size() <= static_cast<size_t>(o.FileTypeCount))
            o.FileTypes.resize(static_cast<size_t>(o.FileTypeCount) + 1);
        FileTypeDef& t = o.FileTypes[static_cast<size_t>(o.FileTypeCount)];
        t.Pattern = in.Text();
        if (t.Pattern.starts_with("End Filetypes")) break;
        t.Caption = in.Text();
        t.Actions[0] = in.Text();
        t.BackColor = in.Int32();
        t.ForeColor = in.Int32();
        ++o.FileTypeCount;
        if (o.FileTypeCount > o.FileTypeCapacity) {
            o.FileTypeCapacity += 10;
            o.FileTypes.resize(static_cast<size_t>(o.FileTypeCapacity) + 1);
        }
    }

    // ---- user-defined paths, after the drive rows
    in.Skip();  // "Userdefined paths"
    for (;;) {
        const std::string& line = in.Text();
        if (line.starts_with("End userdefined paths")) break;
        if (o.DriveListCount >= 0 && o.DriveListCount < kDriveListMax) {
            o.DriveList[static_cast<size_t>(o.DriveListCount)] = DriveEntry{line, ""};
            ++o.DriveListCount;
        }
    }

    // ---- the button bank
    in.Skip();  // "Commands"
    const int16_t count = in.Int16();
    if (count < 0 || count > kMaxButtonCount) in.Fail("a button count the bank can hold");
    o.ButtonCount = count;
    o.Buttons.resize(static_cast<size_t>(count) + kSpareButtons + 1);
    for (int layer = 0; layer < 2; ++layer) {
        for (int b = 0; b <= count; ++b) {
            ButtonDef& d = o.Buttons[static_cast<size_t>(b)][static_cast<size_t>(layer)];
            d.Caption = in.Text();
            d.Command = in.Int16();
            d.Shortcut = in.Text();
            d.ForeColor = in.Int32();
            d.BackColor = in.Int32();
            d.FontSize = in.Int16();
            if (d.FontSize < 4 || d.FontSize > 500) d.FontSize = 8;
            ReadFontLine(in.Text(), d);
            d.Flags = in.Int32();
            for (int l = 0; l < CommandLinesOf(version); ++l) d.Lines[static_cast<size_t>(l)] = in.Text();
        }
    }
    for (int b = count + 1; b <= count + kSpareButtons; ++b) {
        for (ButtonDef& d : o.Buttons[static_cast<size_t>(b)]) {
            d.Caption.clear();
            d.Command = 0;
        }
    }
    in.Skip();  // "End Commands"

    // ---- the body
    o.BankExtraHeight = in.Double();
    o.RenameToMove = in.Int16();
    o.ReReadAlways = in.Int16();
    o.ShortcutCapture = in.Int16();
    app.Sides[0].SortOrder = in.Int16();
    app.Sides[1].SortOrder = in.Int16();
    app.Sides[0].SortKey = in.Int16();
    app.Sides[1].SortKey = in.Int16();
    o.UseFiletypeColor = in.Int16();
    result.WidthText = in.Text();
    o.MainBackColor = in.Int32();
    {
        const int16_t v = in.Int16();
        o.BufferCount = v == 0 ? int16_t{10} : std::clamp<int16_t>(v, 1, 100);
        result.Effects |= kEffectBufferRing;
    }
    o.ArchiveWait = in.CheckBox();
    result.Effects |= kEffectArchiveWait;
    o.ArchiveKeypress = in.CheckBox();
    result.Effects |= kEffectArchiveKeypress;
    app.Sides[0].DisplayWidth = std::max<int16_t>(in.Int16(), 11);
    o.AlwaysIgnoreReadOnly = in.Int16();
    o.UseParentInArchives = in.Int16();
    o.ReReadIfSame = in.Int16();
    o.ParentFromRootShowsDrives = in.Int16();
    o.StayInArchiveRequester = in.Int16();
    o.ButtonRows = std::max<int16_t>(in.Int16(), 1);
    o.ButtonColumns = std::max<int16_t>(in.Int16(), 1);
    {
        const int32_t cells = int32_t{o.ButtonColumns} * o.ButtonRows;
        if (cells > kMaxButtonCount) in.Fail("a bank grid the bank can hold");
        if (o.ButtonCount < cells) o.ButtonCount = static_cast<int16_t>(cells);
        if (o.Buttons.size() < static_cast<size_t>(o.ButtonCount) + kSpareButtons + 1)
            o.Buttons.resize(static_cast<size_t>(o.ButtonCount) + kSpareButtons + 1);
        result.Effects |= kEffectBankLabels;
    }
    o.ButtonVGap = in.Int16();
    o.ButtonHGap = in.Int16();
    o.BankReserved = std::max<int16_t>(in.Int16(), 4);
    o.SaveWindowPosition = in.Int16();
    o.SavedWindowTop = in.Single();
    o.SavedWindowLeft = in.Single();
    o.KeepExtracted = in.Int16();
    o.TempDir = in.Text();
    if (!(ctx.PathReachable && ctx.PathReachable(o.TempDir))) o.TempDir = ctx.TempFromEnvironment;
    o.ArchiveOptionText = in.Text();
    result.Effects |= kEffectArchiveText;
    o.StickAtPosOnReread = in.Int16();
    o.ExitAtOnce = in.Int16();
    o.DeleteNotEmptyDirs = in.Int16();
    {
        const int16_t v = in.Int16();
        if (v < 0) in.Fail("a check box value");
        o.AlwaysOnTop = AtMostOne(v);
        result.Effects |= kEffectAlwaysOnTop;
    }
    for (int t = 0; t < o.FileTypeCount; ++t)
        for (int a = 1; a < kClickKinds; ++a) o.FileTypes[static_cast<size_t>(t)].Actions[static_cast<size_t>(a)] = in.Text();
    o.AllowPictures = in.Int16();
    o.LanguageFile = in.Text();
    {
        const int16_t v = in.Int16();
        o.DividerPercent = (v < -35 || v > 35) ? int16_t{0} : v;
        o.LoadingLayout = 0;
        result.Effects |= kEffectLayoutUnlocked;
    }
    o.ReplaceAll = in.Int16();
    o.ArchiveAutoCheck = in.Int16();
    o.TimerDisabled = in.Int16();
    {
        const int32_t v = in.Int32();
        o.Chunk = v == 0 ? 32768 : std::clamp<int32_t>(v, 2048, 262144);
    }
    o.DeEncodeKey = in.Text();
    o.DirectDragDrop = in.Int16();
    o.AutoRefresh = in.Int16();
    o.ReReadDriveNames = in.Int16();
    for (int t = 0; t < o.FileTypeCount; ++t)
        for (int f = 0; f < kClickKinds; ++f)
            o.FileTypes[static_cast<size_t>(t)].UseOptions[static_cast<size_t>(f)] = AtMostOne(in.Int16());
    o.ByteDisplay = in.Int16();
    o.Colors[kColorStatusText] = in.Int32();
    {
        const int16_t v = in.Int16();
        o.LineHeight = v == 0 ? int16_t{15} : std::max<int16_t>(v, 4);
    }
    {
        const int16_t v = in.Int16();
        o.DirFontSize = v == 0 ? int16_t{10} : std::max<int16_t>(v, 4);
    }
    o.DirFontName = in.Text();
    o.AutoSenseNameLength = in.Int16();
    o.DirectExtract = in.Int16();
    o.TestMode = in.Int16();
    for (int i = 0; i < ArchiverOptionLinesOf(version); ++i) o.ArchiverOptions[static_cast<size_t>(i)] = in.Text();
    for (int layer = 0; layer < 2; ++layer)
        for (int b = 0; b <= count; ++b) o.Buttons[static_cast<size_t>(b)][static_cast<size_t>(layer)].Picture = in.Text();
    o.PopupCount = in.Int16();
    o.PopupWindowHeight = std::max(in.Single(), 100.0f);
    o.PopupWindowWidth = std::max(in.Single(), 100.0f);
    result.Effects |= kEffectPopupSize;
    if (o.PopupCount > 0) {
        o.PopupEntries.assign(static_cast<size_t>(o.PopupCount) + 6, PopupEntry{});
        o.PopupCapacity = static_cast<int16_t>(std::min<int32_t>(o.PopupCount + 5, std::numeric_limits<int16_t>::max()));
        for (int i = 0; i < o.PopupCount; ++i) {
            PopupEntry& e = o.PopupEntries[static_cast<size_t>(i)];
            e.Caption = in.Text();
            e.Number = in.Int16();
            e.IsButton = in.Text() == "1" ? int16_t{-1} : int16_t{0};
            e.SecondFunction = in.Text() == "1" ? int16_t{-1} : int16_t{0};
        }
        result.Effects |= kEffectPopupMenu;
    }
    o.NoTooltipsInDirWindow = in.Int16();
    {
        const std::string& line = in.Text();
        for (std::string_view name : kArchiverNames) {
            if (line == name) {
                o.ArchiverChoice = line;
                result.Effects |= kEffectArchiver;
            }
        }
    }
    o.ShowBytesPerSec = in.Int16();
    {
        const int16_t v = in.Int16();
        if (v < 0 || v > 2) in.Fail("a window state");
        o.MainWindowState = v;
        result.Effects |= kEffectWindowState;
    }
    o.SetAFlag = in.Int16();
    o.DisableContentCheck = in.Int16();
    o.ArchiverOptions[6] = in.Text();
    o.Colors[kColorPathBarText] = in.Int32();
    o.Colors[kColorActivePathBarText] = in.Int32();
    o.ThirdButtonAction = in.Int16();
    o.RightButtonPopup = in.Int16();
    {
        const int16_t n = in.Int16();
        if (n >= kHistoryItems) in.Fail("a filter history count");
        o.FilterHistory.Count = n;
        for (int i = 0; i <= n; ++i) o.FilterHistory.Items[static_cast<size_t>(i)] = in.Text();
    }
    o.EnableKSeparators = in.Int16();
    o.ArchiverOptions[7] = in.Text();
    o.DisablePathLogging = in.Int16();
    o.EnterInvalidArchives = in.Int16();
    app.Sides[1].DisplayWidth = std::max<int16_t>(in.Int16(), 11);
    o.AutoAdjustDisplayWidth = in.Int16();
    o.DrawBorder = in.Int16();
    {
        const double ms = in.Double();
        o.DoubleClickTime = ms == 0 ? 0.5 : ms / 1000;
    }
    {
        const int16_t v = in.Int16();
        o.WINDelay = v == 0 ? int16_t{700} : v;
    }
    {
        const int16_t v = in.Int16();
        o.DOSDelay = v == 0 ? int16_t{2500} : v;
    }
    o.UseStoredNetworkInfo = in.Int16();
    if (o.UseStoredNetworkInfo == 1) result.Effects |= kEffectNetworkInfo;
    {
        const int16_t v = in.Int16();
        o.TimerInterval = v == 0 ? int16_t{2500} : v;
        result.Effects |= kEffectTimer;
    }
    o.WatchButton = in.Text();
    o.NoPKZip = in.Int16();
    o.UseTrayWhenMinimized = in.Int16();
    o.AllowWriteAccessOnCD = in.Int16();
    o.ButtonsAtTop = in.Int16();
    o.UseSliders = in.Int16();
    o.DriveWindowLeft = in.Single();
    o.DriveWindowTop = in.Single();
    o.DriveWindowWidth = in.Single();
    o.DriveWindowHeight = in.Single();
    result.Effects |= kEffectDriveWindow;
    o.DriveWindowVisible = in.Int16();
    o.AutoNotifyIgnoreSelected = in.Int16();
    o.UseWinRarForZip = in.Int16();
    o.DirFontBold = NumberValue(in.Text()) != 0 ? int16_t{-1} : int16_t{0};
    o.DirFontItalic = NumberValue(in.Text()) != 0 ? int16_t{-1} : int16_t{0};
    o.DoNotSetNewSizeOnCopyToISO = in.Int16();
    o.HideSystemFiles = in.Int16();
    o.AutoISOOffsetCalculation = in.Int16();
    o.ShowDynamicRate = in.Int16();
    o.ArchiverOptions[8] = in.Text();
    o.AllowCompareOfDifferentSizes = in.Int16();
    o.DoNotUseDllToAccessFiles = in.Int16();
    o.UseWindowMessages = in.Int32();
    o.ArchiverOptions[9] = in.Text();
    o.SortLimit = in.Int32();
    o.SpeedLimit = in.Int32();

    // ---- the window places
    o.MainWindowSizes[0] = WindowSizeRow{ctx.ScreenWidth,
                                         ctx.ScreenHeight,
                                         RoundTwips(o.SavedWindowLeft),
                                         RoundTwips(o.SavedWindowTop),
                                         RoundTwips(NumberValue(result.WidthText)),
                                         RoundTwips(NumberValue(result.HeightText))};
    ReadWindowBlock(in, o.MainWindowSizes, "Screen to Window Sizes", "Screen to Window Sizes End");
    o.DriveWindowSizes[0] = WindowSizeRow{ctx.ScreenWidth,
                                          ctx.ScreenHeight,
                                          RoundTwips(o.DriveWindowLeft),
                                          RoundTwips(o.DriveWindowTop),
                                          RoundTwips(o.DriveWindowWidth),
                                          RoundTwips(o.DriveWindowHeight)};
    ReadWindowBlock(in, o.DriveWindowSizes, "Screen to Window Sizes FD", "Screen to Window Sizes FD End");
}

}  // namespace

SettingsReadResult ReadSettings(std::string_view bytes, App& app, const SettingsReadContext& ctx) {
    SettingsReadResult result;
    if (app.Opt.MainWindowSizes.empty()) app.Opt.MainWindowSizes.resize(1);
    if (app.Opt.DriveWindowSizes.empty()) app.Opt.DriveWindowSizes.resize(1);
    const std::vector<std::string> lines = DecodeTextLines(bytes);
    if (lines.empty()) {
        result.Error = "the file is empty";
        return result;
    }
    result.Version = VersionOfHeader(lines[0]);
    if (result.Version == 0) {
        result.Error = "the first line names no known version: \"" + lines[0] + "\"";
        return result;
    }
    LineReader in(lines);
    try {
        in.Skip();  // the header
        ReadBody(in, app, ctx, result);
        result.Complete = true;
    } catch (const ReadStop& stop) {
        result.Error = stop.Reason;
    }
    return result;
}

void SplitUserPathNames(Options& o) {
    for (int i = 0; i < o.DriveListCount && i < kDriveListRows; ++i) {
        DriveEntry& row = o.DriveList[static_cast<size_t>(i)];
        const size_t gt = row.Root.find('>');
        if (gt == std::string::npos) continue;
        row.Name = row.Root.substr(gt + 1);
        row.Root.resize(gt);
    }
}

// ---- writing -------------------------------------------------------------------------

namespace {

class LineWriter {
public:
    // A text never holds a line break: one would shift every later line of the file.
    void Text(std::string_view s) {
        for (char c : s) out_ += (c == '\r' || c == '\n') ? ' ' : c;
        out_ += "\r\n";
    }
    void Int(int64_t v) { Text(IntegerLine(v)); }
    void Double(double v) { Text(DoubleLine(v)); }
    void Single(float v) { Text(SingleLine(v)); }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

bool IsDriveRoot(std::string_view root) { return root.size() == 3 && root[1] == ':' && root[2] == '\\'; }

const ButtonDef& ButtonOrEmpty(const Options& o, int b, int layer) {
    static const ButtonDef kEmpty;
    if (b < 0 || static_cast<size_t>(b) >= o.Buttons.size()) return kEmpty;
    return o.Buttons[static_cast<size_t>(b)][static_cast<size_t>(layer)];
}

const FileTypeDef& TypeOrEmpty(const Options& o, int t) {
    static const FileTypeDef kEmpty;
    if (t < 0 || static_cast<size_t>(t) >= o.FileTypes.size()) return kEmpty;
    return o.FileTypes[static_cast<size_t>(t)];
}

void WriteWindowBlock(LineWriter& out, const std::vector<WindowSizeRow>& rows, std::string_view begin,
                      std::string_view end) {
    out.Text(begin);
    for (size_t i = 1; i < rows.size(); ++i) {
        const WindowSizeRow& r = rows[i];
        for (int32_t v : {r.ScreenWidth, r.ScreenHeight, r.Left, r.Top, r.Width, r.Height}) out.Int(v);
        if (i + 1 < rows.size()) out.Text("-");
    }
    out.Text(end);
}

}  // namespace

std::string WriteSettings(const App& app) {
    const Options& o = app.Opt;
    LineWriter out;
    const int typeCount = std::max(o.FileTypeCount, 0);
    const int buttonCount = o.ButtonCount;

    out.Text(kSettingsHeaderV4);
    out.Text("Directoryentry colors");
    for (int i = 0; i < 10; ++i) out.Int(o.Colors[static_cast<size_t>(i)]);
    out.Int(o.KeyLineToClick);
    out.Int(o.FollowKeypress);
    out.Int(o.UseDOS83Names);
    out.Int(o.DisableDirectoryBuffering);
    out.Int(o.UseShiftForMultiSelect);
    out.Single(o.MainWindowHeight);
    out.Text(o.StartupDir[0]);
    out.Text(o.StartupDir[1]);
    out.Text("Paths to commands");
    for (const std::string& p : o.CommandPaths) out.Text(p);
    out.Text("Filetypes");
    for (int t = 0; t < typeCount; ++t) {
        const FileTypeDef& d = TypeOrEmpty(o, t);
        out.Text(d.Pattern);
        out.Text(d.Caption);
        out.Text(d.Actions[0]);
        out.Int(d.BackColor);
        out.Int(d.ForeColor);
    }
    out.Text("End Filetypes");

    out.Text("Userdefined paths");
    for (int r = 0; r < std::min<int>(o.DriveListCount, kDriveListRows); ++r) {
        const DriveEntry& e = o.DriveList[static_cast<size_t>(r)];
        if (IsDriveRoot(e.Root)) continue;
        std::string line = e.Name.empty() ? e.Root : e.Root + ">" + e.Name;
        if (line.size() >= 2 && line.front() == '(' && line.back() == ')') line = line.substr(1, line.size() - 2);
        out.Text(line);
    }
    out.Text("End userdefined paths");

    out.Text("Commands");
    out.Int(buttonCount);
    for (int layer = 0; layer < 2; ++layer) {
        for (int b = 0; b <= buttonCount; ++b) {
            const ButtonDef& d = ButtonOrEmpty(o, b, layer);
            out.Text(d.Caption);
            out.Int(d.Command);
            out.Text(d.Shortcut);
            out.Int(d.ForeColor);
            out.Int(d.BackColor);
            out.Int(d.FontSize);
            out.Text(d.FontName + ":" + (d.Italic ? "1" : "0") + ":" + (d.Bold ? "1" : "0"));
            out.Int(d.Flags);
            for (const std::string& line : d.Lines) out.Text(line);
        }
    }
    out.Text("End Commands");

    out.Double(o.BankExtraHeight);
    out.Int(o.RenameToMove);
    out.Int(o.ReReadAlways);
    out.Int(o.ShortcutCapture);
    out.Int(app.Sides[0].SortOrder);
    out.Int(app.Sides[1].SortOrder);
    out.Int(app.Sides[0].SortKey);
    out.Int(app.Sides[1].SortKey);
    out.Int(o.UseFiletypeColor);
    out.Single(o.MainWindowWidth);
    out.Int(o.MainBackColor);
    out.Int(o.BufferCount);
    out.Int(o.ArchiveWait);
    out.Int(o.ArchiveKeypress);
    out.Int(app.Sides[0].DisplayWidth);
    out.Int(o.AlwaysIgnoreReadOnly);
    out.Int(o.UseParentInArchives);
    out.Int(o.ReReadIfSame);
    out.Int(o.ParentFromRootShowsDrives);
    out.Int(o.StayInArchiveRequester);
    out.Int(o.ButtonRows);
    out.Int(o.ButtonColumns);
    out.Int(o.ButtonVGap);
    out.Int(o.ButtonHGap);
    out.Int(o.BankReserved);
    out.Int(o.SaveWindowPosition);
    out.Single(o.MainWindowTop);
    out.Single(o.MainWindowLeft);
    out.Int(o.KeepExtracted);
    out.Text(o.TempDir);
    out.Text(o.ArchiveOptionText);
    out.Int(o.StickAtPosOnReread);
    out.Int(o.ExitAtOnce);
    out.Int(o.DeleteNotEmptyDirs);
    out.Int(o.AlwaysOnTop);
    for (int t = 0; t < typeCount; ++t)
        for (int a = 1; a < kClickKinds; ++a) out.Text(TypeOrEmpty(o, t).Actions[static_cast<size_t>(a)]);
    out.Int(o.AllowPictures);
    out.Text(o.LanguageFile);
    out.Int(o.DividerPercent);
    out.Int(o.ReplaceAll);
    out.Int(o.ArchiveAutoCheck);
    out.Int(o.TimerDisabled);
    out.Int(o.Chunk);
    out.Text(o.DeEncodeKey);
    out.Int(o.DirectDragDrop);
    out.Int(o.AutoRefresh);
    out.Int(o.ReReadDriveNames);
    for (int t = 0; t < typeCount; ++t)
        for (int f = 0; f < kClickKinds; ++f) out.Int(TypeOrEmpty(o, t).UseOptions[static_cast<size_t>(f)]);
    out.Int(o.ByteDisplay);
    out.Int(o.Colors[kColorStatusText]);
    out.Int(o.LineHeight);
    out.Int(o.DirFontSize);
    out.Text(o.DirFontName);
    out.Int(o.AutoSenseNameLength);
    out.Int(o.DirectExtract);
    out.Int(o.TestMode);
    for (int i = 0; i < 6; ++i) out.Text(o.ArchiverOptions[static_cast<size_t>(i)]);
    for (int layer = 0; layer < 2; ++layer)
        for (int b = 0; b <= buttonCount; ++b) out.Text(ButtonOrEmpty(o, b, layer).Picture);
    out.Int(o.PopupCount);
    out.Single(o.PopupWindowHeight);
    out.Single(o.PopupWindowWidth);
    for (int i = 0; i < o.PopupCount; ++i) {
        static const PopupEntry kEmpty;
        const PopupEntry& e = static_cast<size_t>(i) < o.PopupEntries.size() ? o.PopupEntries[static_cast<size_t>(i)] : kEmpty;
        out.Text(e.Caption);
        out.Int(e.Number);
        out.Text(e.IsButton ? "1" : "0");
        out.Text(e.SecondFunction ? "1" : "0");
    }
    out.Int(o.NoTooltipsInDirWindow);
    out.Text(o.ArchiverChoice);
    out.Int(o.ShowBytesPerSec);
    out.Int(o.MainWindowState);
    out.Int(o.SetAFlag);
    out.Int(o.DisableContentCheck);
    out.Text(o.ArchiverOptions[6]);
    out.Int(o.Colors[kColorPathBarText]);
    out.Int(o.Colors[kColorActivePathBarText]);
    out.Int(o.ThirdButtonAction);
    out.Int(o.RightButtonPopup);
    {
        const int n = std::min<int>(o.FilterHistory.Count, kHistoryItems - 1);
        out.Int(n);
        for (int i = 0; i <= n; ++i) out.Text(o.FilterHistory.Items[static_cast<size_t>(i)]);
    }
    out.Int(o.EnableKSeparators);
    out.Text(o.ArchiverOptions[7]);
    out.Int(o.DisablePathLogging);
    out.Int(o.EnterInvalidArchives);
    out.Int(app.Sides[1].DisplayWidth);
    out.Int(o.AutoAdjustDisplayWidth);
    out.Int(o.DrawBorder);
    out.Double(o.DoubleClickTime * 1000);
    out.Int(o.WINDelay);
    out.Int(o.DOSDelay);
    out.Int(o.UseStoredNetworkInfo);
    out.Int(o.TimerInterval);
    out.Text(o.WatchButton);
    out.Int(o.NoPKZip);
    out.Int(o.UseTrayWhenMinimized);
    out.Int(o.AllowWriteAccessOnCD);
    out.Int(o.ButtonsAtTop);
    out.Int(o.UseSliders);
    out.Single(o.DriveWindowLeft);
    out.Single(o.DriveWindowTop);
    out.Single(o.DriveWindowWidth);
    out.Single(o.DriveWindowHeight);
    out.Int(o.DriveWindowVisible);
    out.Int(o.AutoNotifyIgnoreSelected);
    out.Int(o.UseWinRarForZip);
    out.Text(o.DirFontBold ? "1" : "0");
    out.Text(o.DirFontItalic ? "1" : "0");
    out.Int(o.DoNotSetNewSizeOnCopyToISO);
    out.Int(o.HideSystemFiles);
    out.Int(o.AutoISOOffsetCalculation);
    out.Int(o.ShowDynamicRate);
    out.Text(o.ArchiverOptions[8]);
    out.Int(o.AllowCompareOfDifferentSizes);
    out.Int(o.DoNotUseDllToAccessFiles);
    out.Int(o.UseWindowMessages);
    out.Text(o.ArchiverOptions[9]);
    out.Int(o.SortLimit);
    out.Int(o.SpeedLimit);

    WriteWindowBlock(out, o.MainWindowSizes, "Screen to Window Sizes", "Screen to Window Sizes End");
    WriteWindowBlock(out, o.DriveWindowSizes, "Screen to Window Sizes FD", "Screen to Window Sizes FD End");
    out.Text("End Zarvik Configuration File");
    return out.Take();
}

void StoreWindowSize(std::vector<WindowSizeRow>& rows, int32_t screenWidth, int32_t screenHeight,
                     const WindowPlace& place) {
    if (rows.empty()) rows.resize(1);
    size_t found = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].ScreenWidth == screenWidth && rows[i].ScreenHeight == screenHeight) found = i;
    if (found == 0) {
        rows.emplace_back();
        found = rows.size() - 1;
    }
    rows[found] = WindowSizeRow{screenWidth,          screenHeight,         RoundTwips(place.Left),
                                RoundTwips(place.Top), RoundTwips(place.Width), RoundTwips(place.Height)};
}

std::vector<PopupLabel> PopupMenuLabels(const Options& o) {
    const int last = std::max(o.PopupCount - 1, 0);
    std::vector<PopupLabel> labels;
    for (int i = 0; i <= last; ++i) {
        static const PopupEntry kEmpty;
        const PopupEntry& e = static_cast<size_t>(i) < o.PopupEntries.size() ? o.PopupEntries[static_cast<size_t>(i)] : kEmpty;
        std::string tag = e.IsButton ? "+" : "";
        tag += std::to_string(e.Number);
        if (e.SecondFunction) tag += ".5";
        labels.push_back(PopupLabel{e.Caption, std::move(tag)});
    }
    return labels;
}

}  // namespace zarvik
