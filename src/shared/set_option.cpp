/*
 * Applies one "KEY=VALUE" text to the running program. SetOptionText splits it, puts both parts in
 * upper case, and offers them to five groups of setters in turn; the first that knows the key ends
 * the search. A group answers true for a known key even when the value is unusable, so the message
 * at the end concerns unknown keys only. Depending on the key, the value goes to the options, to a
 * side's state, or straight to a control or service.
 */
#include "shared/set_option.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "app/app.h"
#include "ui/text_util.h"
#include "shared/window_services.h"
#include "shared/settings_file.h"
#include "shared/strings.h"
#include "shared/window_options.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

// Rounds to a whole number, halves going to the even neighbour (2.5 gives 2, 3.5 gives 4). The
// range is tested before the cast, because converting a double that does not fit an integer is
// undefined.
std::optional<int32_t> WholeValue(std::string_view value, double lo, double hi) {
    const double v = std::nearbyint(NumberValue(value));
    if (!std::isfinite(v) || v < lo || v > hi) return std::nullopt;
    return static_cast<int32_t>(v);
}
std::optional<int16_t> Int16Value(std::string_view value) {
    auto v = WholeValue(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    return v ? std::optional<int16_t>(static_cast<int16_t>(*v)) : std::nullopt;
}
std::optional<int32_t> Int32Value(std::string_view value) {
    return WholeValue(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// The number read, rounded to 16 bits and cut to 0..1; a value that does not fit gives 0.
int16_t FlagValue(std::string_view value) {
    const std::optional<int16_t> v = Int16Value(value);
    if (!v) return 0;
    // 7 becomes 1 and -1 becomes 0, while 40000 has already given 0 above because it exceeds 16
    // bits.
    return std::clamp<int16_t>(*v, 0, 1);
}

// Without a window system, 15 twips per pixel.
double TwipsPerPixel(const App& app, bool x) {
    if (app.Windows == nullptr) return 15;
    return x ? app.Windows->TwipsPerPixelX() : app.Windows->TwipsPerPixelY();
}

bool SetFlagKey(App& app, std::string_view key, int16_t flag) {
    Options& o = app.Opt;
    for (int i = 0; i < kFlagOptionCount; ++i) {
        // Rows without a key are skipped; otherwise a text such as "=1", whose key is empty, would
        // set the first of them.
        if (!FlagOptions[static_cast<size_t>(i)].Key.empty() && FlagOptions[static_cast<size_t>(i)].Key == key) {
            SetFlagOption(o, i, flag);
            return true;
        }
    }
    if (key == "USEWINRARFORZIP") {
        o.UseWinRarForZip = flag;
    } else if (key == "WATCHBUTTONENABLE") {
        o.WatchButtonEnable = flag;
    } else if (key == "SIDE") {
        app.ActiveSide = flag;
    } else if (key == "MASTERMODE") {
        o.MasterMode = flag == 1 ? kTrue : kFalse;
    } else {
        return false;
    }
    return true;
}

// Keys that act on a switch or on the archive service at once, some of them also kept in the
// options.
bool SetControlKey(App& app, std::string_view key, int16_t flag) {
    Options& o = app.Opt;
    if (key == "FILTER") {
        SetSwitch(app, MainSwitch::Filter, flag == 1);
    } else if (key == "ARCHIVEKEYPRESS") {
        o.ArchiveKeypress = flag;
        app.Archives->SetArchiveKeypress(flag);
    } else if (key == "ARCHIVEFORCE") {
        app.Archives->SetArchiveForce(flag);
    } else if (key == "ARCHIVEWAIT") {
        o.ArchiveWait = flag;
        app.Archives->SetArchiveWait(flag);
    } else if (key == "INCLUDEFILESINTREETOGGLE") {
        // The value plays no part: "=0" flips the switch just as "=1" does.
        SetSwitch(app, MainSwitch::TreeFiles, !app.Switches.TreeFiles);
    } else {
        return false;
    }
    return true;
}

// A number that cannot be used leaves the old setting, yet the key counts as handled.
bool SetNumberKey(App& app, std::string_view key, std::string_view value) {
    Options& o = app.Opt;
    if (key == "SLEEPAFTERREAD") {
        if (auto v = Int32Value(value)) o.SleepAfterRead = *v;
    } else if (key == "PDFSTREAMSIZE") {
        if (auto v = Int32Value(value)) o.PdfStreamSize = *v;
    } else if (key == "COUNTERINCREMENT") {
        if (auto v = Int32Value(value)) o.CounterIncrement = *v;
    } else if (key == "COUNTERINIT") {
        if (auto v = Int32Value(value)) {
            o.Counter = *v;
            // The digits as typed, counted over the whole text after "=": "0001" counts four,
            // and so does " 007".
            o.CounterDigits = static_cast<int16_t>(std::min(ui::CodePointCount(value), 32767));
        }
    } else if (key == "DIVIDERPERCENT") {
        // 50 is cut to 32, but a number beyond 16 bits changes nothing.
        if (auto v = Int16Value(value)) o.DividerPercent = std::clamp<int16_t>(*v, -32, 32);
    } else if (key == "DISPLAYWIDTH0" || key == "DISPLAYWIDTH1") {
        const auto v = Int16Value(value);
        // Widths of 10 or less are ignored; the last character of the key picks the side.
        if (v && *v > 10) app.Sides[key.back() == '0' ? 0 : 1].DisplayWidth = *v;
    } else if (key == "FONTSIZE") {
        if (auto v = Int16Value(value)) o.DirFontSize = *v;
        // Announced even when the number was unusable and the size stayed the same.
        AnnounceOption(app, AppliedOption::RowFont);
    } else if (key == "LINEHEIGHT") {
        if (auto v = Int16Value(value)) o.LineHeight = *v;
        AnnounceOption(app, AppliedOption::RowFont);
    } else if (key == "XPOS" || key == "YPOS" || key == "XSIZE" || key == "YSIZE") {
        const bool x = key.front() == 'X';
        // The value is in pixels and the window is placed in twips: at 15 twips per pixel, 100
        // becomes 1500.
        const double twips = NumberValue(value) * TwipsPerPixel(app, x);
        // Tested before the cast, since a double beyond the range of float cannot be converted
        // with a defined result.
        if (!std::isfinite(twips) || std::fabs(twips) > static_cast<double>(std::numeric_limits<float>::max())) return true;
        const float t = static_cast<float>(twips);
        // Only the one that the key names gets a value, so the move is asked to change that one
        // measure; the chained assignments below also store it in the options.
        std::optional<float> left, top, width, height;
        if (key == "XPOS") left = o.MainWindowLeft = t;
        if (key == "YPOS") top = o.MainWindowTop = t;
        if (key == "XSIZE") width = o.MainWindowWidth = t;
        if (key == "YSIZE") height = o.MainWindowHeight = t;
        app.Main->MoveMainWindow(left, top, width, height);
    } else {
        return false;
    }
    return true;
}

// The value arrives in upper case, so paths and patterns are stored that way.
bool SetTextKey(App& app, std::string_view key, const std::string& value) {
    Options& o = app.Opt;
    static constexpr std::pair<std::string_view, int> kArchivePaths[] = {
        {"ARCHIVEPATHARJ", kPathArj}, {"ARCHIVEPATHZIP", kPathPkZip}, {"ARCHIVEPATHUNZIP", kPathUnZip},
        {"ARCHIVEPATHLHA", kPathLha}, {"ARCHIVEPATHRAR", kPathRar},   {"ARCHIVEPATHJAR", kPathJar},
        {"ARCHIVEPATHACE", kPathAce},
    };
    for (const auto& [name, slot] : kArchivePaths) {
        if (key == name) {
            o.CommandPaths[static_cast<size_t>(slot)] = value;
            return true;
        }
    }
    if (key == "WATCHBUTTON") {
        o.WatchButton = value;
    } else if (key == "FILTERPATTERN") {
        // "+" alone empties the pattern, and "+*.TXT" after "*.C" gives "*.C *.TXT". Without a
        // leading plus the text replaces the pattern.
        if (value == "+")
            o.FilterPattern.clear();
        else if (value.starts_with("+"))
            o.FilterPattern += " " + value.substr(1);
        else
            o.FilterPattern = value;
    } else if (key == "ARCHIVER") {
        for (std::string_view name : kArchiverNames) {
            // A name that is not in the list changes nothing and brings no message.
            if (value == name) {
                o.ArchiverChoice = value;
                app.Archives->SelectArchiver(value);
            }
        }
    } else {
        return false;
    }
    return true;
}

bool SetWordKey(App& app, std::string_view key, std::string_view value) {
    Options& o = app.Opt;
    // An ActiveSide other than 1 means side 0, which keeps the index within the two sides.
    SideState& side = app.Sides[app.ActiveSide == 1 ? 1 : 0];
    // Gives the position of the value in the word list, or -1, on which the callers leave the
    // setting alone.
    auto pick = [&](std::initializer_list<std::string_view> words) -> int {
        int i = 0;
        for (std::string_view w : words) {
            if (value == w) return i;
            ++i;
        }
        return -1;
    };
    if (key == "WINDOWSTATE") {
        // The codes do not follow the order of the words: MIN is 1, MAX is 2 and NORMAL is 0.
        static constexpr int16_t kStates[] = {1, 2, 0};
        const int i = pick({"MIN", "MAX", "NORMAL"});
        if (i >= 0) {
            o.MainWindowState = kStates[i];
            app.Main->SetWindowState(WindowStateOfCode(kStates[i]));
        }
    } else if (key == "SORT") {
        const int i = pick({"NAME", "SIZE", "DATE", "EXTENSION", "NOSORT"});
        // Here the position is itself the stored code, from 0 for NAME to 4 for NOSORT, so the
        // order of the words must not change.
        if (i >= 0) side.SortKey = static_cast<int16_t>(i);
    } else if (key == "SORTORDER") {
        const int i = pick({"MIX", "DIRSFIRST", "FILESFIRST"});
        if (i >= 0) side.SortOrder = static_cast<int16_t>(i);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void SetOption(App& app, int16_t button) {
    SetOptionText(app, app.Commands->GetButtonArgument(button));
}

void SetOptionText(App& app, std::string_view text) {
    const size_t eq = text.find('=');
    // A text without "=" is dropped without a message.
    if (eq == std::string_view::npos) return;
    // Splits at the first "=", so later ones belong to the value. Spaces are removed from the key
    // only: "sort= name" keeps its blank and matches no sort word.
    const std::string value = UpperCase(text.substr(eq + 1));
    const std::string key = UpperCase(RemoveSpaces(text.substr(0, eq)));
    const int16_t flag = FlagValue(value);

    if (SetFlagKey(app, key, flag) || SetControlKey(app, key, flag) || SetNumberKey(app, key, value) ||
        SetTextKey(app, key, value) || SetWordKey(app, key, value))
        return;
    if (key == "REDRAW") {
        // Handlers that return while a command is busy can run during the layout change.
        // Afterwards the flag is set, not put back to its earlier value, so this counts on being
        // called within a command.
        app.CommandBusy = kFalse;
        AnnounceOption(app, AppliedOption::Layout);
        app.CommandBusy = kTrue;
        return;
    }
    MessageBox(app, app.Language.Text(523) + "\r(" + key + ")");
}

}  // namespace zarvik
