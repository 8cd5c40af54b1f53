/*
 * Turns the texts and ticks of the options window into limited values and an ordered list of
 * steps, then runs those steps on the application. Planning compares the fields with the settings
 * as they still are, so it has to be finished before the first step changes them. Later steps read
 * what earlier ones stored, which makes the order of the steps part of the result. Changed layout
 * and row font are only reported back, for the caller to act on.
 */
#include "configedit/options_storing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "shared/language.h"
#include "shared/settings_file.h"
#include "shared/strings.h"
#include "shared/window_options.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr int kTextBuffersChanged = 487;
// Limits are kept as doubles because BoxNumber clamps before it converts.
constexpr double kInt32Min = std::numeric_limits<int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kLongestWait = 32000;  // timer interval and delays, milliseconds
constexpr int kExternalCommand = 255;

// A root of the form "?:\": one character (of any length in UTF-8), a colon and a backslash.
bool IsOneCharacterDriveRoot(std::string_view root) {
    // Characters are counted, not bytes, so a drive name of two bytes still passes, while "CD:\"
    // has two characters before the colon and fails.
    return root.size() >= 3 && root.ends_with(":\\") && ui::CodePointCount(root.substr(0, root.size() - 2)) == 1;
}

bool Reachable(const OptionsStoreContext& ctx, std::string_view path) { return ctx.Reachable && ctx.Reachable(path); }

// Rows taken in their order while there is room; each kept row takes its name from every
// earlier row that carried the same one, so that a name belongs to the last row naming it.
std::vector<DriveEntry> StoredDriveList(const std::vector<std::string>& rows, const OptionsStoreContext& ctx) {
    std::vector<DriveEntry> kept;
    for (const std::string& row : rows) {
        // Once the list is full the remaining rows are dropped, and they no longer take a name
        // from an earlier row either.
        if (kept.size() >= static_cast<size_t>(kDriveListMax)) break;
        const size_t mark = row.find('>');
        // "D:\>Data" splits into root "D:\" and name "Data"; a row without ">" is all root and has
        // an empty name.
        DriveEntry entry{.Root = row.substr(0, mark), .Name = mark == std::string::npos ? "" : row.substr(mark + 1)};
        // A one-character drive root is kept without asking whether it can be reached; other
        // roots, such as a network folder, are dropped when they cannot.
        if (!IsOneCharacterDriveRoot(entry.Root) && !Reachable(ctx, entry.Root)) continue;
        for (DriveEntry& earlier : kept)
            if (EqualsNoCase(earlier.Name, entry.Name)) earlier.Name.clear();
        kept.push_back(std::move(entry));
    }
    return kept;
}

// A wait in milliseconds: above the longest the box is rewritten to it, below 1 it is 1.
int16_t WaitOfBox(const std::string& text, std::optional<std::string>& rewritten) {
    // 40000 gives 32000 and a new text for the box; 0 gives 1 while the box keeps its text. The
    // upper limit also makes the result fit 16 bits.
    int32_t v = BoxNumber(text, kInt32Min, kInt32Max);
    if (v > kLongestWait) {
        rewritten = std::to_string(kLongestWait);
        v = kLongestWait;
    }
    return static_cast<int16_t>(std::max(v, 1));
}

// "n" for layer 0 or "n.5" for the right-mouse-button layer of button n, checked against the
// bank the layout step leaves; "-1" for a button that is not there. The watch stays on only
// for a layer that holds external command lines.
void StoreWatchButton(const OptionsFormFields& form, const OptionsStoreContext& ctx, const BankGrid& bank,
                      OptionsWindowValues& v) {
    const Options& o = *ctx.Settings;
    const double number = NumberValue(form.WatchButton);
    // The bank's new grid is not stored yet while planning, so the last button is worked out from
    // the planned columns and rows.
    const int32_t lastButton = BankInWholeRows(o.ButtonCount, bank.Columns, bank.Rows).ButtonCount;
    const double whole = std::floor(number);
    // The fraction doubled and rounded is the layer: 3.5 gives button 3 layer 1, 3.2 gives layer
    // 0, and 3.8 gives 2, which counts as no button.
    const double layer = std::nearbyint((number - whole) * 2);
    // Ruling out negative and too large numbers here is what allows the conversion of `whole` to
    // an index further down.
    const bool none = number == -1 || !(number >= 0 && number <= lastButton) || layer > 1;
    v.WatchButton = none ? "-1" : RemoveSpaces(NumberText(number));
    v.WatchButtonEnable = static_cast<int16_t>(form.WatchTicked);
    if (none) v.WatchButtonEnable = 0;
    if (v.WatchButtonEnable != 1) return;
    const auto b = static_cast<size_t>(whole);
    // The bounds test comes first, since the planned bank may reach past the buttons the settings
    // hold. Layer is 0 or 1 at this point.
    const bool external = b < o.Buttons.size() && o.Buttons[b][static_cast<size_t>(layer)].Command == kExternalCommand;
    if (!external) v.WatchButtonEnable = 0;
}

// The example line's font, when it differs from the row font in any way.
std::optional<RowFontValues> ChangedRowFont(const OptionsFormFields& form, const OptionsStoreContext& ctx) {
    const Options& o = *ctx.Settings;
    // Without a usable screen value 15 twips per pixel are assumed, so a line of 210 twips is 14
    // pixels high. Parts of a pixel are dropped before the comparison.
    const double tpp = ctx.TwipsPerPixelY > 0 ? ctx.TwipsPerPixelY : 15;
    const double heightPx = std::floor(form.LineHeightTwips / tpp);
    const bool same = form.LineFontName == o.DirFontName && form.LineFontSize == o.DirFontSize &&
                      form.LineFontBold == IsSet(o.DirFontBold) && form.LineFontItalic == IsSet(o.DirFontItalic) &&
                      heightPx == o.LineHeight;
    // An empty result keeps the RowFont step out of the plan, so an unchanged font causes no new
    // layout.
    if (same) return std::nullopt;
    return RowFontValues{.Name = form.LineFontName,
                         .Size = static_cast<int16_t>(std::clamp(std::nearbyint(form.LineFontSize), 1.0, 32767.0)),
                         .LineHeight = static_cast<int16_t>(std::clamp(heightPx, 1.0, 32767.0)),
                         .Bold = form.LineFontBold ? kTrue : kFalse,
                         .Italic = form.LineFontItalic ? kTrue : kFalse};
}

}  // namespace

int32_t BoxNumber(std::string_view text, double lo, double hi) {
    // Clamping happens on the double, because converting a double outside the int32_t range is
    // undefined; 99999999999 simply becomes `hi`.
    return static_cast<int32_t>(std::clamp(std::nearbyint(NumberValue(text)), lo, hi));
}

OptionsStoring PlanOptionsStoring(const OptionsFormFields& form, const OptionsStoreContext& ctx) {
    const Options& o = *ctx.Settings;
    OptionsStoring plan;
    // Planned without a condition: entries were changed while the page was open, and only the menu
    // window has to follow.
    plan.Steps.push_back(OptionsStep::PopupMenu);

    plan.NewBufferCount = static_cast<int16_t>(BoxNumber(form.NrOfBuffers, 1, 100));
    // The count is limited before it is compared, so 250 typed over a stored 100 asks nothing.
    if (plan.NewBufferCount != o.BufferCount) plan.Steps.push_back(OptionsStep::AskBufferCount);

    OptionsWindowPaths& paths = plan.Paths;
    paths.DriveList = StoredDriveList(form.DriveRows, ctx);
    paths.StartupDir = form.Startup;
    paths.DeEncodeKey = form.Password;
    // A temporary folder that cannot be reached is replaced by the one saved when the window
    // became active.
    paths.TempDir = Reachable(ctx, form.TempPath) ? form.TempPath : ctx.SavedTempDir;
    paths.CommandPaths = form.ConfigPaths;
    plan.Steps.push_back(OptionsStep::StorePaths);

    plan.Bank = form.BankBars;
    plan.Steps.push_back(OptionsStep::BankLayout);

    OptionsWindowValues& v = plan.Values;
    v.Flags = form.OptionFlags;
    // The second argument receives the new box text only when the upper limit was passed.
    v.TimerInterval = WaitOfBox(form.TimerInterval, plan.TimerText);
    v.SortLimit = BoxNumber(form.SortLimit, kInt32Min, kInt32Max);
    v.SpeedLimit = BoxNumber(form.SpeedLimit, kInt32Min, kInt32Max);
    v.DOSDelay = WaitOfBox(form.DOSDelay, plan.DOSDelayText);
    v.WINDelay = WaitOfBox(form.WINDelay, plan.WINDelayText);
    // Milliseconds become seconds between 0.001 and 4: 500 gives 0.5, 0 gives 0.001 and 9000 gives
    // 4.
    v.DoubleClickTime = std::clamp(NumberValue(form.DCTime) / 1000, 0.001, 4.0);
    // Needs plan.Bank, which is therefore filled earlier.
    StoreWatchButton(form, ctx, plan.Bank, v);
    v.MainBackColor = form.BackColor;
    v.ISOOffset = BoxNumber(form.ISOOffset, kInt32Min, kInt32Max);
    v.ISOAddress = BoxNumber(form.ISOAddress, kInt32Min, kInt32Max);
    // The upper limit of 32767 is the largest value the 16-bit width can hold.
    for (size_t s = 0; s < 2; ++s) plan.DisplayWidth[s] = static_cast<int16_t>(BoxNumber(form.DisplayWidth[s], 1, 32767));
    v.Chunk = BoxNumber(form.Chunk, 1024, 1500000000);
    v.RowFont = ChangedRowFont(form, ctx);
    // With no row chosen the field is left untouched, so -1 is not passed on as an action.
    if (form.ThirdButtonRow >= 0) v.ThirdButtonAction = static_cast<int16_t>(form.ThirdButtonRow);
    v.NoPKZip = static_cast<int16_t>(form.NoPKZip);
    v.UseWinRarForZip = static_cast<int16_t>(form.RarForZip);
    if (form.UseSlidersRow >= 0) v.UseSliders = static_cast<int16_t>(form.UseSlidersRow);
    plan.Steps.push_back(OptionsStep::StoreValues);
    plan.Steps.push_back(OptionsStep::StatusTimer);
    if (v.RowFont) plan.Steps.push_back(OptionsStep::RowFont);
    return plan;
}

OptionsApplied ApplyOptionsStoring(App& app, const OptionsStoring& plan) {
    Options& o = app.Opt;
    OptionsApplied applied;
    for (const OptionsStep step : plan.Steps) {
        switch (step) {
            case OptionsStep::PopupMenu: BuildPopupMenu(app); break;
            case OptionsStep::AskBufferCount:
                // Any answer but OK leaves both the stored count and the buffered listings as they
                // are.
                if (MessageBox(app, app.Language.Text(kTextBuffersChanged), ui::mb::OKCancel) == ui::mb::OK) {
                    // The count must be stored first, because InitDirectoryBuffers sizes the rings
                    // from it.
                    SetBufferCount(o, plan.NewBufferCount);
                    InitDirectoryBuffers(app);
                }
                break;
            case OptionsStep::StorePaths: StoreOptionsWindowPaths(o, plan.Paths); break;
            case OptionsStep::BankLayout:
                // The bank is laid out while the on/off options still hold their old values.
                SetBankGrid(o, plan.Bank);
                AnnounceOption(app, AppliedOption::ButtonLabels);
                AnnounceOption(app, AppliedOption::BankSliders);
                // Runs after the new grid is stored and announced, so the buttons are set for the
                // new bank.
                app.Bank->SetButtons();
                applied.LayoutChanged = true;
                break;
            case OptionsStep::StoreValues:
                StoreOptionsWindowValues(o, plan.Values);
                for (int s = 0; s < 2; ++s) SetDisplayWidth(app, s, plan.DisplayWidth[static_cast<size_t>(s)]);
                break;
            // Reads the interval from the settings, so it has to follow StoreValues; earlier it
            // would set the old one.
            case OptionsStep::StatusTimer: app.Main->SetTimerInterval(o.TimerInterval); break;
            // The font itself was stored with the values; this step only tells the caller.
            case OptionsStep::RowFont: applied.RowFontChanged = true; break;
        }
    }
    return applied;
}

}  // namespace zarvik
