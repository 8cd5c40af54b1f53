#include "dirwindows/listing_access.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/app.h"
#include "platform/filesystem.h"

namespace zarvik {
namespace {

constexpr int32_t kInitialListingRows = 101;  // indexes 0 to 100

const std::vector<DirEntry>& ActiveEntries(const App& app) {
    return app.Sides[app.ActiveSide].DirEntries;
}

// Entries 0..LastEntry that the side's storage really holds.
int32_t WalkableLast(const SideState& side) {
    return std::min<int32_t>(side.LastEntry, static_cast<int32_t>(side.DirEntries.size()) - 1);
}

// Short names that a read left out, all of the listing's at once: each one depends on
// every name of its directory.
void FillPendingShortNames(SideState& side) {
    std::vector<platform::FindData> found;
    platform::FindFiles(side.CurrentPath, "*.*", found, true);
    std::unordered_map<std::string_view, const std::string*> shorts;
    shorts.reserve(found.size());
    for (const platform::FindData& f : found)
        if (!f.ShortName.empty()) shorts.emplace(f.Name, &f.ShortName);
    for (DirEntry& e : side.DirEntries) {
        if (!e.ShortNamePending) continue;
        auto it = shorts.find(e.Name);
        e.ShortName = it != shorts.end() ? *it->second : e.Name;
        e.ShortNamePending = false;
    }
}

}  // namespace

void InitListings(App& app) {
    for (SideState& side : app.Sides) {
        std::string path = std::move(side.CurrentPath);  // the start directory is chosen elsewhere
        side = SideState{};
        side.CurrentPath = std::move(path);
        side.DirEntries.resize(kInitialListingRows);
    }
    app.ActiveSide = kLeftSide;
    app.VisibleRows = 0;
    app.SelectionChanged = kTrue;
}

std::string EntryName(const App& app, int32_t index) {
    const auto& entries = ActiveEntries(app);
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return {};
    const DirEntry& e = entries[index];
    if (app.Opt.UseDOS83Names == 0) return e.Name;
    // A cache filled on first use: the listing itself is not otherwise changed here.
    if (e.ShortNamePending) FillPendingShortNames(const_cast<SideState&>(app.Sides[app.ActiveSide]));
    return e.ShortName;
}

int32_t FirstSelected(const App& app, int16_t filesOnly) {
    const SideState& side = app.Sides[app.ActiveSide];
    const int32_t last = WalkableLast(side);
    for (int32_t i = 0; i <= last; ++i) {
        const DirEntry& e = side.DirEntries[i];
        if (e.Selected != -1) continue;
        // Directories are not skipped in search of a selected file: a selection that
        // starts with a directory has no "first selected file".
        if (filesOnly != 0 && e.IsDir != 0) return -1;
        return i;
    }
    return -1;
}

int32_t NextSelected(const App& app, int32_t& position, int16_t selectedOnly, int side) {
    const SideState& s = app.Sides[side];
    if (position >= s.LastEntry) position = -1;
    const int32_t last = WalkableLast(s);
    for (int32_t i = std::max(position + 1, 0); i <= last; ++i) {
        if (selectedOnly != -1 || s.DirEntries[i].Selected == -1) return i;
    }
    return -1;
}

double SumEntrySizes(const App& app) {
    const SideState& side = app.Sides[app.ActiveSide];
    if (side.SideEmpty != 0) return 0;
    double total = 0;
    const int32_t last = WalkableLast(side);
    for (int32_t i = 0; i <= last; ++i) total += side.DirEntries[i].Size;
    return total;
}

}  // namespace zarvik
