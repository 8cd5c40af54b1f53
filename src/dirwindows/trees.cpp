#include "dirwindows/trees.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "app/app.h"
#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "dirwindows/read_directory.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/tree_walk.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int kTextCountingDirectory = 62;  // "Counting Directorylength"
constexpr int kSpareColumns = 34;

// Blanks as wide as the widest row of either side, plus room.
int32_t TreeLineWidth(const App& app) {
    const SideState& side = app.Sides[app.ActiveSide];
    const SideState& other = app.Sides[1 - app.ActiveSide];
    return std::max<int32_t>({other.CharsPerRow, side.DisplayWidth, side.CharsPerRow}) + kSpareColumns;
}

// The text from column 1, then blanks to the tree's width; a longer text is kept whole
// rather than cut.
std::string TreeLine(const App& app, std::string_view text) {
    std::string line(text);
    line.append(static_cast<size_t>(std::max(0, TreeLineWidth(app) - CharCount(text))), ' ');
    return line;
}

// The record of a row of either tree: `name` is what the row's branch is made from, `path`
// the whole path of what the row shows; without a path, the short name is worked out when it
// is first asked for. The explorer tree's rows carry their sizes too.
void FillTreeRecord(App& app, DirEntry& e, std::string_view path, double size, std::string name, bool sized) {
    e = DirEntry{};
    e.NameLength = CharCount(name);
    e.Name = name;
    if (path.empty()) {
        e.ShortNamePending = true;
    } else {
        e.SetShortName(app.ExternalCommands->ShortPath(path));
    }
    e.IsDir = size < 0 ? -1 : 0;
    if (sized) {
        e.Size = e.IsDir != 0 ? 0 : size;
        e.SizeText() = e.IsDir != 0 ? "<DIR>" : NumberText(size);
    }
}

// The directory at the head of either tree: its line is its path.
void FillTreeTop(App& app, DirEntry& e, std::string_view path, double size, std::string name, bool sized) {
    FillTreeRecord(app, e, path, size, std::move(name), sized);
    e.Line() = TreeLine(app, path);
}

// A row below the head: its line is made from its path and marks when drawn, except in a
// row deeper than the marks reach, which keeps its line.
void FillBranchRow(App& app, DirEntry& e, std::string_view path, double size, std::string name, bool sized) {
    FillTreeRecord(app, e, path, size, std::move(name), sized);
    e.Layout.Form = LineForm::Tree;
    e.Layout.Columns = static_cast<int16_t>(std::min<int32_t>(TreeLineWidth(app), INT16_MAX));
    if (TreeDepth(e.Name) - 1 > kTreeMarkLevels) KeepLine(e);
}

// Shows a node's mark as "\" (found empty) or "+".
void MarkNodeEmpty(DirEntry& row, bool empty) {
    if (row.Layout.Form == LineForm::Tree) {
        row.Layout.EmptyNode = empty;
        return;
    }
    // A row that keeps its line has its mark in the column after its levels' connectors;
    // the head of the tree has none.
    const size_t mark = 2 * static_cast<size_t>(TreeDepth(row.Name));
    const char from = empty ? '+' : '\\';
    const std::string& line = *row.Line();
    if (mark < line.size() && line[mark] == from && line.compare(mark + 1, 1, "-") == 0)
        row.Line().Edit()[mark] = empty ? '\\' : '+';
}

// Walks the components of a path, one trailing backslash ignored.
class Components {
public:
    explicit Components(std::string_view path) : path_(path) {
        if (!path_.empty() && path_.back() == '\\') path_.remove_suffix(1);
        pos_ = path_.empty() ? 1 : 0;
    }
    bool AtEnd() const { return pos_ > path_.size(); }
    // The next component; last tells whether no other follows it.
    std::string_view Next(bool& last) {
        const size_t slash = path_.find('\\', pos_);
        last = slash == std::string_view::npos;
        const size_t end = last ? path_.size() : slash;
        std::string_view c = path_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return c;
    }

private:
    std::string_view path_;
    size_t pos_ = 0;
};

// Moves listing rows into the read buffer from index `to` on.
void MoveRowsToReadBuffer(App& app, std::vector<DirEntry>& rows, int32_t from, int32_t last, int32_t& to) {
    for (int32_t r = from; r <= last; ++r) app.ReadBuffer[static_cast<size_t>(to++)] = std::move(rows[static_cast<size_t>(r)]);
}

// Hands the rows in the read buffer (1..count) to the listing as the side's tree.
void ShowTreeRows(App& app, int16_t mode, int32_t count, int32_t first, int32_t last) {
    SideState& side = app.Sides[app.ActiveSide];
    side.DirType = mode;
    // The branch texts are the lines: nothing may rebuild them for a wider name column.
    app.LongestName = side.DisplayWidth;
    ShowNewDirectory(app, count + 1, first, last);
}

// The paths of a tree's rows below the window's directory, in the order they are shown,
// one after another in one text: a string and a record for each of tens of thousands of
// rows would take a good part of the memory the rows themselves take.
class TreePaths {
public:
    void Add(std::string_view path) {
        text_.append(path);
        ends_.push_back(text_.size());
    }
    size_t Count() const { return ends_.size(); }
    std::string_view operator[](size_t i) const {
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }

private:
    std::string text_;
    std::vector<size_t> ends_;
};

// Siblings in the tree's order (see TreeOrderLess): by name in any case, then as written.
template <class Named>
void SortSiblings(std::vector<Named>& names) {
    if (names.size() < 2) return;
    std::vector<std::string> upper;
    upper.reserve(names.size());
    for (const Named& n : names) upper.push_back(UpperCase(n.Name));
    std::vector<uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (upper[a] != upper[b]) return upper[a] < upper[b];
        return names[a].Name < names[b].Name;
    });
    std::vector<Named> sorted;
    sorted.reserve(names.size());
    for (uint32_t i : order) sorted.push_back(std::move(names[i]));
    names = std::move(sorted);
}

// Lets pending window events run at the start of a walk and then about every 50 ms: each
// round of events costs more than reading a small directory.
class WalkEvents {
public:
    explicit WalkEvents(App& app) : app_(app) {}
    // True when the user has asked to stop.
    bool Aborted() {
        if ((steps_++ & 15U) == 0) {
            const double now = app_.Clock->Seconds();
            if (steps_ == 1 || now >= due_) {
                LetEventsRun(app_);
                due_ = app_.Clock->Seconds() + kEventSeconds;
            }
        }
        return IsSet(app_.UserAbort);
    }

private:
    static constexpr double kEventSeconds = 0.05;
    App& app_;
    uint32_t steps_ = 0;
    double due_ = 0;
};

// The paths below `top` in the tree's order, depth first: `directories`, the top's own
// directories as its listing shows them, and every directory below them as read, by the one
// walk. Symbolic links to directories are rows and are never walked into, and a folder the
// walk is already in (a bind mount leading back up) is not entered again, so a loop ends.
// `UserAbort` stops the walk below the top's directories; those are all listed still.
class TreeCollection : public platform::TreeVisitor {
public:
    TreeCollection(App& app, size_t top, std::vector<platform::SubdirectoryName> directories, TreePaths& paths)
        : events_(app), top_(top), directories_(std::move(directories)), paths_(paths) {}

    bool Stop(std::string_view) override {
        if (!aborted_ && events_.Aborted()) aborted_ = true;
        return false;
    }

    platform::WalkStep Entered(const platform::WalkFolder& folder, std::vector<platform::WalkEntry>& entries) override {
        if (folder.Depth == 0) {
            // The top's rows are the listing's: whether one is a link, the open finds out.
            entries.clear();
            for (platform::SubdirectoryName& d : directories_) {
                platform::WalkEntry e;
                e.Host = platform::ProgramNameToHost(d.Name);
                e.Name = std::move(d.Name);
                e.IsDirectory = true;
                entries.push_back(std::move(e));
            }
        } else {
            if (aborted_) return platform::WalkStep::NotBelow;
            std::erase_if(entries, [&](platform::WalkEntry& e) {
                if (e.IsDirectory) return false;
                if (!platform::LeadsToFolder(folder, e)) return true;
                e.IsDirectory = true;  // a row, never entered
                return false;
            });
        }
        SortSiblings(entries);
        return platform::WalkStep::Below;
    }

    bool Enter(const platform::WalkFolder& parent, const platform::WalkEntry& entry) override {
        if (aborted_ && parent.Depth > 0) return false;
        path_.assign(parent.Path.substr(std::min(parent.Path.size(), top_)));
        if (!path_.empty()) path_.push_back('\\');
        path_.append(entry.Name);
        paths_.Add(path_);
        return !entry.Link && !aborted_;
    }

private:
    WalkEvents events_;
    size_t top_;  // the length of the top's path and its separator
    std::vector<platform::SubdirectoryName> directories_;
    TreePaths& paths_;
    std::string path_;
    bool aborted_ = false;
};

void CollectTreePaths(App& app, const std::string& top, std::vector<platform::SubdirectoryName> directories,
                      TreePaths& paths) {
    const std::string path = top.empty() ? platform::GetCurrentDirectory() : top;
    TreeCollection collect(app, path.ends_with('\\') ? path.size() : path.size() + 1, std::move(directories), paths);
    platform::TreeWalk walk(collect);
    walk.Run({.Path = path, .FoldersOnly = true});
}

}  // namespace

void AddToTreeList(App& app, TreeList& list, TreeItem item) {
    if (item.Size >= 0 && app.Switches.Filter &&
        !app.FileOps->MatchesFilter(item.Path, app.Opt.FilterPattern, 0)) {
        return;
    }
    list.push_back(std::move(item));
}

void CollectDirectoryLevel(App& app, TreeList& list, const std::string& path) {
    app.Main->SetStatusText(app.Language.Text(kTextCountingDirectory) + " : " + path);
    LetEventsRun(app);
    if (IsSet(app.UserAbort)) return;
    const std::string dir = path.empty() ? platform::GetCurrentDirectory() : path;
    std::vector<platform::FindData> found;
    platform::FindFiles(dir, "*.*", found, false);
    const bool files = app.Switches.TreeFiles;
    for (platform::FindData& fd : found) {
        const bool isDir = (fd.Attributes & platform::kAttrDirectory) != 0;
        if (!isDir && !files) continue;
        AddToTreeList(app, list, {JoinPath(dir, fd.Name), isDir ? -1.0 : static_cast<double>(fd.Size)});
    }
}

int TreeDepth(std::string_view path) { return 1 + static_cast<int>(std::count(path.begin(), path.end(), '\\')); }

void DrawTreeConnectors(std::vector<DirEntry>& rows, int32_t first, int32_t last) {
    last = std::min<int32_t>(last, static_cast<int32_t>(rows.size()) - 1);
    // open[i]: a node of level i lies below the current row with no shallower row between.
    std::vector<char> open;
    for (int32_t r = last; r >= std::max(first, 0); --r) {
        DirEntry& e = rows[static_cast<size_t>(r)];
        const int depth = TreeDepth(e.Name);
        if (open.size() <= static_cast<size_t>(depth)) open.resize(static_cast<size_t>(depth) + 1, 0);
        if (e.Layout.Form == LineForm::Tree) {
            uint64_t marks = 0;
            for (int level = 1; level < depth && level <= kTreeMarkLevels; ++level) {
                if (open[static_cast<size_t>(level)] != 0) marks |= uint64_t{1} << (level - 1);
            }
            e.SetTreeMarks(marks);
        } else {
            for (int level = 1; level < depth; ++level) {
                const size_t column = static_cast<size_t>(2 * level);  // the level's "+", counted from 0
                if (column < e.Line()->size()) e.Line().Edit()[column] = open[static_cast<size_t>(level)] ? '|' : ' ';
            }
        }
        open[static_cast<size_t>(depth)] = 1;
        std::fill(open.begin() + depth + 1, open.end(), 0);
    }
}

bool TreeOrderLess(const DirEntry& a, const DirEntry& b, int16_t placement) {
    Components ca(a.Name), cb(b.Name);
    while (!ca.AtEnd() && !cb.AtEnd()) {
        bool lastA = false, lastB = false;
        const std::string_view nameA = ca.Next(lastA), nameB = cb.Next(lastB);
        if (nameA == nameB) continue;
        if (placement == kDirsFirst || placement == kFilesFirst) {
            // A component with more after it is a directory.
            const bool dirA = !lastA || a.IsDir != 0;
            const bool dirB = !lastB || b.IsDir != 0;
            if (dirA != dirB) return dirA == (placement == kDirsFirst);
        }
        if (const int order = CompareUpperCase(nameA, nameB); order != 0) return order < 0;
        return nameA < nameB;
    }
    // One path holds the other: the node comes before its descendants.
    return ca.AtEnd() && !cb.AtEnd();
}

void SortTreeRows(std::span<DirEntry> rows, int32_t from, int32_t to, int16_t placement) {
    to = std::min<int32_t>(to, static_cast<int32_t>(rows.size()) - 1);
    if (from < 0 || to - from < 1) return;
    const size_t n = static_cast<size_t>(to - from + 1);
    const DirEntry* first = &rows[static_cast<size_t>(from)];
    // The tree list is collected in this order already: a look at each pair costs less than
    // a sort and the records it moves.
    const auto less = [&](const DirEntry& a, const DirEntry& b) { return TreeOrderLess(a, b, placement); };
    if (std::is_sorted(first, first + n, less)) return;
    // Sorting positions and moving each record once is cheaper than swapping the records.
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return less(first[x], first[y]); });
    std::vector<DirEntry> sorted;
    sorted.reserve(n);
    for (uint32_t i : order) sorted.push_back(std::move(rows[static_cast<size_t>(from) + i]));
    std::move(sorted.begin(), sorted.end(), rows.begin() + from);
}

void ShowTree(App& app) {
    SideState& side = app.Sides[app.ActiveSide];
    SetBusyPointer(app, true);
    std::vector<platform::SubdirectoryName> directories;
    for (int32_t i = 0; !IsSet(side.SideEmpty) && i <= side.LastEntry; ++i) {
        const DirEntry& e = side.DirEntries[static_cast<size_t>(i)];
        // Whether it is a link, the walk finds out: it never opens one.
        if (e.IsDir != 0) directories.push_back({e.Name, false});
    }
    TreePaths paths;
    CollectTreePaths(app, side.CurrentPath, std::move(directories), paths);

    const int32_t count = static_cast<int32_t>(paths.Count()) + 1;
    StartReadBuffer(app, count);
    EnsureReadBufferIndex(app, count);
    FillTreeTop(app, app.ReadBuffer[1], side.CurrentPath, -1, "", false);
    for (int32_t i = 1; i < count; ++i) {
        // Each row's short name waits for a request: a second copy of every path would be
        // the most memory a large tree's rows take.
        FillBranchRow(app, app.ReadBuffer[static_cast<size_t>(i) + 1], {}, -1,
                      std::string(paths[static_cast<size_t>(i) - 1]), false);
    }
    paths = TreePaths{};
    ShowTreeRows(app, kDirTypeTreeList, count, -1, -1);
    DrawTreeConnectors(side.DirEntries, 1, side.LastEntry);
    AnnounceChange(app, app.ActiveSide, ListingChange::Rows, 0);
    SetBusyPointer(app, false);
}

void ToggleExplorerTreeNode(App& app, const std::string& path) {
    const int s = app.ActiveSide;
    SideState& side = app.Sides[s];
    int32_t top = side.TopLine;
    SetCurrentPath(app, s, path);
    const std::string head = JoinPath(path, "");

    if (side.DirType == kDirTypeExplorerTree && side.LastEntry > 0 && !IsSet(side.SideEmpty)) {
        int32_t node = 0;
        int32_t firstChild = -1;
        int32_t end = -1;
        // The rows hold the host's names: a path in another case finds its row, but where the
        // host holds two folders whose names differ only in case, the exact one is the node.
        bool exact = false;
        for (int32_t r = 1; r <= side.LastEntry && !exact; ++r)
            exact = side.DirEntries[static_cast<size_t>(r)].Name == path;
        for (int32_t r = 1; r <= side.LastEntry; ++r) {
            const std::string& name = side.DirEntries[static_cast<size_t>(r)].Name;
            if (exact ? name == path : EqualsNoCase(name, path)) node = r;
            const bool below = exact ? name.starts_with(head) : StartsWithNoCase(name, head);
            if (firstChild < 0 && below) {
                firstChild = r;
            } else if (firstChild >= 0 && end < 0 && !below) {
                end = r;
            }
        }
        std::vector<DirEntry>& rows = side.DirEntries;
        const int32_t last = side.LastEntry;
        if (firstChild >= 0) {
            // Collapse: the node's descendants go, everything else keeps its order.
            const int32_t count = firstChild + (end < 0 ? 0 : last - end + 1);
            StartReadBuffer(app, count);
            EnsureReadBufferIndex(app, count);
            int32_t to = 1;
            MoveRowsToReadBuffer(app, rows, 0, firstChild - 1, to);
            if (end >= 0) MoveRowsToReadBuffer(app, rows, end, last, to);
            ShowTreeRows(app, kDirTypeExplorerTree, count, -1, -1);
        } else {
            DirEntry& nodeRow = rows[static_cast<size_t>(node)];
            // An empty node may have gained entries since: its mark goes first.
            MarkNodeEmpty(nodeRow, false);
            SetBusyPointer(app, true);
            TreeList list;
            list.reserve(100);
            CollectDirectoryLevel(app, list, path);
            if (list.empty()) {
                MarkNodeEmpty(nodeRow, true);
                ShowPath(app, s);
                AnnounceChange(app, s, ListingChange::Rows);
            } else {
                const int32_t added = static_cast<int32_t>(list.size());
                const int32_t count = last + 1 + added;
                StartReadBuffer(app, count);
                EnsureReadBufferIndex(app, count);
                int32_t to = 1;
                MoveRowsToReadBuffer(app, rows, 0, node, to);
                for (const TreeItem& item : list)
                    FillBranchRow(app, app.ReadBuffer[static_cast<size_t>(to++)], item.Path, item.Size, item.Path, true);
                MoveRowsToReadBuffer(app, rows, node + 1, last, to);
                ShowTreeRows(app, kDirTypeExplorerTree, count, node + 2, node + 1 + added);
                DrawTreeConnectors(side.DirEntries, node + 1, side.LastEntry);
                AnnounceChange(app, s, ListingChange::Rows);
            }
        }
    } else {
        SetBusyPointer(app, true);
        TreeList list;
        list.reserve(100);
        list.push_back({path, -1});
        CollectDirectoryLevel(app, list, path);
        const int32_t count = static_cast<int32_t>(list.size());
        StartReadBuffer(app, count);
        EnsureReadBufferIndex(app, count);
        for (int32_t i = 0; i < count; ++i) {
            const TreeItem& item = list[static_cast<size_t>(i)];
            DirEntry& row = app.ReadBuffer[static_cast<size_t>(i) + 1];
            if (i == 0) {
                FillTreeTop(app, row, item.Path, item.Size, item.Path, true);
            } else {
                FillBranchRow(app, row, item.Path, item.Size, item.Path, true);
            }
        }
        ShowTreeRows(app, kDirTypeExplorerTree, count, -1, -1);
        DrawTreeConnectors(side.DirEntries, 1, side.LastEntry);
        AnnounceChange(app, s, ListingChange::Rows);
    }
    Flag force = kTrue;
    KeepTopLine(app, top, force);
    SetBusyPointer(app, false);
}

void TreesProvider::ShowTree() { zarvik::ShowTree(app_); }

void TreesProvider::ToggleExplorerTreeNode(const std::string& path) { zarvik::ToggleExplorerTreeNode(app_, path); }

namespace {

void TreeRow(App& app, int16_t /*index*/) { ShowTree(app); }
void ExplorerTreeRow(App& app, int16_t /*index*/) {
    const std::string path = app.Sides[app.ActiveSide].CurrentPath;
    ToggleExplorerTreeNode(app, path);
}

constexpr std::array kTreeCommands = {
    CommandRow{.Code = 74, .Name = "*!Tree", .Guard = CommandGuard::PlainDirectory, .Provider = CommandProvider::Trees,
               .Handler = TreeRow},
    CommandRow{.Code = 97, .Name = "*!ExplorerLikeTree", .Guard = CommandGuard::PlainDirectory,
               .Provider = CommandProvider::Trees, .Handler = ExplorerTreeRow},
};

}  // namespace

bool RegisterTreeCommands(CommandRegistry& rows) { return rows.Register(kTreeCommands); }

}  // namespace zarvik
