#include "dirwindows/trees.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_set>
#include <utility>

#include "app/app.h"
#include "dirwindows/display_line.h"
#include "dirwindows/read_directory.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int kTextCountingDirectory = 62;  // "Counting Directorylength"
constexpr int kSpareColumns = 34;

void LetEventsRun(App& app) {
    if (app.Windows != nullptr) app.Windows->DoEvents();
}

std::string WithoutTrailingBackslash(std::string_view path) {
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return std::string(path);
}

// Blanks as wide as the widest row of either side, plus room, with the text from column 1;
// a longer text is kept whole rather than cut.
std::string TreeLine(const App& app, std::string text) {
    const SideState& side = app.Sides[app.ActiveSide];
    const SideState& other = app.Sides[1 - app.ActiveSide];
    const int32_t width =
        std::max<int32_t>({other.CharsPerRow, side.DisplayWidth, side.CharsPerRow}) + kSpareColumns;
    const int32_t chars = CharCount(text);
    if (chars < width) text.append(static_cast<size_t>(width - chars), ' ');
    return text;
}

// A row of either tree: `name` is what the row's branch text is made from. The explorer
// tree's rows carry their sizes too.
void FillTreeRow(App& app, DirEntry& e, const TreeItem& item, std::string name, std::string line, bool sized) {
    e = DirEntry{};
    e.ShortName = app.ExternalCommands->ShortPath(item.Path);
    e.IsDir = item.Size < 0 ? -1 : 0;
    if (sized) {
        e.Size = e.IsDir != 0 ? 0 : item.Size;
        e.SizeText = e.IsDir != 0 ? "<DIR>" : NumberText(item.Size);
    }
    e.Line = TreeLine(app, std::move(line));
    e.UpperName = UpperCase(name);
    e.NameLength = CharCount(name);
    e.Name = std::move(name);
}

std::string BranchText(std::string_view path) {
    int16_t depth = 1;
    return "  +" + TreeBranchPrefix(path, depth);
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

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

}  // namespace

void AddToTreeList(App& app, TreeList& list, TreeItem item) {
    if (item.Size >= 0 && app.Main->FilterChecked() &&
        !app.FileOps->MatchesFilter(item.Path, app.Opt.FilterPattern, 0)) {
        return;
    }
    list.push_back(std::move(item));
}

void CollectDirectoryTree(App& app, TreeList& list, const std::string& path) {
    // Directories still to walk, deepest last; a stack of our own instead of recursion, so
    // that a deep tree cannot exhaust the call stack.
    std::vector<std::string> pending{path.empty() ? platform::GetCurrentDirectory() : path};
    std::vector<platform::SubdirectoryName> found;
    while (!pending.empty()) {
        const std::string dir = std::move(pending.back());
        pending.pop_back();
        LetEventsRun(app);
        if (IsSet(app.UserAbort)) return;
        if (!platform::FindSubdirectories(dir, found)) continue;
        const size_t firstNew = pending.size();
        for (platform::SubdirectoryName& sub : found) {
            std::string full = JoinPath(dir, sub.Name);
            if (!sub.Link) pending.push_back(full);
            AddToTreeList(app, list, {std::move(full), -1, sub.Link});
        }
        // The first subdirectory is walked first.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstNew), pending.end());
    }
}

void CollectDirectoryLevel(App& app, TreeList& list, const std::string& path) {
    app.Main->SetStatusText(app.Language.Text(kTextCountingDirectory) + " : " + path);
    LetEventsRun(app);
    if (IsSet(app.UserAbort)) return;
    const std::string dir = path.empty() ? platform::GetCurrentDirectory() : path;
    std::vector<platform::FindData> found;
    platform::FindFiles(dir, "*.*", found, false);
    const bool files = app.Main->TreeFilesChecked();
    for (platform::FindData& fd : found) {
        const bool isDir = (fd.Attributes & platform::kAttrDirectory) != 0;
        if (!isDir && !files) continue;
        AddToTreeList(app, list, {JoinPath(dir, fd.Name), isDir ? -1.0 : static_cast<double>(fd.Size)});
    }
}

std::string TreeBranchPrefix(std::string_view path, int16_t& depth) {
    std::string text;
    size_t slash;
    while ((slash = path.find('\\')) != std::string_view::npos) {
        text += " +";
        ++depth;
        path.remove_prefix(slash + 1);
    }
    text += '-';
    text += path;
    return text;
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
        for (int level = 1; level < depth; ++level) {
            const size_t column = static_cast<size_t>(2 * level);  // the level's "+", counted from 0
            if (column < e.Line->size()) e.Line.Edit()[column] = open[static_cast<size_t>(level)] ? '|' : ' ';
        }
        open[static_cast<size_t>(depth)] = 1;
        std::fill(open.begin() + depth + 1, open.end(), 0);
    }
}

bool TreeOrderLess(const DirEntry& a, const DirEntry& b, int16_t placement) {
    Components ua(a.UpperName), ub(b.UpperName), na(a.Name), nb(b.Name);
    while (!ua.AtEnd() && !ub.AtEnd()) {
        bool lastA = false, lastB = false, ignored = false;
        const std::string_view upperA = ua.Next(lastA), upperB = ub.Next(lastB);
        const std::string_view nameA = na.Next(ignored), nameB = nb.Next(ignored);
        if (upperA == upperB && nameA == nameB) continue;
        if (placement == kDirsFirst || placement == kFilesFirst) {
            // A component with more after it is a directory.
            const bool dirA = !lastA || a.IsDir != 0;
            const bool dirB = !lastB || b.IsDir != 0;
            if (dirA != dirB) return dirA == (placement == kDirsFirst);
        }
        if (upperA != upperB) return upperA < upperB;
        return nameA < nameB;
    }
    // One path holds the other: the node comes before its descendants.
    return ua.AtEnd() && !ub.AtEnd();
}

void SortTreeRows(std::span<DirEntry> rows, int32_t from, int32_t to, int16_t placement) {
    to = std::min<int32_t>(to, static_cast<int32_t>(rows.size()) - 1);
    if (from < 0 || to - from < 1) return;
    const size_t n = static_cast<size_t>(to - from + 1);
    // Sorting positions and moving each record once is cheaper than swapping the records.
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    const DirEntry* base = &rows[static_cast<size_t>(from)];
    std::sort(order.begin(), order.end(),
              [&](uint32_t x, uint32_t y) { return TreeOrderLess(base[x], base[y], placement); });
    std::vector<DirEntry> sorted;
    sorted.reserve(n);
    for (uint32_t i : order) sorted.push_back(std::move(rows[static_cast<size_t>(from) + i]));
    std::move(sorted.begin(), sorted.end(), rows.begin() + from);
}

void ShowTree(App& app) {
    SideState& side = app.Sides[app.ActiveSide];
    SetBusyPointer(app, true);
    TreeList list;
    list.reserve(100);
    list.push_back({side.CurrentPath, -1});
    // The listing does not say which of its directories are links; the directory does.
    std::unordered_set<std::string> links;
    std::vector<platform::SubdirectoryName> subs;
    platform::FindSubdirectories(side.CurrentPath, subs);
    for (const platform::SubdirectoryName& sub : subs)
        if (sub.Link) links.insert(sub.Name);
    std::vector<std::string> directories;
    for (int32_t i = 0; !IsSet(side.SideEmpty) && i <= side.LastEntry; ++i) {
        const DirEntry& e = side.DirEntries[static_cast<size_t>(i)];
        if (e.IsDir != 0) directories.push_back(e.Name);
    }
    for (const std::string& name : directories) {
        std::string full = JoinPath(side.CurrentPath, name);
        const bool link = links.count(name) != 0;
        AddToTreeList(app, list, {full, -1, link});
        if (!link) CollectDirectoryTree(app, list, full);
    }

    const std::string base = WithoutTrailingBackslash(side.CurrentPath) + "\\";
    const int32_t count = static_cast<int32_t>(list.size());
    StartReadBuffer(app, count);
    EnsureReadBufferIndex(app, count);
    for (int32_t i = 0; i < count; ++i) {
        const TreeItem& item = list[static_cast<size_t>(i)];
        DirEntry& e = app.ReadBuffer[static_cast<size_t>(i) + 1];
        if (i == 0) {
            FillTreeRow(app, e, item, "", side.CurrentPath, false);
            continue;
        }
        std::string name = StartsWith(item.Path, base) ? item.Path.substr(base.size()) : item.Path;
        std::string line = BranchText(name);
        FillTreeRow(app, e, item, std::move(name), std::move(line), false);
    }
    TreeList().swap(list);
    ShowTreeRows(app, kDirTypeTreeList, count, -1, -1);
    DrawTreeConnectors(side.DirEntries, 1, side.LastEntry);
    app.Main->RedrawSide(0);
    SetBusyPointer(app, false);
}

void ToggleExplorerTreeNode(App& app, const std::string& path) {
    const int s = app.ActiveSide;
    SideState& side = app.Sides[s];
    int32_t top = side.TopLine;
    side.CurrentPath = path;
    const std::string upper = UpperCase(path);
    const std::string head = UpperCase(JoinPath(path, ""));

    if (side.DirType == kDirTypeExplorerTree && side.LastEntry > 0 && !IsSet(side.SideEmpty)) {
        int32_t node = 0;
        int32_t firstChild = -1;
        int32_t end = -1;
        for (int32_t r = 1; r <= side.LastEntry; ++r) {
            const std::string& name = side.DirEntries[static_cast<size_t>(r)].UpperName;
            if (name == upper) node = r;
            const bool below = StartsWith(name, head);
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
            if (const size_t mark = nodeRow.Line->find('\\'); mark != std::string::npos) nodeRow.Line.Edit()[mark] = '+';
            SetBusyPointer(app, true);
            TreeList list;
            list.reserve(100);
            CollectDirectoryLevel(app, list, path);
            if (list.empty()) {
                if (const size_t plus = nodeRow.Line->find('+'); plus != std::string::npos) nodeRow.Line.Edit()[plus] = '\\';
                app.Main->SetPathBoxText(s, path);
            } else {
                const int32_t added = static_cast<int32_t>(list.size());
                const int32_t count = last + 1 + added;
                StartReadBuffer(app, count);
                EnsureReadBufferIndex(app, count);
                int32_t to = 1;
                MoveRowsToReadBuffer(app, rows, 0, node, to);
                for (const TreeItem& item : list)
                    FillTreeRow(app, app.ReadBuffer[static_cast<size_t>(to++)], item, item.Path, BranchText(item.Path), true);
                MoveRowsToReadBuffer(app, rows, node + 1, last, to);
                ShowTreeRows(app, kDirTypeExplorerTree, count, node + 2, node + 1 + added);
                DrawTreeConnectors(side.DirEntries, node + 1, side.LastEntry);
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
            FillTreeRow(app, app.ReadBuffer[static_cast<size_t>(i) + 1], item, item.Path,
                        i == 0 ? item.Path : BranchText(item.Path), true);
        }
        ShowTreeRows(app, kDirTypeExplorerTree, count, -1, -1);
        DrawTreeConnectors(side.DirEntries, 1, side.LastEntry);
    }
    Flag force = kTrue;
    app.Main->SetTopLine(top, force);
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

constexpr std::array kRows = {
    CommandRow{.Code = 74, .Name = "*!Tree", .Guard = CommandGuard::PlainDirectory, .Provider = CommandProvider::Trees,
               .Handler = TreeRow},
    CommandRow{.Code = 97, .Name = "*!ExplorerLikeTree", .Guard = CommandGuard::PlainDirectory,
               .Provider = CommandProvider::Trees, .Handler = ExplorerTreeRow},
};

}  // namespace

bool RegisterTreeCommands(CommandRegistry& rows) { return rows.Register(kRows); }

}  // namespace zarvik
