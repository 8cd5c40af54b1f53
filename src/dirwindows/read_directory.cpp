#include "dirwindows/read_directory.h"

#include <algorithm>
#include <ctime>
#include <span>
#include <utility>
#include <vector>

#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/trees.h"
#include "app/app.h"
#include "shared/window_services.h"
#include "shared/companion/sort.h"
#include "shared/debuglog.h"
#include "shared/fileinfo.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "platform/host_names.h"
#include "platform/io_buffer.h"

namespace zarvik {
namespace {

constexpr int32_t kFirstCapacity = 1000;
constexpr int32_t kCapacityStep = 5000;
constexpr size_t kFirstMade = 16;     // records made at first in room given beforehand
constexpr int32_t kSpareIndexes = 5;  // the buffer has indexes 0 to capacity + 5
constexpr int kStatusReading = 50;    // "Reading and sorting directory ..."

int32_t SecondsOfDay(const App& app) { return static_cast<int32_t>(app.Clock->TimeOfDay()); }

int CompareNames(const DirEntry& a, const DirEntry& b) {
    if (int c = CompareUpperCase(a.Name, b.Name)) return c;
    return a.Name.compare(b.Name);
}

// Gives the vector `size` entries and room for `room`; memory left over from a far larger
// listing is returned instead of being kept for the rest of the run.
void SizeEntries(std::vector<DirEntry>& entries, size_t size, size_t room) {
    if (entries.capacity() > 4 * room + 4 * static_cast<size_t>(kCapacityStep)) {
        std::vector<DirEntry> fresh;
        fresh.reserve(room);
        for (size_t i = 0; i < std::min(size, entries.size()); ++i) fresh.push_back(std::move(entries[i]));
        entries.swap(fresh);
    }
    entries.reserve(room);
    // Filled from its start: a page fault for each 2 MiB instead of each 4 KiB.
    platform::AdviseHugePages(entries.data(), entries.capacity() * sizeof(DirEntry));
    entries.resize(size);
}

// Keeps read-buffer entries 0 .. count - 1 as the active side read them (put in its order
// when `sorted`).
void KeepRead(const App& app, int32_t count, DirectoryRead& kept, bool sorted) {
    const SideState& side = app.Sides[app.ActiveSide];
    kept.Path = side.CurrentPath;
    kept.NameWidth = side.DisplayWidth;
    kept.LongestName = app.LongestName;
    kept.Sorted = sorted;
    // With the room for the blank rows past the end that the read buffer has, so that the
    // listing made from it is not moved once more.
    kept.Records.reserve(static_cast<size_t>(count) + static_cast<size_t>(std::max(app.VisibleRows, 0)) + 1);
    kept.Records.assign(app.ReadBuffer.begin(), app.ReadBuffer.begin() + count);
}

// Whether a side sorts a listing of `entries` read from a directory, or shows them in the
// directory's own order.
bool SortsDirectory(const App& app, const SideState& side, int32_t entries) {
    const int32_t limit = app.Opt.SortLimit;
    const bool key = side.SortKey == kSortByName || side.SortKey == kSortBySize || side.SortKey == kSortByDate ||
                     side.SortKey == kSortByExtension;
    return key && entries >= 2 && (limit <= 0 || entries < limit);
}

// Makes the kept read the read buffer when it is of the directory the active side reads and
// laid out for its name column; the count of entries then goes to `count`.
bool TakeKeptRead(App& app, DirectoryRead& kept, int32_t& count) {
    const SideState& side = app.Sides[app.ActiveSide];
    if (kept.Path.empty() || kept.Path != side.CurrentPath || kept.NameWidth != side.DisplayWidth) return false;
    const auto records = static_cast<int32_t>(kept.Records.size());
    // Records another side put in its order serve a side that sorts them as well (the orders
    // are total: a directory holds each name once); a side that shows the directory's own
    // order reads it itself.
    if (kept.Sorted && !SortsDirectory(app, side, records - 1)) {
        kept = DirectoryRead{};
        return false;
    }
    count = records;
    app.ReadBuffer = std::move(kept.Records);
    app.ReadBufferCapacity = std::max(count - 1, 0);
    app.LongestName = kept.LongestName;
    kept = DirectoryRead{};
    return true;
}

void ShowRead(App& app, int32_t count, int32_t first, int32_t last, DirectoryRead* keep);

}  // namespace

void StartReadBuffer(App& app, int32_t expected, bool madeAsFilled) {
    // A reader that knows its count gets the room at once; others grow in steps.
    const int32_t capacity = std::max(kFirstCapacity, expected + 1);
    app.ReadBuffer.clear();
    // Room as well for the blank rows that the listing made from it keeps past its end.
    const size_t size = static_cast<size_t>(capacity + kSpareIndexes + 1);
    const size_t room = size + static_cast<size_t>(std::max(app.VisibleRows, 0)) + 1;
    SizeEntries(app.ReadBuffer, madeAsFilled ? 1 : size, room);
    app.ReadBufferCapacity = capacity;
}

void EnsureReadBufferIndex(App& app, int32_t index) {
    if (index <= app.ReadBufferCapacity && static_cast<size_t>(index) < app.ReadBuffer.size()) return;
    if (index <= app.ReadBufferCapacity) {
        // Room given beforehand: its records are made as the reader comes to them, in steps
        // that double, so that a directory of a few files makes a few records, not a thousand.
        const size_t made = std::max({static_cast<size_t>(index) + 1, 2 * app.ReadBuffer.size(), kFirstMade});
        app.ReadBuffer.resize(std::min(static_cast<size_t>(app.ReadBufferCapacity + kSpareIndexes + 1), made));
        return;
    }
    while (app.ReadBufferCapacity < index) app.ReadBufferCapacity += kCapacityStep;
    app.ReadBuffer.resize(static_cast<size_t>(app.ReadBufferCapacity + kSpareIndexes + 1));
}

void StartListingRead(App& app, int32_t expected, bool madeAsFilled) {
    StartReadBuffer(app, expected, madeAsFilled);
    app.LongestName = app.Sides[static_cast<size_t>(app.ActiveSide)].DisplayWidth;
}

void PutReadEntry(App& app, int32_t index, DirEntry entry) {
    EnsureReadBufferIndex(app, index);
    app.LongestName = std::max(app.LongestName, entry.NameLength);
    app.ReadBuffer[static_cast<size_t>(index)] = std::move(entry);
}

void AddFindDataEntry(App& app, platform::FindData&& findData, int32_t& next, bool shortNamesRead) {
    EnsureReadBufferIndex(app, next);
    DirEntry& e = app.ReadBuffer[next];
    e.FileType = kFileTypeUnknown;
    e.Name = std::move(findData.Name);
    e.NameLength = CharCount(e.Name);
    // Before the hidden test: a hidden entry that is not listed still widens the column.
    app.LongestName = std::max(app.LongestName, e.NameLength);
    e.Size = static_cast<double>(findData.Size);
    const std::string letters = AttributeString(findData.Attributes);
    e.Attrib.fill(' ');
    std::copy_n(letters.begin(), std::min(letters.size(), e.Attrib.size()), e.Attrib.begin());
    e.Date = FileTimeToLocalDate(findData.LastWriteTime);
    e.SetTreeMarks(0);
    e.ShortNamePending = false;
    if (!findData.ShortName.empty()) {
        e.SetShortName(findData.ShortName);
    } else if (shortNamesRead || platform::IsShortNameForm(e.Name)) {
        e.SetShortName(e.Name);
    } else {
        e.ClearShortName();
        e.ShortNamePending = true;
    }
    e.Selected = 0;
    e.IsDir = (findData.Attributes & platform::kAttrDirectory) != 0 ? -1 : 0;
    e.SizeText().clear();  // made from IsDir and Size
    e.Line().clear();
    e.Layout = NormalLineLayout(app, app.Sides[app.ActiveSide].DisplayWidth);
    if (app.Opt.HideSystemFiles == 1 &&
        (findData.Attributes & (platform::kAttrHidden | platform::kAttrSystem)) != 0) {
        return;  // not advanced: the next entry overwrites this one
    }
    ++next;
    if (next > app.ReadBufferCapacity) EnsureReadBufferIndex(app, next);
}

void ReadDirectory(App& app, std::string_view path, DirectoryRead* shared) {
    const int s = app.ActiveSide;
    SideState& side = app.Sides[s];
    std::string resolved = ResolvePath(app, path);
    app.Main->SetStatusText(app.Language.Text(kStatusReading));
    side.NoWatch = kTrue;
    app.StatusWatch->WatchBeforeRead(s, resolved);
    side.ChangedOnDisk = false;  // what changed before the read is in it
    SetBusyPointer(app, true);

    side.DirType = kDirTypeDirectory;
    app.DisplayFilterActive = kFalse;
    app.LongestName = side.DisplayWidth;
    SetCursorShown(app, s, false);
    side.CursorRow = 0;
    side.CurrentPath = resolved;
    app.Histories->AddToHistory(s, side.CurrentPath);
    if (app.Opt.TestMode == 1) DebugLog(app, "Reading Directory " + resolved + "  Side: " + NumberText(s), 0);

    int32_t next = 1;
    if (shared != nullptr && !shared->Path.empty()) {
        if (TakeKeptRead(app, *shared, next)) {
            ShowNewDirectory(app, next, -1, -1);
            return;
        }
        // A read held for another directory stays for the side it was kept for.
        shared = nullptr;
    }

    // Names and file facts come in one pass; a directory that cannot be listed leaves
    // the read buffer empty and the side shows an empty listing under the requested path.
    const bool shortNames = app.Opt.UseDOS83Names != 0;
    const bool filtered = app.Switches.Filter;
    KeepDrawnPacer drawn(app);
    auto take = [&](platform::FindData&& fd) {
        drawn.Step();
        if (fd.Name == "." || fd.Name == "..") return;
        if (filtered && (fd.Attributes & platform::kAttrDirectory) == 0 &&
            !app.FileOps->MatchesFilter(JoinPath(side.CurrentPath, fd.Name), app.Opt.FilterPattern, 0)) {
            return;
        }
        AddFindDataEntry(app, std::move(fd), next, shortNames);
    };
    // The records are made as the read comes to them, while the lookups of the names after
    // them go on, rather than all before the first lookup.
    auto start = [&](size_t expected) {
        StartReadBuffer(app, static_cast<int32_t>(std::min<size_t>(expected, INT32_MAX - kCapacityStep)), true);
    };
    if (shortNames) {
        // Short names are told apart across the whole directory: every record first.
        std::vector<platform::FindData> found;
        platform::FindFiles(side.CurrentPath, "*.*", found, shortNames, [&] { drawn.Check(); });
        // The records stay while the read buffer fills: without the room the vector grew into.
        found.shrink_to_fit();
        start(found.size());
        for (platform::FindData& fd : found) take(std::move(fd));
    } else {
        // One record at a time into the read buffer, sized from the count of names.
        start(0);
        platform::EachFile(side.CurrentPath, start, take, [&] { drawn.Check(); });
    }
    ShowRead(app, next, -1, -1, shared);
}

std::string_view GetReadEntryExtension(const App& app, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= app.ReadBuffer.size()) return {};
    std::string_view name = app.ReadBuffer[index].Name;
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

void SortWithinExtensionGroups(App& app, int32_t last) {
    last = std::min<int32_t>(last, static_cast<int32_t>(app.ReadBuffer.size()) - 1);
    auto sortRun = [&](int32_t from, int32_t to) {
        if (to <= from) return;
        // Runs left by the extension sort are in name order already; only others are sorted.
        auto begin = app.ReadBuffer.begin() + from;
        auto end = app.ReadBuffer.begin() + to + 1;
        if (std::is_sorted(begin, end, [](const DirEntry& a, const DirEntry& b) {
                return CompareNames(a, b) < 0;
            })) {
            return;
        }
        companion::CQuickSort(app.ReadBuffer, from, to);
    };
    int32_t runStart = 1;
    for (int32_t i = 2; i <= last; ++i) {
        if (!EqualsNoCase(GetReadEntryExtension(app, i), GetReadEntryExtension(app, runStart))) {
            sortRun(runStart, i - 1);
            runStart = i;
        }
    }
    sortRun(runStart, last);
}

void WidenNameColumn(App& app) {
    const int s = app.ActiveSide;
    SideState& side = app.Sides[s];
    if (app.LongestName <= side.DisplayWidth || app.Opt.AutoSenseNameLength != 1) {
        side.NameColumn = side.DisplayWidth;
        return;
    }
    const int32_t last = std::min<int32_t>(app.ReadCount, static_cast<int32_t>(app.ReadBuffer.size()) - 1);
    const LineLayout widened = WidenedLineLayout(app, app.LongestName);
    for (int32_t i = 1; i <= last; ++i) {
        DirEntry& e = app.ReadBuffer[i];
        if (e.Layout.Form == LineForm::Kept) {
            BuildWidenedLine(app, e, app.LongestName, e.Line().Edit());
        } else if (e.Layout.Form != LineForm::Tree) {
            e.Layout = widened;
        }
    }
    side.NameColumn = app.LongestName;
}

void FillWindowFromReadBuffer(App& app, int32_t first, int32_t last) {
    SideState& side = app.Sides[app.ActiveSide];
    const int32_t count = std::min<int32_t>(app.ReadCount, static_cast<int32_t>(app.ReadBuffer.size()) - 1);
    first = std::max(first, 1);
    last = std::min(last, count);
    // The listing has room for every visible row past its last entry; those rows stay blank.
    const size_t rows = static_cast<size_t>(std::max({count, side.LastEntry + 1, 1})) +
                        static_cast<size_t>(std::max(app.VisibleRows, 0)) + 1;
    std::vector<DirEntry>& rb = app.ReadBuffer;
    // The read buffer becomes the listing in place: listing row k receives the record at
    // from[k]. Every reader starts the read buffer afresh before it fills it again, so
    // nothing reads its records after they are shown; a second array of records would
    // double the memory of a large directory.
    const size_t n = static_cast<size_t>(std::max(count, 0));
    std::vector<uint32_t> from;
    from.reserve(n + 1);
    auto take = [&](int32_t j) { from.push_back(static_cast<uint32_t>(j)); };
    // Tree rows were placed by their own order.
    const int16_t placement = IsTreeMode(side.DirType) ? static_cast<int16_t>(kDirsMixed) : side.SortOrder;
    for (int32_t j = 1; j < first && j <= count; ++j) take(j);
    switch (placement) {
        case kDirsFirst:
            for (int32_t j = first; j <= last; ++j) if (rb[j].IsDir != 0) take(j);
            for (int32_t j = first; j <= last; ++j) if (rb[j].IsDir == 0) take(j);
            break;
        case kFilesFirst:
            for (int32_t j = first; j <= last; ++j) if (rb[j].IsDir == 0) take(j);
            for (int32_t j = first; j <= last; ++j) if (rb[j].IsDir != 0) take(j);
            break;
        default:
            for (int32_t j = first; j <= last; ++j) take(j);
            break;
    }
    for (int32_t j = std::max(last + 1, first); j <= count; ++j) take(j);
    from.push_back(0);  // the unused index 0 goes past the end, where it is dropped
    for (uint32_t start = 0; start < from.size(); ++start) {
        if (from[start] == start) continue;
        DirEntry held = std::move(rb[start]);
        uint32_t j = start;
        while (from[j] != start) {
            const uint32_t src = from[j];
            rb[j] = std::move(rb[src]);
            from[j] = j;
            j = src;
        }
        rb[j] = std::move(held);
        from[j] = j;
    }
    std::vector<uint32_t>().swap(from);
    rb.resize(n);
    rb.resize(rows);
    side.DirEntries.swap(rb);
    // The read buffer now holds the previous listing, which goes; a small one's room stays.
    if (rb.capacity() > static_cast<size_t>(kFirstCapacity + kCapacityStep)) {
        std::vector<DirEntry>().swap(rb);
    } else {
        rb.clear();
    }
    app.ReadBufferCapacity = 0;
}

int32_t GetClusterSize(std::string_view path) {
    std::optional<platform::DiskSpace> space = platform::GetDiskFreeSpace(path);
    if (!space || space->ClusterSize == 0) return 4096;
    return static_cast<int32_t>(space->ClusterSize);
}

void ShowNewDirectory(App& app, int32_t count, int32_t first, int32_t last) {
    ShowRead(app, count, first, last, nullptr);
}

namespace {

// ShowNewDirectory, which also keeps the records in `keep`, when given, once they are sorted:
// another side that lists the same directory sorts them again by its own settings, and when
// those are the same, finds them in order already.
void ShowRead(App& app, int32_t count, int32_t first, int32_t last, DirectoryRead* keep) {
    const int s = app.ActiveSide;
    SideState& side = app.Sides[s];

    // The side shows another listing now: a filter starts from it next time.
    if (app.DisplayFilterSide == s) app.DisplayFilterActive = kFalse;
    side.SelectedBytes = 0;

    count = std::clamp<int32_t>(count, 1, static_cast<int32_t>(std::max<size_t>(app.ReadBuffer.size(), 1)));
    app.ReadCount = count - 1;

    int32_t from = 1;
    int32_t to = app.ReadCount;
    if (first >= 0 && last >= 0 && last >= first && last <= app.ReadCount) {
        from = std::max(first, 1);
        to = last;
    }

    const int32_t limit = app.Opt.SortLimit;
    if (IsTreeMode(side.DirType)) {
        // A tree is drawn right only when every node stands directly before its
        // descendants: its rows always take the tree's own order, whatever the key or size.
        SortTreeRows(app.ReadBuffer, from, to, side.SortOrder);
    } else if (to - from >= 1 && (limit <= 0 || app.ReadCount < limit)) {
        std::span<DirEntry> rb(app.ReadBuffer);
        switch (side.SortKey) {
            case kSortByName:
                // A C64 disk image keeps its directory order.
                if (!(side.DirType == kDirTypeArchive && app.ArchiveListings[static_cast<size_t>(s)].KeepsListedOrder)) {
                    companion::CQuickSort(rb, from, to);
                }
                break;
            case kSortBySize: companion::CQuickSortSize(rb, from, to); break;
            case kSortByDate: companion::CQuickSortDate(rb, from, to); break;
            case kSortByExtension:
                companion::CQuickSortExt(rb, from, to);
                SortWithinExtensionGroups(app, app.ReadCount);
                break;
            default: break;
        }
    }
    // Only a directory's read is kept, and its order is the one a directory listing takes.
    if (keep != nullptr) KeepRead(app, app.ReadCount + 1, *keep, SortsDirectory(app, side, app.ReadCount));

    WidenNameColumn(app);

    side.SideEmpty = kFalse;
    side.LastEntry = app.ReadCount - 1;
    if (side.LastEntry < 0) {
        side.LastEntry = 0;
        side.SideEmpty = kTrue;
    }
    FillWindowFromReadBuffer(app, from, to);

    if (app.Opt.AutoSenseNameLength == 1 && IsSet(app.ProportionalFont)) {
        int32_t widest = 0;
        for (int32_t i = 0; i <= side.LastEntry && !side.SideEmpty; ++i) {
            const DirEntry& e = side.DirEntries[i];
            std::string size = EntrySizeText(e);
            if (app.Opt.EnableKSeparators == 1) size = FormatNumberText(size);
            widest = std::max(widest, app.Main->RowTextWidth(e.Name + "        " + size));
        }
        side.LineWidth = widest;
    }

    SetBusyPointer(app, false);
    side.TotalBytes = SumEntrySizes(app);

    app.SelectionChanged = kTrue;
    side.TopLine = 0;
    ListingShown(app, s, 0);
    ShowPath(app, s);
    side.NoWatch = kFalse;
    side.WatchRearm = kTrue;
    side.ClusterSize = GetClusterSize(side.CurrentPath);
    if (app.Opt.TestMode == 1) {
        DebugLog(app, "New Directory displayed (Path is " + side.CurrentPath + ")  Side: " + NumberText(s), 0);
    }
    app.DirShownTime = SecondsOfDay(app);
}

}  // namespace

}  // namespace zarvik
