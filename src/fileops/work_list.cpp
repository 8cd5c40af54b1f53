#include "fileops/work_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/app.h"
#include "dirwindows/dir_sizes.h"
#include "dirwindows/listing_access.h"
#include "fileops/file_filter.h"
#include "fileops/operation_results.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/io_buffer.h"
#include "platform/tree_walk.h"
#include "shared/into_itself.h"
#include "shared/paths.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int32_t kStartCapacity = 100;
// A list past this many entries grows into room of at least this many bytes.
constexpr size_t kLongList = 1000;
constexpr size_t kLongListRoom = size_t{8} << 20;

bool FilterOn(const App& app) { return app.Switches.Filter; }

// Clusters a file of this size takes on a drive: none for an empty file.
double ClustersOf(double size, int32_t clusterSize) {
    return std::floor((size - 1) / std::max(clusterSize, 1)) + 1;
}

// A directory of the list that could not be listed, or that the count did not enter: what
// lies below it is not in the list, so it is left out and reported (`state` says why), and a
// delete keeps the directories above it.
void MarkUnlisted(App& app, const std::string& path, int16_t state) {
    for (int32_t i = app.CopyListLast - 1; i >= 0; --i) {
        CopyListEntry& e = app.CopyList[static_cast<size_t>(i)];
        if (e.Size != kDirectorySize || e.Source != path) continue;
        e.Size = kLeftOutSize;
        e.State = state;
        return;
    }
}

// What a count finds goes into the list.
CountVisitor Collector(App& app, int16_t mode, ListTargets targets) {
    return [&app, mode, targets](const std::string& full, double size, int32_t row, const platform::SizeEntry* found,
                        const platform::WalkMiss* missed) {
        if (missed != nullptr) {
            MarkUnlisted(app, full, MissedState(*missed));
            return;
        }
        const auto at = static_cast<size_t>(app.CopyListLast);
        AddToCopyList(app, full, size, kFalse, row, mode, targets);
        if (found != nullptr) {
            app.CopyList[at].Id = found->Id;
            if (found->Mode != 0) app.CopyList[at].Mode = static_cast<uint16_t>(kModeListed | (found->Mode & 07777));
        }
        if (found != nullptr && !found->IsDirectory) {
            app.CopyList[at].Found = found->Link      ? kFoundLink
                                     : found->Special ? kFoundSpecial
                                     : found->ReadOnly ? kFoundReadOnly
                                                       : kFoundWritable;
        }
    };
}

}  // namespace

void StartCopyList(App& app) {
    app.CopyListSources.Clear();
    app.CopyListTargets.Clear();
    app.CopyListCapacity = kStartCapacity;
    app.CopyList.assign(static_cast<size_t>(kStartCapacity) + 1, CopyListEntry{});
    app.CopyListLast = 0;
}

void CountClustersNeeded(App& app, std::span<const CopyListEntry> entries) {
    app.ClustersNeeded = {0, 0};
    for (const CopyListEntry& e : entries) {
        if (e.Size < 0) continue;
        for (int side = 0; side < 2; ++side) {
            app.ClustersNeeded[static_cast<size_t>(side)] += ClustersOf(e.Size, Side(app, side).ClusterSize);
        }
    }
}

std::vector<CopyListEntry> JobList(std::string source, std::string target, double count, double offset,
                                   std::string value) {
    std::vector<CopyListEntry> jobs(2);
    jobs[0].Source = std::move(source);
    jobs[0].Target = std::move(target);
    jobs[0].Size = count;
    jobs[1].Size = offset;
    jobs[1].Target = std::move(value);
    return jobs;
}

std::vector<CopyListEntry> TakeWorkList(App& app) {
    std::vector<CopyListEntry> entries = std::move(app.CopyList);
    const int32_t count = std::clamp<int32_t>(app.CopyListLast + 1, 0, static_cast<int32_t>(entries.size()));
    entries.resize(static_cast<size_t>(count));
    app.CopyList.clear();
    app.CopyListCapacity = 0;
    app.CopyListLast = -1;
    return entries;
}

void CollectSelectionForOperation(App& app, ListTargets targets) {
    SetBusyPointer(app, true);
    StartCopyList(app);
    app.CollectIntoCopyList = kTrue;
    AddSelectionToCopyList(app, targets);
    --app.CopyListLast;
    SetBusyPointer(app, false);
}

void CollectDirectoryForOperation(App& app, const std::string& path) {
    StartCopyList(app);
    app.CopyList[0] = CopyListEntry{.Source = path, .Target = {}, .Size = kDirectorySize, .State = 0, .Spare = {},
                                    .TopLevel = kTrue, .WindowIndex = -1};
    app.CopyListLast = 1;
    app.CollectIntoCopyList = kTrue;
    SetSelectedBytes(app, app.ActiveSide, CountDirectory(app, path, -1));
    --app.CopyListLast;
    for (int32_t i = 0; i <= app.CopyListLast; ++i) {
        CopyListEntry& entry = app.CopyList[static_cast<size_t>(i)];
        entry.Target = entry.Source;
    }
}

void AddSelectionToCopyList(App& app, ListTargets targets) {
    app.ClustersNeeded = {0, 0};
    SideState& s = Side(app, app.ActiveSide);
    const int32_t last = IsSet(s.SideEmpty) ? -1 : std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        app.ListBasePath.clear();
        if (i % 100 == 0) LetEventsRun(app);
        if (IsSet(app.UserAbort)) break;
        const DirEntry& row = s.DirEntries[static_cast<size_t>(i)];
        if (!IsSet(row.Selected)) continue;
        const std::string path = JoinPath(s.CurrentPath, EntryName(app, i));
        // A link to a directory is a job of its own: what it points at is not the selection.
        const bool directory = IsSet(row.IsDir) && !platform::IsSymbolicLink(path);
        // The row's entry is known by what stands at its name before its folder is walked: one
        // put in its place afterwards is not taken for it.
        uint32_t mode = 0;
        const auto identity = platform::EntryIdentityOf(path, &mode);
        const auto at = static_cast<size_t>(app.CopyListLast);
        AddToCopyList(app, path, directory ? kDirectorySize : (IsSet(row.IsDir) ? 0 : row.Size), kTrue, i, s.DirType,
                      targets);
        if (identity && at < app.CopyList.size()) {
            app.CopyList[at].Id = *identity;
            app.CopyList[at].Mode = static_cast<uint16_t>(kModeListed | (mode & 07777));
        }
        if (!directory) continue;
        app.ListBasePath = ParentPath(row.Name);
        // The row shows the size the count found; the work list takes what it found.
        const CountVisitor collect = Collector(app, s.DirType, targets);
        zarvik::CalculateDirSizes(app, i, IsSet(app.CollectIntoCopyList) ? &collect : nullptr);
    }
    app.ListBasePath.clear();
}

void AddToCopyList(App& app, const std::string& path, double size, int16_t topLevel, int32_t row, int16_t mode,
                   ListTargets targets) {
    const SideState& active = Side(app, app.ActiveSide);
    std::string_view part;
    if (targets == ListTargets::None) {
        // No target is worked out: a delete of a tree thousands of folders deep would hold a
        // second path as long as each entry's own.
    } else if (mode == kDirTypeExplorerTree) {
        if (!app.ListBasePath.empty() && app.ListBasePath.back() == '\\') app.ListBasePath.pop_back();
        const std::string& base = app.ListBasePath;
        part = !base.empty() && path.size() > base.size() + 1 ? std::string_view(path).substr(base.size() + 1) : FileNameIn(path);
    } else if (path.size() >= active.CurrentPath.size()) {
        part = std::string_view(path).substr(active.CurrentPath.size());
        if (part.starts_with('\\')) part.remove_prefix(1);
    }
    const auto at = static_cast<size_t>(app.CopyListLast);
    if (at >= app.CopyList.size()) app.CopyList.resize(at + 2);
    // Written in place: a tree of thousands of files passes here once for each.
    CopyListEntry& entry = app.CopyList[at];
    entry.Source = app.CopyListSources.Take(path);
    if (targets == ListTargets::None) {
        entry.Target.clear();
    } else {
        std::string target;
        JoinPathInto(target, Side(app, 1 - app.ActiveSide).CurrentPath, part);
        entry.Target = app.CopyListTargets.Take(target);
    }
    entry.Size = size;
    entry.State = 0;
    entry.TopLevel = topLevel;
    entry.WindowIndex = row;
    entry.Found = 0;
    entry.MemberTime = 0;
    entry.Id = {};
    entry.Mode = 0;
    if (FilterOn(app) && size != kDirectorySize && !MatchesFilter(app, path, app.Opt.FilterPattern)) return;

    ++app.CopyListLast;
    for (int side = 0; side < 2; ++side) {
        app.ClustersNeeded[static_cast<size_t>(side)] +=
            size == kDirectorySize ? 1 : ClustersOf(size, Side(app, side).ClusterSize);
    }
    // Places are made as the entries come, two behind the last: the storage doubles, so
    // that a long list moves its entries a few times and no empty ones are made far ahead
    // (steps of ten thousand made and moved as many, and cost a copy of a tree a few percent).
    std::vector<CopyListEntry>& list = app.CopyList;
    const auto needed = static_cast<size_t>(app.CopyListLast) + 3;
    if (list.size() < needed) {
        if (list.capacity() < needed) {
            size_t room = std::max(needed, 2 * list.capacity());
            // A long list (a tree of thousands of files) takes room for tens of thousands at
            // once, on huge pages where the system gives them: each doubling had moved every
            // entry into fresh pages, and filling and moving them made two thirds of the page
            // faults of a delete of 10,000 files. Reserved room costs nothing until it is filled.
            if (room > kLongList) {
                room = std::max(room, kLongListRoom / sizeof(CopyListEntry));
                list.reserve(room);
                // The room with the allocator's header is whole huge pages, which the system
                // maps from a huge-page boundary, in the page that holds the first entry:
                // the advice starts from that page, or the first 2 MiB, the entries a delete of
                // ten thousand files fills, would stay on small pages.
                const auto first = reinterpret_cast<uintptr_t>(list.data());
                const uintptr_t page = first & ~uintptr_t{4095};
                platform::AdviseHugePages(reinterpret_cast<void*>(page), room * sizeof(CopyListEntry) + (first - page));
            } else {
                list.reserve(room);
            }
        }
        list.resize(needed);
        app.CopyListCapacity = static_cast<int32_t>(needed) - 1;
    }
}

double CountDirectory(App& app, std::string_view path, int32_t row) {
    if (!IsSet(app.CollectIntoCopyList)) return CountDirectoryBytes(app, path, row);
    const CountVisitor collect = Collector(app, Side(app, app.ActiveSide).DirType, ListTargets::Made);
    return CountDirectoryBytes(app, path, row, &collect);
}

void LeaveOutCopiesIntoThemselves(App& app, std::span<CopyListEntry> entries) {
    // A folder inside a checked one goes where it does.
    std::string checked;
    WholePaths sources;
    for (size_t i = 0; i < entries.size(); ++i) {
        const CopyListEntry& folder = entries[i];
        if (folder.Size != kDirectorySize) continue;
        if (platform::EntryBelow::IsBelow(checked, sources.Of(folder.Source))) continue;
        checked = folder.Source;
        if (!RefuseIntoItself(app, folder.Source.Path(), folder.Target.Path())) continue;
        for (CopyListEntry& e : entries.subspan(i)) {
            if (e.Source.Path() != checked && !platform::EntryBelow::IsBelow(checked, e.Source.Path())) continue;
            e.Size = kLeftOutSize;
            e.State = kStateSkipped;
        }
    }
}

void SetCopyListCursor(App& app, int32_t entry) { app.CopyListCursor = entry; }

int32_t NextFileInCopyList(App& app) {
    if (app.CopyListCursor > app.CopyListLast) return -1;
    while (app.CopyListCursor <= app.CopyListLast &&
           app.CopyList[static_cast<size_t>(app.CopyListCursor)].Size == kDirectorySize) {
        ++app.CopyListCursor;
    }
    return app.CopyListCursor > app.CopyListLast ? -1 : app.CopyListCursor;
}

}  // namespace zarvik
