/*
 * Supplies a fully set application object, the context a settings read needs and a fresh
 * application to read into, plus helpers for finding a line in the written text. The sample's
 * block sizes are tied to the line arithmetic: its three file types, highest button index 7, two
 * popups and filter count 2 are the numbers SampleBodyLine hands to BodyLine, so a change to one
 * needs the same change to the other. FreshApp repeats the sample's first two drive rows.
 */
#pragma once
// A settings fixture in which nearly every value differs from its default and from its
// neighbours, so that a line written or read in the wrong place shows.
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "shared/settings_file.h"
#include "shared/textfile.h"
#include "support/test_app.h"

namespace zarvik::test {

inline constexpr int kSampleDriveRows = 2;  // "C:\" and "H:\" stand before the user rows

inline std::unique_ptr<TestApp> SampleApp() {
    auto app = std::make_unique<TestApp>();
    Options& o = app->Opt;
    // Slot 0 becomes 7, slot 1 becomes 1007 and so on, so a shift by one slot changes the value.
    for (int i = 0; i < kColorSlots; ++i) o.Colors[static_cast<size_t>(i)] = 1000 * i + 7;
    for (int i = 0; i < kFlagOptionCount; ++i)
        if (i != 12) SetFlagOption(o, i, i + 2);  // 12 is not stored
    o.StartupDir = {"C:\\Start\\Left", "HOME"};
    for (int i = 0; i < kCommandPathSlots; ++i) o.CommandPaths[static_cast<size_t>(i)] = "C:\\Tools\\tool" + std::to_string(i) + ".exe";

    o.FileTypeCount = 3;
    for (int t = 0; t < 3; ++t) {
        FileTypeDef& d = o.FileTypes[static_cast<size_t>(t)];
        d.Pattern = t == 2 ? "#0-4D,1-5A" : (t == 0 ? "*!f" : ".TXT");
        // The caption is built from the pattern, so the pattern must be set first; type 1 gets
        // ".TXT: Type 1".
        d.Caption = d.Pattern + ": Type " + std::to_string(t);
        for (int a = 0; a < kClickKinds; ++a) d.Actions[static_cast<size_t>(a)] = "action " + std::to_string(t) + "/" + std::to_string(a);
        d.BackColor = t == 1 ? -1 : 100 + t;
        d.ForeColor = 200 + t;
        d.UseOptions = {1, 0, int16_t(-1), int16_t(t == 2), 0};
    }

    o.DriveList[0] = {"C:\\", "[System]"};
    o.DriveList[1] = {"H:\\", "[Home]"};
    o.DriveList[2] = {"D:\\Work", "Work"};
    o.DriveList[3] = {"\\\\server\\share", ""};
    o.DriveList[4] = {"E:\\", "a drive root among the user rows"};  // never written
    // The count covers the drive rows too: 5 less kSampleDriveRows leaves three user rows, and the
    // last of them is the one that is not written.
    o.DriveListCount = 5;

    o.ButtonRows = 2;
    o.ButtonColumns = 3;
    // This is the highest button index, not the number of buttons: the loop below fills 0 to 7,
    // eight buttons of two sides each. BodyLine adds 1 to it for the same reason.
    o.ButtonCount = 7;
    // Room for index 7 and for kSpareButtons more, which the loop leaves at their defaults.
    o.Buttons.resize(o.ButtonCount + kSpareButtons + 1);
    for (int b = 0; b <= o.ButtonCount; ++b) {
        for (int l = 0; l < 2; ++l) {
            ButtonDef& d = o.Buttons[static_cast<size_t>(b)][static_cast<size_t>(l)];
            d.Caption = "Button " + std::to_string(b) + (l ? " right" : " left");
            // Button 3 has command 255 on both sides. For the others the side adds 10, so button 2
            // gets 2 on the left and 12 on the right.
            d.Command = static_cast<int16_t>(b == 3 ? 255 : b + 10 * l);
            d.Shortcut = b == 2 ? "Ctrl+F" + std::to_string(l + 1) : "";
            d.ForeColor = 300 + b;
            d.BackColor = 400 + b + l;
            d.FontSize = static_cast<int16_t>(8 + b);
            d.FontName = b % 2 ? "Arial" : "Courier New";
            // Taken from two bits of the index, so buttons 0 to 3 run through plain, italic, bold,
            // and both together.
            d.Italic = (b & 1) ? -1 : 0;
            d.Bold = (b & 2) ? -1 : 0;
            d.Flags = b * 17 + l;
            if (b == 3)
                for (int k = 0; k < kButtonLines; k += 5) d.Lines[static_cast<size_t>(k)] = "echo {f} " + std::to_string(k);
            else
                d.Lines[0] = "line of " + std::to_string(b) + "/" + std::to_string(l);
            d.Picture = b == 4 ? "C:\\Pictures\\b4_" + std::to_string(l) + ".bmp" : "";
        }
    }

    o.BankExtraHeight = 12.5;
    o.ShortcutCapture = 0;
    app->Sides[0].SortOrder = 2;
    app->Sides[1].SortOrder = 0;
    app->Sides[0].SortKey = 3;
    app->Sides[1].SortKey = 1;
    app->Sides[0].DisplayWidth = 30;
    app->Sides[1].DisplayWidth = 44;
    o.MainBackColor = 123456;
    o.BufferCount = 17;
    o.ArchiveWait = 0;
    o.ArchiveKeypress = 1;
    o.ButtonVGap = 5;
    o.ButtonHGap = 6;
    o.BankReserved = 11;
    o.MainWindowLeft = 1200;
    o.MainWindowTop = 930.5f;
    o.MainWindowWidth = 9015;
    o.MainWindowHeight = 7000.25f;
    o.TempDir = "C:\\Temp";
    o.ArchiveOptionText = "-r -y";
    o.AlwaysOnTop = 1;
    o.LanguageFile = "ZARVIK:\\Deutsch.zlf";
    o.DividerPercent = -12;
    o.Chunk = 131072;
    o.DeEncodeKey = "four words of key";
    o.ByteDisplay = 1;
    o.LineHeight = 16;
    o.DirFontSize = 9;
    o.DirFontName = "Lucida Console";
    for (int i = 0; i < kArchiverOptionSlots; ++i) o.ArchiverOptions[static_cast<size_t>(i)] = "-opt" + std::to_string(i);
    o.PopupCount = 2;
    o.PopupEntries = {PopupEntry{"Copy", 3, 0, 0}, PopupEntry{"Pack", 12, -1, -1}};
    o.PopupWindowHeight = 3000;
    o.PopupWindowWidth = 2500;
    o.ArchiverChoice = "RAR";
    o.MainWindowState = 0;
    o.ThirdButtonAction = 5;
    o.FilterHistory.Count = 2;
    // Only entry 1 gets a text although the count is 2; the other entries keep what they start
    // with.
    o.FilterHistory.Items[1] = "*.TXT";
    o.DoubleClickTime = 0.35;
    o.WINDelay = 800;
    o.DOSDelay = 1200;
    o.TimerInterval = 3000;
    o.WatchButton = "12.5";
    o.NoPKZip = 1;
    o.UseSliders = 2;
    o.DriveWindowLeft = 100;
    o.DriveWindowTop = 200;
    o.DriveWindowWidth = 1800;
    o.DriveWindowHeight = 6000;
    o.DriveWindowVisible = 1;
    o.UseWinRarForZip = 1;
    o.DirFontBold = -1;
    o.DirFontItalic = 0;
    o.UseWindowMessages = 70000;
    o.SortLimit = 50000;
    o.SpeedLimit = 2048;
    // Row 0 stays at its defaults and the filled rows start at 1. The first two numbers of row 1
    // are the screen size that SampleContext gives; row 2 is for a different size.
    o.MainWindowSizes = {WindowSizeRow{}, WindowSizeRow{15360, 11520, 10, 20, 9000, 7000},
                         WindowSizeRow{19200, 14400, 30, 40, 12000, 9000}};
    o.DriveWindowSizes = {WindowSizeRow{}, WindowSizeRow{15360, 11520, 100, 200, 1800, 6000}};
    return app;
}

// A reader's context in which every "C:\" path is reachable.
inline SettingsReadContext SampleContext() {
    SettingsReadContext ctx;
    ctx.ScreenWidth = 15360;
    ctx.ScreenHeight = 11520;
    ctx.CurrentDirectory = "C:\\Started\\Here";
    ctx.ProgramDirectory = "C:\\Program Files\\Zarvik";
    ctx.TempFromEnvironment = "C:\\EnvTemp";
    // The comparison minds case and looks at the start only, so "H:\", "\\server\share" and even
    // "c:\" count as out of reach.
    ctx.PathReachable = [](std::string_view p) { return p.starts_with("C:\\"); };
    return ctx;
}

// A fresh App whose drive list holds the drive rows the sample starts with, as the
// drive scan before a load leaves it.
inline std::unique_ptr<TestApp> FreshApp() {
    auto app = std::make_unique<TestApp>();
    app->Opt.DriveList[0] = {"C:\\", "[System]"};
    app->Opt.DriveList[1] = {"H:\\", "[Home]"};
    app->Opt.DriveListCount = kSampleDriveRows;
    return app;
}

inline std::vector<std::string> Lines(const std::string& text) { return SplitLines(text); }

// Puts a line end after every line, the last one too, so a text that had no final line end gains
// one.
inline std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// Index of line Fn of the body in a file with the given block sizes.
inline size_t BodyLine(const std::vector<std::string>& lines, int n, int types, int buttonCount, int popups,
                       int filterCount) {
    // The last matching line wins. F1 is the line right after it, so the index is the marker's
    // plus n, plus the variable blocks that stand before Fn.
    size_t endCommands = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "End Commands") endCommands = i;
    size_t extra = 0;
    // The blocks add up as n grows. For the sample, F36 has 12 extra lines before it, F47 has 27,
    // F55 has 49, F58 has 57 and F70 has 60, which puts F70 at 130 lines after the marker.
    if (n >= 36) extra += 4 * static_cast<size_t>(types);
    if (n >= 47) extra += 5 * static_cast<size_t>(types);
    if (n >= 55) extra += 6 + 2 * static_cast<size_t>(buttonCount + 1);
    if (n >= 58) extra += 4 * static_cast<size_t>(popups);
    if (n >= 70) extra += static_cast<size_t>(filterCount + 1);
    return endCommands + static_cast<size_t>(n) + extra;
}

inline size_t SampleBodyLine(const std::vector<std::string>& lines, int n) { return BodyLine(lines, n, 3, 7, 2, 2); }

}  // namespace zarvik::test
