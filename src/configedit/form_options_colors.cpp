// The colours page of the options window: the colour field with its three bars, the example
// rows, the presets, the example line's font and height, and the double-click test.
#include <cmath>

#include "app/app.h"
#include "configedit/color_presets.h"
#include "configedit/form_options.h"
#include "shared/common_dialogs.h"
#include "shared/option_changes.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

// Counted from the first press of a test, not from the latest one.
constexpr double kTestForgetsAfter = 5;  // seconds after which a half-done test starts anew
constexpr std::string_view kTestIdle = "XXXXX";
constexpr std::string_view kTestPassed = "OOOOO";
constexpr int32_t kScreenFonts = 1;


}  // namespace

// Colour slots 0 to 3 hold the text colours of the four example labels and slots 4 to 7 their
// backgrounds, so label 2 takes slots 2 and 6.
void FormOptions::ShowColorExamples() {
    const auto& c = app_.Opt.Colors;
    for (int i = 0; i < 4; ++i) {
        LabelConfig[i].SetForeColor(ui::AsColor(c[static_cast<size_t>(i)]));
        LabelConfig[i].SetBackColor(ui::AsColor(c[static_cast<size_t>(i + 4)]));
    }
    TextConfig[0].SetBackColor(ui::AsColor(c[kColorPathBarBack]));
    TextConfig[0].SetForeColor(ui::AsColor(c[kColorPathBarText]));
    TextConfig[1].SetBackColor(ui::AsColor(c[kColorActivePathBarBack]));
    TextConfig[1].SetForeColor(ui::AsColor(c[kColorActivePathBarText]));
    LabelStatus.SetForeColor(ui::AsColor(c[kColorStatusText]));
    // The status example sits on the window's own back colour, so the examples must be shown again
    // after that colour changes.
    LabelStatus.SetBackColor(BackColor());
}

void FormOptions::ColorToScrollBars() {
    // The field's back colour holds the chosen value; the three bars are derived from it and have
    // to be set after each change of the field.
    const RgbParts parts = SplitColor(static_cast<int32_t>(LabelConfigRGB.BackColor()));
    HScrollConfig[0].SetValue(parts.Red);
    HScrollConfig[1].SetValue(parts.Green);
    HScrollConfig[2].SetValue(parts.Blue);
}

void FormOptions::TakeIntoField(int32_t colour) {
    LabelConfigRGB.SetBackColor(ui::AsColor(colour));
    ColorToScrollBars();
}

void FormOptions::ChooseFieldColor() {
    int32_t colour = static_cast<int32_t>(LabelConfigRGB.BackColor());
    // The dialog changes `colour` in place, and the field takes it only when the dialog reports a
    // choice.
    if (IsSet(ShowColorDialog(app_, this, colour))) LabelConfigRGB.SetBackColor(ui::AsColor(colour));
    ColorToScrollBars();
}

void FormOptions::ApplyPreset(int row) {
    // A row outside the table, such as -1 for no choice, leaves the colours as they are.
    if (row < 0 || row >= static_cast<int>(kColorPresets.size())) return;
    const ColorPreset& preset = kColorPresets[static_cast<size_t>(row)];
    for (size_t slot = 0; slot < preset.Slots.size(); ++slot)
        SetColor(app_.Opt, static_cast<int>(slot), preset.Slots[slot]);
    // The window's colour comes before the examples, because the status example copies it.
    SetBackColor(ui::AsColor(preset.WindowBack));
    ShowColorExamples();
}

void FormOptions::ChooseLineFont() {
    std::string name = LabelLine.FontName();
    // The dialog works with whole sizes, so 8.25 goes in as 8; when it is cancelled the line keeps
    // its 8.25.
    auto size = static_cast<int16_t>(std::lround(LabelLine.FontSize()));
    int16_t italic = LabelLine.FontItalic() ? kTrue : kFalse;
    int16_t bold = LabelLine.FontBold() ? kTrue : kFalse;
    if (!IsSet(ShowFontDialog(app_, this, name, size, kScreenFonts, italic, bold))) return;
    LabelLine.SetFont({.Name = name, .Size = static_cast<double>(size), .Bold = IsSet(bold), .Italic = IsSet(italic)});
}

// A double click made within the typed time flips the caption; the time runs from the first
// press to the second release.
void FormOptions::TestDoubleClickDown() {
    const double now = app_.Clock->Seconds();
    // The absolute difference also starts the test anew when the clock has gone back by more than
    // the limit.
    if (std::abs(now - DCTestStart) > kTestForgetsAfter) DCTestState = 0;
    if (DCTestState == 0) {
        DCTestStart = now;
        DCTestState = 1;
    } else if (DCTestState == 1) {
        // State 1 means one press was seen and state 2 the second; only the release after state 2
        // ends the test.
        DCTestState = 2;
    }
}

void FormOptions::TestDoubleClickUp() {
    if (DCTestState != 2) return;
    // The box holds milliseconds and the clock gives seconds: with 500 typed, a second release 0.4
    // s after the first press flips the caption, and one at 0.5 s does not.
    if (app_.Clock->Seconds() - DCTestStart < NumberValue(TextDCTime.Text()) / 1000)
        CommandDCTest.SetCaption(CommandDCTest.Caption() == kTestIdle ? kTestPassed : kTestIdle);
    DCTestState = 0;
}

}  // namespace zarvik
