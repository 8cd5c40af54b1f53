/*
 * Edits the program's settings on tabbed pages. FormActivate fills the controls from the options,
 * with loading_ set so that the handlers of bars and presets ignore these changes. Some edits,
 * such as colours, the button bank and the byte display, reach the options at once; the rest wait
 * in the controls until the window is hidden. FormDeactivate then gathers them through Fields, has
 * PlanOptionsStoring turn them into a plan and applies it. What this changed in layout and row
 * font is kept in applied_ until TakeApplied fetches it.
 */
#include "configedit/form_options.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "app/app.h"
#include "configedit/color_presets.h"
#include "configedit/iso_offset.h"
#include "configedit/option_list.h"
#include "platform/environment.h"
#include "shared/command_row.h"
#include "shared/common_dialogs.h"
#include "shared/language.h"
#include "shared/network.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr double kTabTop = 120;
constexpr double kTabLeft = 120;
constexpr double kTabStep = 720;
constexpr double kTabWidth = 735;
constexpr double kTabShownHeight = 465;
constexpr double kTabHeight = 375;
constexpr double kPageLeft = 240;
constexpr double kPageTop = 720;
constexpr double kPageWidth = 6615;
constexpr double kPageHeight = 3375;
// Pages not shown are moved this far to the left instead of being made invisible.
constexpr double kPageAway = -20000;
constexpr int kTabCaptions[] = {481, 482, 483, 484, 485, 486};
constexpr std::string_view kPopUpTab = "Pop-&Up";
// Text number for byte display 0; displays 1 and 2 use 478 and 479.
constexpr int kFirstByteCaption = 477;
constexpr std::string_view kLanguageFilter = "Language Files (*.zlf)|*.zlf|All Files (*.*)|*.*";
constexpr std::string_view kPathButtons[kCommandPathSlots] = {
    "ASCII Editor", "ASCII Viewer", "HEX Editor", "HEX Viewer", "Anti-Virus", "ARJ",
    "PKZip",        "UnZip",        "Lha",        "Rar",        "Jar",        "ACE"};
// A 0 means the button gets no tip.
constexpr int kPathTips[kCommandPathSlots] = {391, 392, 393, 394, 400, 395, 396, 397, 398, 399, 0, 0};
// The "Forbid Use of DLL" box beside each archiver row; -1 where the row has none.
constexpr int kForbidBoxOfRow[kCommandPathSlots] = {-1, -1, -1, -1, -1, 0, -1, 2, 3, 4, -1, 6};
// Rows 0 to 4 belong to the paths page, and rows from 5 on to the archive page.
constexpr int kFirstArchivePath = 5;
constexpr double kPathRowStep = 360;
// The names of the directory windows the colour examples stand for.
constexpr std::string_view kRowExamples[] = {"Autoexec.bat", "Config.Sys", "DOS", "WINDOWS"};
constexpr int kRowExampleTips[] = {352, 353, 354, 355};



// A frame with one box below its caption; frames whose caption comes from the language
// table get it at activation.
void BoxInFrame(ui::Frame& frame, ui::Control& page, double left, double top, double width, ui::Control& box,
                std::string_view caption = {}) {
    // A frame 1455 wide gets a box of 1215, with a margin of 120 on either side.
    PutInto(frame, page, left, top, width, 615);
    PutInto(box, frame, 120, 240, width - 240, 285);
    if (!caption.empty()) frame.SetCaption(caption);
}

// A number as a box shows it: its digits without a blank in front.
std::string Digits(double value) { return std::string(TrimBlanks(NumberText(value))); }

// A check box shows a 1/0 setting ticked only for 1.
int TickOf(int16_t value) { return value == 1 ? 1 : 0; }

// Puts the caret behind the last character, so a path longer than its box shows its end. The
// position counts code points, not bytes, which matters for names outside ASCII.
void SetTextAtEnd(ui::TextBox& box, std::string_view text) {
    box.SetText(text);
    box.SetSelStart(ui::CodePointCount(box.Text()));
}

}  // namespace

FormOptions::FormOptions(App& app, ui::WindowSystem& ws) : Form(ws, "FormOptions"), app_(app) {
    SetBorderStyle(ui::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetCaption("Options");
    const ui::FrameMetrics frame = ws.FrameOf(*this);
    // 7215 by 4320 is the inner size; the frame's pixels are converted to twips and added.
    Move(0, 0, 7215 + (frame.Left + frame.Right) * ws.TwipsPerPixelX(),
         4320 + (frame.Top + frame.Bottom) * ws.TwipsPerPixelY());
    PlaceControls();
    ConnectHandlers();
}

void FormOptions::PlaceControls() {
    FramePages.Move(120, 480, 6975, 3735);
    for (int p = 0; p < kPages; ++p) {
        // Each tab is 15 wider than the step, so neighbours overlap by that much and leave no gap.
        CommandStrip[p].Move(kTabLeft + kTabStep * p, kTabTop, kTabWidth, kTabHeight);
        ui::PictureBox& page = PicOptions[p];
        page.SetBorderStyle(0);
        page.Move(kPageAway, kPageTop, kPageWidth, kPageHeight);
        // All pages start disabled and out of view; FormLoad then brings in the first one.
        page.SetEnabled(false);
    }
    CommandStrip[kPopUp].SetCaption(kPopUpTab);
    cmdOK.Move(5400, 120, 1695, 375);
    // Escape works like this button, which hides the window and so stores the settings.
    cmdOK.SetCancel(true);
    PlaceColorsPage();
    PlaceMiscPage();
    PutInto(ListOptions, PicOptions[kMisc2], 0, 0, kPageWidth, kPageHeight);
    ListOptions.SetCheckBoxes(true);
    PlaceBankPage();
    PlacePathPages();
    PlacePopUpPage();
}

void FormOptions::PlaceColorsPage() {
    ui::PictureBox& page = PicOptions[kColors];
    for (int i = 0; i < 4; ++i) {
        ui::Label& example = LabelConfig[i];
        PutInto(example, page, 4800, std::array{165, 360, 570, 765}[static_cast<size_t>(i)], 1695, 255);
        example.SetCaption(kRowExamples[i]);
        example.SetFont({.Name = "Courier New", .Size = 9.75});
    }
    for (int i = 0; i < 2; ++i) {
        PutInto(TextConfig[i], page, 4800, 1000 + 300 * i, 1695, 285);
        // The boxes are samples of the path fields: they can be clicked for their colour but not
        // edited.
        TextConfig[i].SetLocked(true);
    }
    TextConfig[0].SetText("c:\\DOS");
    TextConfig[1].SetText("c:\\");
    PutInto(LabelStatus, page, 4800, 1605, 1695, 255);
    LabelStatus.SetBorderStyle(1);
    LabelStatus.SetCaption("Status");
    PutInto(CommandConfig[0], page, 2640, 150, 975, 200);
    // Only button 0 and buttons 8 to 12 get their places here. Buttons 1 to 7 are lined up from
    // button 0 in FormLoad.
    const std::array<std::pair<int, std::pair<double, double>>, 5> designed = {
        {{11, {2640, 1000}}, {8, {3720, 1000}}, {12, {2640, 1300}}, {9, {3720, 1300}}, {10, {3720, 1600}}}};
    for (const auto& [k, at] : designed) PutInto(CommandConfig[k], page, at.first, at.second, 975, 255);
    CommandConfig[11].SetCaption("Forecolor");
    CommandConfig[8].SetCaption("Backcolor");
    CommandConfig[12].SetCaption("Fore Sel.");
    CommandConfig[9].SetCaption("Back Sel.");
    CommandConfig[10].SetCaption("Forecolor");
    PutInto(LabelConfigRGB, page, 120, 240, 855, 1000);
    LabelConfigRGB.SetBorderStyle(1);
    for (int i = 0; i < 3; ++i) {
        ui::HScrollBar& bar = HScrollConfig[i];
        PutInto(bar, page, 1080, std::array{240, 622, 1005}[static_cast<size_t>(i)], 1335, 255);
        // One bar for each part of an RGB colour, hence 0 to 255.
        bar.SetMin(0);
        bar.SetMax(255);
        bar.SetLargeChange(16);
    }
    PutInto(MeBackCol, page, 120, 1440, 2295, 375);
    PutInto(LabelConfig0, page, 3600, 2040, 2895, 735);
    PutInto(ComboColorPrefs, LabelConfig0, 120, 270, 2655, 315);
    ComboColorPrefs.SetStyle(2);
    PutInto(FrameLineExample, page, 0, 2040, 3495, 1335);
    FrameLineExample.SetCaption("Directory-Line Example");
    PutInto(LabelLine, FrameLineExample, 480, 240, 2505, 210);
    LabelLine.SetCaption("Directory_Entry Test pPyYqQ01234567890");
    PutInto(VScrollLineSize, FrameLineExample, 120, 240, 255, 975);
    // This bar counts pixels; its value is multiplied by the twips per pixel before it becomes the
    // height of the sample line.
    VScrollLineSize.SetMin(4);
    VScrollLineSize.SetMax(70);
    PutInto(VScrollFontSize, FrameLineExample, 3120, 240, 255, 975);
    VScrollFontSize.SetMin(4);
    VScrollFontSize.SetMax(40);
}

void FormOptions::PlaceMiscPage() {
    ui::PictureBox& page = PicOptions[kMisc];
    BoxInFrame(LabelDisplayWidth, page, 120, 0, 2295, TextDisplayWidth[0]);
    // BoxInFrame made the box 2055 wide. At 855 it ends at 975 and leaves room for the second box
    // at 1200.
    TextDisplayWidth[0].SetWidth(855);
    PutInto(TextDisplayWidth[1], LabelDisplayWidth, 1200, 240, 855, 285);
    // Two characters limit a display width to 99.
    for (int s = 0; s < 2; ++s) TextDisplayWidth[s].SetMaxLength(2);
    BoxInFrame(FrameChunk, page, 2520, 0, 1455, TextChunk, "Chunk");
    BoxInFrame(LabelBuffers, page, 4080, 0, 975, TextNrOfBuffers);
    BoxInFrame(FrameISOOffset, page, 5160, 0, 1335, TextISOOffset, "ISO-Offset");
    TextISOOffset.SetToolTipText("Don't touch this unless you know what you are doing !!");
    BoxInFrame(FrameISOAddress, page, 120, 720, 1455, TextISOAddress, "ISO-Address");
    BoxInFrame(FrameSortLimit, page, 1680, 720, 1455, TextSortLimit, "Sort Limit");
    BoxInFrame(FrameSpeedLimit, page, 3240, 720, 1455, TextSpeedLimit, "Speed Limit (kB)");
    BoxInFrame(LabelPassword, page, 4800, 720, 1695, TextPassword);
    TextPassword.SetPasswordChar("*");
    BoxInFrame(LabelLanguageFile, page, 120, 1440, 6375, TextLanguageFile);
    PutInto(FrameShowBytes, page, 120, 2160, 3255, 735);
    PutInto(CommandShowBytes, FrameShowBytes, 120, 240, 3015, 375);
}

void FormOptions::PlaceBankPage() {
    ui::PictureBox& page = PicOptions[kBank];
    const std::array<std::pair<ui::Label*, ui::HScrollBar*>, 4> bars = {
        {{&Label1, &HScroll1}, {&Label2, &HScroll2}, {&Label3, &HScroll3}, {&Label4, &HScroll4}}};
    for (size_t i = 0; i < bars.size(); ++i) {
        // Each label has its bar 255 below it, and pairs are 570 apart: the third label is at 1140
        // and its bar at 1395.
        PutInto(*bars[i].first, page, 120, 570.0 * static_cast<double>(i), 3015, 255);
        PutInto(*bars[i].second, page, 120, 570.0 * static_cast<double>(i) + 255, 3015, 255);
    }
    // Columns and rows start at 1, since a bank without either would have no buttons. The bars for
    // the gaps get no such minimum.
    HScroll1.SetMin(1);
    HScroll1.SetMax(20);
    HScroll2.SetMax(30);
    HScroll2.SetLargeChange(5);
    HScroll3.SetMin(1);
    HScroll3.SetMax(30);
    HScroll4.SetMax(30);
    HScroll4.SetLargeChange(5);
    PutInto(ComboUseSliders, page, 120, 2340, 3015, 315);
    ComboUseSliders.SetStyle(2);
    PutInto(FrameThirdButton, page, 3360, 0, 3135, 615);
    FrameThirdButton.SetCaption("3rd Mouse-Button");
    PutInto(Combo3rdButton, FrameThirdButton, 120, 240, 2895, 315);
    Combo3rdButton.SetStyle(2);
    // The delays' captions need the whole column.
    BoxInFrame(FrameDOSDelay, page, 3360, 690, 3135, TextDOSDelay, "Delay after DOS-calls");
    BoxInFrame(FrameWINDelay, page, 3360, 1380, 3135, TextWINDelay, "Delay after WIN-calls");
    // The frames keep their full width for the captions, while the boxes shrink from 2895 to 1455.
    for (ui::TextBox* box : {&TextDOSDelay, &TextWINDelay}) box->SetWidth(1455);
    BoxInFrame(FrameTimer, page, 3360, 2070, 1515, TextTimerInterval, "Timer-Interval");
    BoxInFrame(FrameWatch, page, 4980, 2070, 1515, TextWatchButton, "Watch Button Nr.");
    // Ends the box at 1035, so the check box at 1140 fits beside it in the same frame.
    TextWatchButton.SetWidth(915);
    PutInto(CheckWatchButton, FrameWatch, 1140, 255, 255, 255);
    PutInto(FrameDCTime, page, 120, 2760, 6375, 615);
    FrameDCTime.SetCaption("Internal double-click time (for RL, LR, LcL, LcR)");
    PutInto(TextDCTime, FrameDCTime, 120, 240, 1455, 285);
    PutInto(CommandDCTest, FrameDCTime, 1680, 225, 1215, 315);
    CommandDCTest.SetCaption("XXXXX");
}

void FormOptions::PlacePathPages() {
    // Spreads one run of path rows over two pages, counting the height anew on the second. Row 4
    // is at 1440 on the paths page, while row 7 is the third on the archive page, at 720.
    for (int i = 0; i < kCommandPathSlots; ++i) {
        const bool archive = i >= kFirstArchivePath;
        ui::PictureBox& page = PicOptions[archive ? kArchive : kPaths];
        const double top = kPathRowStep * (archive ? i - kFirstArchivePath : i);
        PutInto(CommandConfigPath[i], page, 120, top, 1455, 315);
        CommandConfigPath[i].SetCaption(kPathButtons[i]);
        // The boxes on the archive page are 360 narrower to leave room for the check box at 6240.
        PutInto(TextConfigPath[i], page, 1680, top, archive ? 4455 : 4815, 315);
        if (const int box = kForbidBoxOfRow[i]; box >= 0) {
            PutInto(CheckAllowDLL[box], page, 6240, top + 30, 255, 255);
            CheckAllowDLL[box].SetToolTipText("Forbid Use of DLL");
        }
    }
    // PKZip and Jar have no library of their own.
    for (int box : {1, 5}) {
        // No row in kForbidBoxOfRow names boxes 1 and 5, so the loop above does not place them.
        // They exist as members of the array all the same, and so need a container and must be
        // hidden here.
        CheckAllowDLL[box].SetContainer(&PicOptions[kArchive]);
        CheckAllowDLL[box].SetVisible(false);
    }
    ui::PictureBox& paths = PicOptions[kPaths];
    PutInto(ComboConfig, paths, 120, 1875, 4815, 315);
    PutInto(CommandConfigRemovePath, paths, 5040, 1875, 1455, 315);
    PutInto(LabelStartup, paths, 120, 2295, 6375, 255);
    LabelStartup.SetAlignment(ui::Alignment::Center);
    for (int s = 0; s < 2; ++s) PutInto(TextStartup[s], paths, 120 + 3240 * s, 2550, 3135, 285);
    PutInto(LabelTempPath, paths, 120, 3000, 1455, 255);
    PutInto(ComboTempPath, paths, 1680, 2970, 4815, 315);
    ui::PictureBox& archive = PicOptions[kArchive];
    PutInto(CheckNoPKZip, archive, 120, 2640, 1455, 255);
    CheckNoPKZip.SetCaption("No PK");
    CheckNoPKZip.SetToolTipText("Activate if ZIP2.2 is used instead of PKZIP (ZIP2.2 supports long names)");
    PutInto(CheckRARforZIP, archive, 1680, 2640, 1815, 255);
    CheckRARforZIP.SetCaption("Use WinRAR");
}

// Connects events to methods. Handlers of bars and lists that FormActivate sets itself test
// loading_, here or in the method they call, so that filling the window is not taken for an edit.
void FormOptions::ConnectHandlers() {
    Load = [this] { FormLoad(); };
    Activate = [this] { FormActivate(); };
    Deactivate = [this] { FormDeactivate(); };
    // The close box hides the window as Exit does: its controls are read after it closed.
    QueryUnload = [this](int& cancel, ui::UnloadMode mode) {
        if (mode != ui::UnloadMode::FormControlMenu) return;
        cancel = 1;
        Hide();
    };
    CommandStrip.Click = [this](int n) {
        ShowOptionsPage(n);
        // The shown page's tab is 90 taller than the others.
        for (int p = 0; p < kPages; ++p) CommandStrip[p].SetHeight(p == n ? kTabShownHeight : kTabHeight);
    };
    // Hides rather than unloads: the menu still reads the language box and the collected flags
    // afterwards, and FormDeactivate stores only once the window is no longer visible.
    cmdOK.Click = [this] { Hide(); };

    TextISOOffset.DblClick = [this] { ScanIsoOffset(); };
    TextLanguageFile.DblClick = [this] { ChooseLanguageFile(); };
    CommandShowBytes.Click = [this] { StepByteDisplay(); };

    HScroll1.Change = [this] { BankScrolled(0); };
    HScroll2.Change = [this] { BankScrolled(1); };
    HScroll3.Change = [this] { BankScrolled(2); };
    HScroll4.Change = [this] { BankScrolled(3); };
    // Sharing the handler makes the bank follow while the thumb is dragged, not only when it is
    // let go.
    HScroll1.Scroll = HScroll1.Change;
    HScroll2.Scroll = HScroll2.Change;
    HScroll3.Scroll = HScroll3.Change;
    HScroll4.Scroll = HScroll4.Change;

    CommandConfigPath.Click = [this](int i) { ChooseProgram(i); };
    TextConfigPath.KeyPress = [this](int i, int& key) {
        if (key != ui::kEnterKey) return;
        // Zero swallows Enter, so the box does not handle the key as well.
        key = 0;
        // Enter goes round within the page: the last box of each page leads to its first.
        const int next = i == kFirstArchivePath - 1 ? 0 : i == kCommandPathSlots - 1 ? kFirstArchivePath : i + 1;
        TextConfigPath[next].SetFocus();
    };
    ComboConfig.KeyPress = [this](int& key) {
        if (key != ui::kEnterKey) return;
        key = 0;
        // The typed text becomes a row of the drive list. The rows are read from here when the
        // window is left, so until then the options keep the old list.
        ComboConfig.AddItem(ComboConfig.Text());
    };
    CommandConfigRemovePath.Click = [this] {
        if (ComboConfig.ListIndex() >= 0) ComboConfig.RemoveItem(ComboConfig.ListIndex());
    };
    TextStartup.DblClick = [this](int i) {
        // Rows have the form "root>name", and only the root is a path: "C:\DOS>Tools" gives
        // "C:\DOS". Without a ">" find returns npos and the whole text is taken.
        const std::string& edit = ComboConfig.Text();
        if (!edit.empty()) TextStartup[i].SetText(edit.substr(0, edit.find('>')));
    };

    // The example's index is its colour slot. A click takes the text colour, slots 0 to 3, and a
    // double click takes the background four slots further on, so example 2 uses slots 2 and 6.
    LabelConfig.Click = [this](int i) { TakeIntoField(app_.Opt.Colors[static_cast<size_t>(i)]); };
    LabelConfig.DblClick = [this](int i) { TakeIntoField(app_.Opt.Colors[static_cast<size_t>(i + 4)]); };
    // The two path samples use the slots 8 and 9, right behind those of the row examples.
    TextConfig.Click = [this](int i) { TakeIntoField(app_.Opt.Colors[static_cast<size_t>(i + 8)]); };
    LabelStatus.Click = [this] { TakeIntoField(app_.Opt.Colors[kColorStatusText]); };
    LabelStatus.DblClick = [this] { TakeIntoField(static_cast<int32_t>(BackColor())); };
    DblClick = LabelStatus.DblClick;
    HScrollConfig.Change = [this](int i) {
        // A moved bar replaces one part, and the colour is mixed again from all three. The field's
        // background is the mixed colour, and the buttons below read it from there.
        RGBPart[static_cast<size_t>(i)] = static_cast<int16_t>(HScrollConfig[i].Value());
        LabelConfigRGB.SetBackColor(ui::AsColor(Rgb(RGBPart[0], RGBPart[1], RGBPart[2])));
    };
    HScrollConfig.Scroll = HScrollConfig.Change;
    LabelConfigRGB.DblClick = [this] { ChooseFieldColor(); };
    CommandConfig.Click = [this](int k) {
        // Goes into the options at once, so leaving the window by any way keeps the colour. The
        // button's index k is the slot that is set.
        SetColor(app_.Opt, k, static_cast<int32_t>(LabelConfigRGB.BackColor()));
        ShowColorExamples();
    };
    MeBackCol.Click = [this] {
        // Changes this window only; the colour is passed on as f.BackColor when the settings are
        // stored.
        SetBackColor(LabelConfigRGB.BackColor());
        ShowColorExamples();
        Refresh();
    };
    ComboColorPrefs.Click = [this] {
        // Only a choice by the user may apply a preset, as it overwrites colours.
        if (!loading_) ApplyPreset(ComboColorPrefs.ListIndex());
    };
    VScrollFontSize.Change = [this] {
        if (!loading_) LabelLine.SetFontSize(VScrollFontSize.Value());
    };
    VScrollLineSize.Change = [this] {
        // A stored line height of 80 lies above the bar's maximum of 70. Ignoring the change made
        // while loading lets the sample keep 80, which is then stored again.
        if (!loading_) LabelLine.SetHeight(VScrollLineSize.Value() * app_.TwipsPerPixelY);
    };
    LabelLine.DblClick = [this] { ChooseLineFont(); };
    CommandDCTest.MouseDown = [this](int, int, double, double) { TestDoubleClickDown(); };
    CommandDCTest.MouseUp = [this](int, int, double, double) { TestDoubleClickUp(); };
    ConnectPopUpHandlers();
}

void FormOptions::FormLoad() {
    LastOption = kLastOption;
    Move((System().ScreenWidth() - Width()) / 2, (System().ScreenHeight() - Height()) / 2);
    // These rows keep the language of the moment the window was made.
    for (int t : {168, 169, 170}) ComboUseSliders.AddItem(app_.Language.Text(t));
    // The list is filled in the order of kColorPresets, so the row number passed to ApplyPreset is
    // the preset's index.
    for (const ColorPreset& preset : kColorPresets) ComboColorPrefs.AddItem(preset.Name);
    // The fore buttons of the four example rows in the left column, their back buttons in
    // the right one: each button's index is the slot it sets.
    const ui::CommandButton& first = CommandConfig[0];
    // Buttons 1 to 3 go below button 0 and buttons 4 to 7 into a second column 1080 to the right.
    // The 800 taken off brings button 4 back to the first row: with button 0 at 150, button 3 is
    // at 750, button 4 at 150 and button 7 at 750 again.
    for (int k = 1; k <= 7; ++k) {
        ui::CommandButton& b = CommandConfig[k];
        b.SetContainer(first.Container());
        b.SetFont(first.GetFont());
        b.Move(first.Left() + (k >= 4 ? 1080 : 0), first.Top() + 200 * k - (k >= 4 ? 800 : 0), first.Width(),
               first.Height());
    }
    // The first tab is chosen when the form is loaded, with the same tab heights as a click on it
    // would set.
    ShowOptionsPage(kColors);
    for (int p = 0; p < kPages; ++p) CommandStrip[p].SetHeight(p == kColors ? kTabShownHeight : kTabHeight);
}

// Brings one page into view and parks the others. Enabling follows the position, so that controls
// on a parked page do not take part in keyboard input.
void FormOptions::ShowOptionsPage(int page) {
    for (int p = 0; p < kPages; ++p) {
        PicOptions[p].SetLeft(p == page ? kPageLeft : kPageAway);
        PicOptions[p].SetEnabled(p == page);
    }
}

void FormOptions::HideForbidDllBox(int box) {
    // The call can come before the window was ever shown, so the form is loaded first. A box
    // number that does not exist is ignored.
    LoadForm();
    if (CheckAllowDLL.Exists(box)) CheckAllowDLL[box].SetVisible(false);
}

// Hands out what was collected since the last call and resets it, so the same change is not
// reported twice.
OptionsApplied FormOptions::TakeApplied() { return std::exchange(applied_, {}); }

// Runs at each activation, so the window follows a language file loaded since it was last shown.
void FormOptions::SetCaptionsAndTips() {
    const LanguageTable& l = app_.Language;
    LabelTempPath.SetCaption(l.Text(282));
    CommandConfigRemovePath.SetCaption(l.Text(279));
    LabelStartup.SetCaption(l.Text(281));
    LabelPassword.SetCaption(l.Text(469));
    SetCaption(l.Text(126));
    // Buttons that set a text colour share one text and those that set a background another.
    // Buttons 11 and 12 keep the captions given in PlaceColorsPage.
    for (int k : {0, 1, 2, 3, 10}) CommandConfig[k].SetCaption(l.Text(157));
    for (int k : {4, 5, 6, 7, 8}) CommandConfig[k].SetCaption(l.Text(156));
    CommandConfig[9].SetCaption(l.Text(158));
    MeBackCol.SetCaption(l.Text(159));
    for (int p = 0; p < 6; ++p) CommandStrip[p].SetCaption(l.Text(kTabCaptions[p]));
    LabelLanguageFile.SetCaption(l.Text(480));
    cmdOK.SetCaption(l.Text(180));
    LabelConfig0.SetCaption(l.Text(181));
    LabelDisplayWidth.SetCaption(l.Text(182));
    LabelBuffers.SetCaption(l.Text(127));
    FrameShowBytes.SetCaption(l.Text(514));
    // These captions join a language text with a number, so they are built again when the language
    // is set.
    ShowBankValues();

    for (int i = 0; i < 4; ++i) LabelConfig[i].SetToolTipText(l.Text(kRowExampleTips[i]));
    TextConfig[0].SetToolTipText(l.Text(356));
    TextConfig[1].SetToolTipText(l.Text(357));
    LabelConfigRGB.SetToolTipText(l.Text(351));
    MeBackCol.SetToolTipText(l.Text(358));
    ComboColorPrefs.SetToolTipText(l.Text(350));
    LabelLine.SetToolTipText(l.Text(43));
    for (int s = 0; s < 2; ++s) TextDisplayWidth[s].SetToolTipText(l.Text(349));
    TextChunk.SetToolTipText(l.Text(468));
    TextLanguageFile.SetToolTipText(l.Text(434));
    TextPassword.SetToolTipText(l.Text(470));
    for (int i = 0; i < kCommandPathSlots; ++i)
        if (kPathTips[i] != 0) CommandConfigPath[i].SetToolTipText(l.Text(kPathTips[i]));
    ComboConfig.SetToolTipText(l.Text(401));
    CommandConfigRemovePath.SetToolTipText(l.Text(402));
    TextStartup[0].SetToolTipText(l.Text(403));
    TextStartup[1].SetToolTipText(l.Text(404));
    ComboTempPath.SetToolTipText(l.Text(405));
    SetPopUpCaptions();
}

// Copies the options into the controls. It must set loading_ before it touches the first control
// and clear it after the last one; a handler running in between would take the filling for an
// edit.
void FormOptions::FormActivate() {
    const Options& o = app_.Opt;
    loading_ = true;
    Combo3rdButton.Clear();
    Combo3rdButton.AddItem(" -- None -- ");
    Combo3rdButton.AddItem("Pop-Up Menu");
    // One row per code, so that row k + 1 stays internal command k.
    for (int k = 1; k < app_.Language.CommandCount; ++k) {
        const CommandRow* row = app_.CommandRows.Find(k);
        // A code without a command still adds an empty row. Skipping it would shift all later rows
        // against their codes.
        Combo3rdButton.AddItem(row != nullptr ? row->Name : std::string_view{});
    }
    // The stored action is itself the row number, and Fields reads it back in the same way.
    Combo3rdButton.SetListIndex(o.ThirdButtonAction);

    SetCaptionsAndTips();
    // Noted before the user can edit the box; FormDeactivate passes it on together with the new
    // text.
    SavedTempDir = o.TempDir;
    ComboConfig.Clear();
    ComboTempPath.Clear();
    LoadLineExample();
    FillDriveCombo();
    // Only three choices exist; with any other stored value the selection is left as it is.
    if (o.UseSliders >= 0 && o.UseSliders < 3) ComboUseSliders.SetListIndex(o.UseSliders);

    TextDOSDelay.SetText(Digits(o.DOSDelay));
    TextWINDelay.SetText(Digits(o.WINDelay));
    // The box shows the stored time times 1000, so 0.25 appears as 250.
    TextDCTime.SetText(Digits(1000 * o.DoubleClickTime));
    for (int s = 0; s < 2; ++s) TextStartup[s].SetText(o.StartupDir[static_cast<size_t>(s)]);
    TextPassword.SetText(o.DeEncodeKey);
    TextISOOffset.SetText(Digits(o.ISOOffset));
    TextISOAddress.SetText(Digits(o.ISOAddress));
    // With no settings file read the interval is unset; the box shows the one the timer uses,
    // so that leaving the window untouched keeps it.
    TextTimerInterval.SetText(Digits(TimerIntervalInUse(o)));
    for (int i = 0; i < kCommandPathSlots; ++i) SetTextAtEnd(TextConfigPath[i], o.CommandPaths[static_cast<size_t>(i)]);
    FillTempCombo();

    // Setting the four bars would run BankScrolled and write the values back, if loading_ did not
    // hold it off.
    HScroll1.SetValue(o.ButtonColumns);
    HScroll2.SetValue(o.ButtonHGap);
    HScroll3.SetValue(o.ButtonRows);
    HScroll4.SetValue(o.ButtonVGap);
    SetBackColor(ui::AsColor(o.MainBackColor));
    ShowColorExamples();
    FillOptionList(ListOptions, app_.Language, o);

    for (int s = 0; s < 2; ++s) TextDisplayWidth[s].SetText(Digits(app_.Sides[static_cast<size_t>(s)].DisplayWidth));
    SetTextAtEnd(TextLanguageFile, o.LanguageFile);
    TextNrOfBuffers.SetText(Digits(o.BufferCount));
    TextChunk.SetText(Digits(o.Chunk));
    TextWatchButton.SetText(Digits(NumberValue(o.WatchButton)));
    CheckWatchButton.SetValue(TickOf(o.WatchButtonEnable));
    TextSortLimit.SetText(Digits(o.SortLimit));
    TextSpeedLimit.SetText(Digits(o.SpeedLimit));
    // A stored value outside 0 to 2 shows the nearest caption: 5 gives text 479 and -1 gives 477.
    CommandShowBytes.SetCaption(app_.Language.Text(kFirstByteCaption + std::clamp<int>(o.ByteDisplay, 0, 2)));
    FillPopUpPage();
    CheckNoPKZip.SetValue(TickOf(o.NoPKZip));
    CheckRARforZIP.SetValue(TickOf(o.UseWinRarForZip));
    loading_ = false;
}

void FormOptions::LoadLineExample() {
    const Options& o = app_.Opt;
    LabelLine.SetBackColor(ui::AsColor(o.Colors[kColorFileBack]));
    // The sample label, not the bars, carries the row font and height: Fields reads them from it.
    // That is why the label is set directly from the options and the bars follow.
    LabelLine.SetHeight(o.LineHeight * app_.TwipsPerPixelY);
    LabelLine.SetFont({.Name = o.DirFontName,
                       .Size = static_cast<double>(o.DirFontSize),
                       .Bold = IsSet(o.DirFontBold),
                       .Italic = IsSet(o.DirFontItalic)});
    // A value outside a bar's range shows at the bar's end; the line keeps it until the bar
    // is moved.
    VScrollLineSize.SetValue(o.LineHeight);
    VScrollFontSize.SetValue(o.DirFontSize);
}

void FormOptions::FillDriveCombo() {
    const Options& o = app_.Opt;
    // Stops at the smaller of the stored count and the number of rows the list can hold.
    for (int r = 0; r < o.DriveListCount && r < kDriveListRows; ++r) {
        const DriveEntry& entry = o.DriveList[static_cast<size_t>(r)];
        // A root "D:\" named "Data" becomes "D:\>Data"; without a name the row is the root alone.
        // The double click on a start-up box relies on this form.
        ComboConfig.AddItem(entry.Name.empty() ? entry.Root : entry.Root + ">" + entry.Name);
    }
    // Enter adds the path the active side shows as a new row.
    ComboConfig.SetText(app_.RequestText);
}

// Offers the program's folder, the Temp variable, the active side's path and the stored folder. A
// missing variable gives an empty row.
void FormOptions::FillTempCombo() {
    const Options& o = app_.Opt;
    ComboTempPath.AddItem(platform::ProgramDirectory());
    ComboTempPath.AddItem(platform::GetEnv("Temp").value_or(""));
    ComboTempPath.AddItem(app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath);
    ComboTempPath.AddItem(o.TempDir);
    ComboTempPath.SetText(o.TempDir);
}

void FormOptions::ShowBankValues() {
    const Options& o = app_.Opt;
    const LanguageTable& l = app_.Language;
    // The code adds the closing parenthesis after the number, so the language text has to bring
    // the opening one.
    Label1.SetCaption(l.Text(78) + Digits(o.ButtonColumns) + ")");
    Label2.SetCaption(l.Text(79) + Digits(o.ButtonHGap) + ")");
    Label3.SetCaption(l.Text(80) + Digits(o.ButtonRows) + ")");
    Label4.SetCaption(l.Text(81) + Digits(o.ButtonVGap) + ")");
}

// Stores one moved bar at once. It starts from the stored grid and replaces a single value, so the
// other three keep what the options hold, even where their bars show something else.
void FormOptions::BankScrolled(int bar) {
    if (loading_) return;
    BankGrid grid = BankGridOf(app_.Opt);
    const auto value = [](const ui::HScrollBar& b) { return static_cast<int16_t>(b.Value()); };
    switch (bar) {
        case 0: grid.Columns = value(HScroll1); break;
        case 1: grid.HGap = value(HScroll2); break;
        case 2: grid.Rows = value(HScroll3); break;
        default: grid.VGap = value(HScroll4); break;
    }
    SetBankGrid(app_.Opt, grid);
    ShowBankValues();
}

void FormOptions::StepByteDisplay() {
    // Goes round 0, 1, 2 and back to 0. A value below 0 or above 2 also starts again at 0, so the
    // caption number below stays within 477 to 479.
    const int16_t next = static_cast<int16_t>(app_.Opt.ByteDisplay >= 2 || app_.Opt.ByteDisplay < 0 ? 0
                                                                                                   : app_.Opt.ByteDisplay + 1);
    SetByteDisplay(app_.Opt, next);
    CommandShowBytes.SetCaption(app_.Language.Text(kFirstByteCaption + next));
}

void FormOptions::ChooseProgram(int i) {
    int32_t flags = kFileMustExist;
    int16_t save = 0;
    const std::string path =
        ShowFileDialog(app_, this, app_.Language.Text(49), "", "", kProgramFilter, "", flags, save);
    // Only the box changes; the path is stored with the others when the window is left.
    if (!path.empty()) SetTextAtEnd(TextConfigPath[i], path);
}

// Opens the dialog in the folder of the current language file. The choice goes into the options
// and also into the box, because the menu reads the box again after the window has closed.
void FormOptions::ChooseLanguageFile() {
    const std::string& current = app_.Opt.LanguageFile;
    int32_t flags = kFileMustExist;
    int16_t save = 0;
    const std::string path = ShowFileDialog(app_, this, app_.Language.Text(433),
                                            ResolvePath(app_, ParentPath(current) + "\\"), FileNamePart(current),
                                            kLanguageFilter, "", flags, save);
    if (path.empty()) return;
    SetLanguageFile(app_.Opt, path);
    SetTextAtEnd(TextLanguageFile, path);
}

// Works out the offset from an image the user picks. It is the expected place of the primary
// descriptor minus the place where it was found: a descriptor 300 bytes behind the expected place
// gives -300. An image without one gives 0.
void FormOptions::ScanIsoOffset() {
    int32_t flags = kFileMustExist;
    int16_t save = 0;
    const std::string path = ShowFileDialog(app_, this, app_.Language.Text(473),
                                            app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath + "\\", "",
                                            "All Files (*.*)|*.*", "", flags, save);
    // Cancelling keeps the offset: the user chose no image to take one from.
    if (path.empty()) return;
    int64_t offset = 0;
    if (const std::optional<int64_t> at = FindPrimaryDescriptorInFile(path)) {
        // The answer selects which of the two expected places is used; anything but Yes takes the
        // raw one.
        const bool mode1 = MessageBox(app_, "Mode 1 ?", ui::mb::YesNo) == ui::mb::Yes;
        offset = (mode1 ? kMode1DescriptorAt : kRawDescriptorAt) - *at;
    }
    SetISOOffset(app_.Opt, static_cast<int32_t>(offset));
    // The box must agree with the option, as its text is read once more when the window is left.
    TextISOOffset.SetText(Digits(offset));
}

// Takes a plain copy of the controls, with numbers still as the text the user typed. Checking and
// converting is left to PlanOptionsStoring, which so needs no access to the window. The language
// file is not included; the menu stores it.
OptionsFormFields FormOptions::Fields() const {
    OptionsFormFields f;
    f.NrOfBuffers = TextNrOfBuffers.Text();
    // These are the rows of the list. Text typed into the box without Enter is not among them.
    f.DriveRows = ComboConfig.Items();
    for (size_t s = 0; s < 2; ++s) {
        f.Startup[s] = TextStartup[static_cast<int>(s)].Text();
        f.DisplayWidth[s] = TextDisplayWidth[static_cast<int>(s)].Text();
    }
    f.Password = TextPassword.Text();
    f.TempPath = ComboTempPath.Text();
    for (int i = 0; i < kCommandPathSlots; ++i) f.ConfigPaths[static_cast<size_t>(i)] = TextConfigPath[i].Text();
    const auto value = [](const ui::HScrollBar& b) { return static_cast<int16_t>(b.Value()); };
    f.BankBars = {.Columns = value(HScroll1), .HGap = value(HScroll2), .Rows = value(HScroll3), .VGap = value(HScroll4)};
    f.OptionFlags = OptionListFlags(ListOptions);
    f.TimerInterval = TextTimerInterval.Text();
    f.SortLimit = TextSortLimit.Text();
    f.SpeedLimit = TextSpeedLimit.Text();
    f.DOSDelay = TextDOSDelay.Text();
    f.WINDelay = TextWINDelay.Text();
    f.DCTime = TextDCTime.Text();
    f.WatchButton = TextWatchButton.Text();
    f.WatchTicked = CheckWatchButton.Value();
    f.BackColor = static_cast<int32_t>(BackColor());
    f.ISOOffset = TextISOOffset.Text();
    f.ISOAddress = TextISOAddress.Text();
    f.Chunk = TextChunk.Text();
    // Taken from the sample line, which holds the stored font until the user changes it.
    f.LineFontName = LabelLine.FontName();
    f.LineFontSize = LabelLine.FontSize();
    f.LineFontBold = LabelLine.FontBold();
    f.LineFontItalic = LabelLine.FontItalic();
    // In twips, unlike the stored line height; the context passed along in FormDeactivate carries
    // the factor.
    f.LineHeightTwips = LabelLine.Height();
    f.ThirdButtonRow = Combo3rdButton.ListIndex();
    f.NoPKZip = CheckNoPKZip.Value();
    f.RarForZip = CheckRARforZIP.Value();
    f.UseSlidersRow = ComboUseSliders.ListIndex();
    return f;
}

void FormOptions::FormDeactivate() {
    // Only leaving the window stores; a window of our own shown over it does not.
    if (Visible()) return;
    OptionsStoreContext ctx;
    ctx.Settings = &app_.Opt;
    // Handed over as a function, so the planning can ask about a path without knowing the
    // application object.
    ctx.Reachable = [this](std::string_view path) { return IsSet(CheckPathAccess(app_, path, kTrue)); };
    ctx.SavedTempDir = SavedTempDir;
    ctx.TwipsPerPixelY = app_.TwipsPerPixelY;
    // Planning and applying are separate steps: the plan is worked out from the copied fields and
    // the options, and only ApplyOptionsStoring is given the application to change.
    const OptionsStoring plan = PlanOptionsStoring(Fields(), ctx);
    // Where the plan holds a text of its own, the box takes it over; an empty optional leaves the
    // box as typed.
    if (plan.TimerText) TextTimerInterval.SetText(*plan.TimerText);
    if (plan.DOSDelayText) TextDOSDelay.SetText(*plan.DOSDelayText);
    if (plan.WINDelayText) TextWINDelay.SetText(*plan.WINDelayText);
    const OptionsApplied applied = ApplyOptionsStoring(app_, plan);
    // Added up rather than assigned, so a change stored earlier is not lost if the window is left
    // again before TakeApplied is called.
    applied_.LayoutChanged |= applied.LayoutChanged;
    applied_.RowFontChanged |= applied.RowFontChanged;
}

}  // namespace zarvik
