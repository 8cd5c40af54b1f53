/*
 * Changes which entries of the active listing are selected or shown, working directly on the
 * side's `DirEntries`. Selecting only sets flags on entries found by name; filtering packs the
 * passing entries to the front and keeps the whole listing in `DisplayFilterKept` for the next
 * filter. After a change the recount mark `SelectionChanged` is set before ListingShown is called,
 * since that call does the recount the mark asks for.
 */
#include "dirwindows/listing_filter.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/textfile.h"
#include "shared/wildcard.h"
#include "shared/window_services.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int kTextFileNotFound = 57;  // " : Sourcefile not found !"
constexpr int16_t kRequestFilter = 18;
constexpr size_t kMaxFilterWords = 20;

// The storage can be longer than the listing, and an empty side can have a `LastEntry` of 0, so
// neither alone gives the count.
int32_t EntryCount(const SideState& s) {
    if (IsSet(s.SideEmpty)) return 0;
    return std::clamp<int32_t>(s.LastEntry + 1, 0, static_cast<int32_t>(s.DirEntries.size()));
}

struct FilterWord {
    std::string Pattern;
    bool Include = true;
};

// Words past the limit are dropped. "*.txt !a*" gives the pattern "*.txt" with Include true and
// "a*" with Include false.
std::vector<FilterWord> CutFilterWords(std::string_view line) {
    std::vector<FilterWord> words;
    std::string_view rest = line;
    while (!rest.empty() && words.size() < kMaxFilterWords) {
        const size_t blank = rest.find(' ');
        std::string_view word = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
        FilterWord w;
        if (word.starts_with('!')) {
            word.remove_prefix(1);
            w.Include = false;
        }
        w.Pattern = std::string(word);
        words.push_back(std::move(w));
    }
    return words;
}

}  // namespace

void BatchSelect(App& app, int16_t button) {
    const std::string given = app.Commands->GetButtonArgument(button);
    const std::string programDir = platform::ProgramDirectory();
    ChangeDirectory(programDir);
    const std::string path = JoinPath(programDir, ResolvePath(app, given));
    std::optional<std::string> bytes;
    // A missing file and one that cannot be read both leave `bytes` without a value, so one
    // message serves both before any entry is touched.
    if (FileExists(app, path) != 0) bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        MessageBox(app, ui::ControlPictures(path) + app.Language.Text(kTextFileNotFound));
        return;
    }
    std::unordered_set<std::string> names;
    for (const std::string& line : DecodeTextLines(*bytes))
        if (!line.empty()) names.insert(UpperCase(line));
    SideState& s = Active(app);
    for (int32_t i = 0; i < EntryCount(s); ++i) {
        DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        if (names.contains(UpperCase(e.Name))) e.Selected = kTrue;
    }
    app.SelectionChanged = kTrue;
    ListingShown(app, app.ActiveSide, s.TopLine);
}

void ReselectRememberedNames(App& app) {
    if (app.ReselectCount == 0) return;
    SideState& s = Active(app);
    const int32_t count = EntryCount(s);
    // The search goes on from the last hit: with A B C D listed and B, X, D remembered, B is found
    // at 1, X nowhere, so p stays 1, and D at 3.
    int32_t p = 0;
    for (const std::string& name : app.ReselectNames) {
        for (int32_t j = p; j < count; ++j) {
            if (EntryName(app, j) != name) continue;
            s.DirEntries[static_cast<size_t>(j)].Selected = kTrue;
            p = j;
            break;
        }
    }
    app.SelectionChanged = kTrue;
    ListingShown(app, app.ActiveSide, s.TopLine);
}

void FilterDisplay(App& app, int16_t button) {
    std::string line;
    if (IsSet(app.CommandHasArgument) && !app.CommandArgument.empty()) {
        line = app.CommandArgument;
    } else if (!IsSet(app.CommandHasArgument)) {
        line = app.Commands->GetButtonArgument(button);
    }
    // Reached with an empty line when the argument is given but empty, or the button has no text:
    // the user is asked then.
    if (line.empty()) {
        RequestReply reply = AskRequester(app, kRequestFilter, app.DisplayFilterWords);
        if (reply.Result != kRequestOk) return;
        line = std::move(reply.Text);
    }
    app.DisplayFilterWords = line;
    if (line.empty()) return;

    const int side = app.ActiveSide;
    SideState& s = Active(app);
    // This side is already filtered, so the whole listing is put back first; else a second filter
    // could only narrow the first.
    if (IsSet(app.DisplayFilterActive) && app.DisplayFilterSide == side) {
        const size_t kept = app.DisplayFilterKept.size();
        if (s.DirEntries.size() < kept) s.DirEntries.resize(kept);
        std::copy(app.DisplayFilterKept.begin(), app.DisplayFilterKept.end(), s.DirEntries.begin());
        s.LastEntry = app.DisplayFilterLast;
        s.SideEmpty = kept == 0 ? kTrue : kFalse;
    } else {
        const int32_t count = EntryCount(s);
        app.DisplayFilterKept.assign(s.DirEntries.begin(), s.DirEntries.begin() + count);
        app.DisplayFilterActive = kTrue;
        app.DisplayFilterSide = static_cast<int16_t>(side);
        app.DisplayFilterLast = s.LastEntry;
    }

    const std::vector<FilterWord> words = CutFilterWords(line);
    const int32_t count = static_cast<int32_t>(app.DisplayFilterKept.size());
    int32_t shown = 0;
    for (int32_t j = 0; j < count; ++j) {
        const std::string name = EntryName(app, j);
        bool show = false;
        // With "*.txt !a*", apple.txt matches both words and the later one hides it, while b.txt
        // is shown. A name that no word matches stays hidden.
        for (const FilterWord& w : words)
            if (MatchesWildcard(name, w.Pattern)) show = w.Include;
        // Packing in place works because `shown` is never above j, so no entry is overwritten
        // before it was tested.
        if (show) s.DirEntries[static_cast<size_t>(shown++)] = s.DirEntries[static_cast<size_t>(j)];
    }
    // The rows after the shown entries are blank.
    std::fill(s.DirEntries.begin() + shown, s.DirEntries.end(), DirEntry{});
    s.LastEntry = std::max(0, shown - 1);
    s.SideEmpty = shown == 0 ? kTrue : kFalse;

    s.TopLine = 0;
    s.CursorRow = 0;
    SetCursorShown(app, side, !IsSet(s.SideEmpty));
    // The sum depends on `LastEntry` and the empty mark, so it comes after both are set.
    s.TotalBytes = SumEntrySizes(app);
    app.SelectionChanged = kTrue;
    ListingShown(app, side, 0);
    ShowPath(app, side);
}

}  // namespace zarvik
