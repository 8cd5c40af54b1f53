#pragma once
// Tree views of a directory window: the tree list of every subdirectory below the window's
// directory ("*!Tree", window mode 2) and the explorer tree whose directory rows open and
// close one level at a time ("*!ExplorerLikeTree", window mode 4). Both collect paths into a
// list of their own, turn them into rows with branch texts in the read buffer and show them
// through the listing code like any other listing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dirwindows/dirwindows_state.h"
#include "shared/command_row.h"
#include "shared/ports/trees.h"

namespace zarvik {

struct App;

// One collected path: a directory (size -1) or a file with its size.
struct TreeItem {
    std::string Path;
    double Size = -1;
};
using TreeList = std::vector<TreeItem>;

// Appends the path when it counts: a directory always, a file only when the filter box is
// unchecked or the file passes the file filter.
void AddToTreeList(App& app, TreeList& list, TreeItem item);

// Appends the direct subdirectories of the path, and its files when the tree-files box is
// ticked.
void CollectDirectoryLevel(App& app, TreeList& list, const std::string& path);

// Depth of a row: one more than the backslashes in the path its branch text is made from.
int TreeDepth(std::string_view path);

// Shows every ancestor level of rows first..last as "|" where another node of that level
// follows below before a shallower row, else as a blank: in the row's marks, or in the line
// a row keeps. The depth of a row comes from its `Name`, never from its characters, so a
// name holding "+" stays as it is.
void DrawTreeConnectors(std::vector<DirEntry>& rows, int32_t first, int32_t last);

// The order of tree rows (read-buffer entries from..to): every node directly before its
// descendants, siblings by name in any case, directories or files first as the placement
// says. Names are compared component by component, so the separator sorts below every
// character of a name.
bool TreeOrderLess(const DirEntry& a, const DirEntry& b, int16_t placement);
void SortTreeRows(std::span<DirEntry> rows, int32_t from, int32_t to, int16_t placement);

// True for the window modes whose rows are a tree.
inline bool IsTreeMode(int16_t dirType) {
    return dirType == kDirTypeTreeList || dirType == kDirTypeExplorerTree;
}

// "*!Tree" on the active side.
void ShowTree(App& app);
// Activating a directory row of an explorer tree, "*!ExplorerLikeTree" on the window's
// directory, and the re-read of an explorer tree.
void ToggleExplorerTreeNode(App& app, const std::string& path);

class TreesProvider final : public TreesPort {
public:
    explicit TreesProvider(App& app) : TreesPort(app) {}
    void ShowTree() override;
    void ToggleExplorerTreeNode(const std::string& path) override;
};

// "*!Tree" and "*!ExplorerLikeTree". False when one of the codes already had a row.
bool RegisterTreeCommands(CommandRegistry& rows);

}  // namespace zarvik
