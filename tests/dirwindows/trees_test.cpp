// Tree lists and explorer trees read from real directories on drive T:.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands/dispatcher.h"
#include "dirwindows/display_line.h"
#include "dirwindows/dir_sizes.h"
#include "dirwindows/navigation_fixture.h"
#include "dirwindows/trees.h"
#include "shared/strings.h"
#include "shared/wildcard.h"
#include "support/mount_namespace.h"

namespace zarvik {
namespace {

class Trees : public test::NavigationTest {
protected:
    Trees() { platform::SetDriveMap("C=/;T=" + tree.str()); }
    ~Trees() override { platform::SetDriveMap(""); }

    // Makes the directories (relative to T:\t, "/" between components) and shows T:\t.
    void Make(const std::vector<std::string>& dirs) {
        std::filesystem::remove_all(tree.path() / "t");
        std::filesystem::create_directories(tree.path() / "t");
        for (const std::string& d : dirs) std::filesystem::create_directories(tree.path() / "t" / d);
        ReadDirectory(app, "T:\\t");
    }
    // Every row's line without its trailing blanks.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        const SideState& s = Side();
        for (int32_t i = 0; !IsSet(s.SideEmpty) && i <= s.LastEntry; ++i) {
            std::string line = EntryLine(s.DirEntries[static_cast<size_t>(i)]);
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
        }
        return lines;
    }
    void Toggle(const std::string& path) { ToggleExplorerTreeNode(app, path); }
};

struct TreeCase {
    const char* what;
    std::vector<std::string> dirs;
    std::vector<std::pair<std::string, std::string>> links;  // link, target (relative to T:\t)
    int16_t sortKey;
    std::vector<std::string> lines;  // below the path row
};

TEST_F(Trees, TreeListRowsAndConnectors) {
    const TreeCase cases[] = {
        {"two branches", {"A/A1", "A/A2", "B/B1"}, {}, kSortByName,
         {"  +-A", "  | +-A1", "  | +-A2", "  +-B", "    +-B1"}},
        {"the size key keeps the tree", {"A/A1", "A/A2", "B/B1"}, {}, kSortBySize,
         {"  +-A", "  | +-A1", "  | +-A2", "  +-B", "    +-B1"}},
        {"no sort key keeps the tree", {"B/B1/deep", "A/A1"}, {}, kSortNone,
         {"  +-A", "  | +-A1", "  +-B", "    +-B1", "      +-deep"}},
        {"names that sort before the separator", {"A/x", "A b/y", "A-c", "A.d", "A!e"}, {}, kSortByName,
         {"  +-A", "  | +-x", "  +-A b", "  | +-y", "  +-A!e", "  +-A-c", "  +-A.d"}},
        {"names holding + stay as they are", {"+ p/+ q/r", "z"}, {}, kSortByName,
         {"  +-+ p", "  | +-+ q", "  |   +-r", "  +-z"}},
        {"names that differ in case only", {"b", "B/x", "a/z", "A"}, {}, kSortByName,
         {"  +-A", "  +-a", "  | +-z", "  +-B", "  | +-x", "  +-b"}},
        {"letters beyond ASCII by their capitals", {"\xc3\xa9t\xc3\xa9/y", "\xc3\x89T\xc3\x89", "Z"}, {}, kSortByName,
         {"  +-Z", "  +-\xc3\x89T\xc3\x89", "  +-\xc3\xa9t\xc3\xa9", "    +-y"}},
        {"a link to a directory is a row and is not walked", {"A/A1"}, {{"A/loop", ".."}, {"L", "A"}}, kSortByName,
         {"  +-A", "  | +-A1", "  | +-loop", "  +-L"}},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.dirs);
        for (const auto& [link, target] : c.links)
            std::filesystem::create_directory_symlink(target, tree.path() / "t" / link);
        ReadDirectory(app, "T:\\t");
        Side().SortKey = c.sortKey;
        ShowTree(app);
        EXPECT_EQ(Side().DirType, kDirTypeTreeList);
        std::vector<std::string> want = {"T:\\t"};
        want.insert(want.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(Lines(), want);
        EXPECT_EQ(Side().DirEntries[0].Name, "");
    }
    // A row's name is its path below the window's directory, which entering it reads; its
    // short form is the whole path's, worked out when asked for, so that the rows hold no
    // second copy of every path.
    EXPECT_EQ(Side().DirEntries[2].Name, "A\\A1");
    EXPECT_EQ(Side().CurrentPath, "T:\\t");
    EXPECT_TRUE(Side().DirEntries[2].ShortName().empty());
    app.Opt.UseDOS83Names = 1;
    EXPECT_EQ(EntryName(app, 0), "T:\\t");
    EXPECT_EQ(EntryName(app, 2), "T:\\t\\A\\A1");
    EXPECT_EQ(EntryName(app, 4), "T:\\t\\L");
    // A stored tree brought back works its short names out from its own directory.
    StoreDirBuffer(app);
    ReadDirectory(app, "T:\\t\\A");
    ShowTree(app);
    RestoreDirBuffer(app, 0);
    EXPECT_EQ(Side().CurrentPath, "T:\\t");
    EXPECT_EQ(EntryName(app, 3), "T:\\t\\A\\loop");
}

// A walk over a deep tree gives back every directory it opened, and the rows deeper than
// their records' marks reach show their connectors as the others do.
TEST_F(Trees, ADeepTreeLeavesNoDirectoryOpenAndShowsEveryLevel) {
    constexpr int kLevels = 70;
    std::string deep = "d";
    std::vector<std::string> dirs;
    for (int level = 1; level < kLevels; ++level) {
        dirs.push_back(deep + "/sibling");
        deep += "/d";
    }
    dirs.push_back(deep);
    Make(dirs);
    auto open = [] {
        using Entries = std::filesystem::directory_iterator;
        return std::distance(Entries("/proc/self/fd"), Entries{});
    };
    const auto before = open();
    ShowTree(app);
    EXPECT_EQ(open(), before);
    ASSERT_EQ(Side().LastEntry, 2 * kLevels - 1);
    // The chain of "d" first, each level's "sibling" after what lies below its "d": every
    // level but the first has a sibling still to come.
    const std::vector<std::string> lines = Lines();
    auto branch = [](int depth, std::string_view name) {
        std::string line = "  ";
        for (int level = 1; level < depth; ++level) line += level == 1 ? "  " : "| ";
        return line + "+-" + std::string(name);
    };
    for (int depth = 1; depth <= kLevels; ++depth) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(lines[static_cast<size_t>(depth)], branch(depth, "d"));
        EXPECT_EQ(Side().DirEntries[static_cast<size_t>(depth)].Name.size(), static_cast<size_t>(2 * depth - 1));
    }
    for (int depth = kLevels; depth >= 2; --depth) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(lines[static_cast<size_t>(2 * kLevels + 1 - depth)], branch(depth, "sibling"));
    }
}

// A bind mount that shows the window's directory again below itself is a row, not walked into
// again: the tree ends. The mount is made by a child in a mount namespace of its own.
TEST_F(Trees, ABindMountLeadingBackUpIsARowNotWalkedAgain) {
    Make({"A/loop", "B"});
    const auto status = test::InOwnMountNamespace([&] {
        const std::filesystem::path t = tree.path() / "t";
        ASSERT_EQ(::mount(t.c_str(), (t / "A/loop").c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        ReadDirectory(app, "T:\\t");
        ShowTree(app);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "  +-A", "  | +-loop", "  +-B"}));
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(*status, 0);
}

// A size written into a tree row keeps the row's branch beside it.
TEST_F(Trees, ASizeWrittenIntoATreeRowKeepsItsBranch) {
    Make({"A/A1", "B"});
    ShowTree(app);
    ShowDirectorySize(app, 2, 1234);
    const std::string line = Lines()[2];
    EXPECT_TRUE(line.starts_with("  | +-A1  ")) << line;
    EXPECT_TRUE(line.ends_with(" 1234")) << line;
    EXPECT_EQ(Lines()[3], "  +-B");
}

// Stopping the walk keeps what it found: the window's own directories are rows still.
TEST_F(Trees, AStoppedWalkShowsTheTopDirectories) {
    Make({"A/A1/deep", "B/B1"});
    ws.OnDoEvents([this] { app.UserAbort = kTrue; });
    ShowTree(app);
    ws.OnDoEvents(nullptr);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "  +-A", "  +-B"}));
}

// Both commands act only on a plain directory listing.
TEST_F(Trees, TheTreeCommandsRunOnPlainListingsOnly) {
    Make({"A"});
    ExecuteCommand(app, 74, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "  +-A"}));
    ExecuteCommand(app, 97, 0);
    EXPECT_EQ(Side().DirType, kDirTypeTreeList);
    ReadDirectory(app, "T:\\t");
    ExecuteCommand(app, 97, 0);
    EXPECT_EQ(Side().DirType, kDirTypeExplorerTree);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "      +-A"}));
}

TEST_F(Trees, ExplorerTreeOpensAndClosesNodes) {
    Make({"A/A1/deep", "A/A2", "B/B1"});
    Toggle("T:\\t");
    EXPECT_EQ(Side().DirType, kDirTypeExplorerTree);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "      +-A", "      +-B"}));

    Toggle("T:\\t\\A");
    const std::vector<std::string> open = {"T:\\t", "      +-A", "      | +-A1", "      | +-A2", "      +-B"};
    EXPECT_EQ(Lines(), open);
    Toggle("T:\\t\\A\\A1");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "      +-A", "      | +-A1", "      | | +-deep",
                                                 "      | +-A2", "      +-B"}));
    Toggle("T:\\t\\B");
    // Closing A removes exactly its descendants, the deeper ones included; B and its child stay.
    Toggle("T:\\t\\A");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "      +-A", "      +-B", "        +-B1"}));
    EXPECT_EQ(Side().DirEntries[3].Name, "T:\\t\\B\\B1");

    // B1 holds nothing: its mark becomes "\" until a subdirectory appears; the side names it
    // as its place.
    changes.Clear();
    Toggle("T:\\t\\B\\B1");
    EXPECT_EQ(Lines().back(), "        \\-B1");
    EXPECT_EQ(Side().CurrentPath, "T:\\t\\B\\B1");
    EXPECT_TRUE(changes.Has("Path 0"));
    EXPECT_TRUE(changes.Has("Rows 0"));
    std::filesystem::create_directory(tree.path() / "t/B/B1/new");
    Toggle("T:\\t\\B\\B1");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "      +-A", "      +-B", "        +-B1", "          +-new"}));

    // Closing the root leaves its row alone; opening it again builds the first level anew.
    Toggle("T:\\t");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t"}));
    Toggle("T:\\t");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "      +-A", "      +-B"}));
}

TEST_F(Trees, ExplorerTreeTellsApartFoldersWhoseNamesDifferOnlyInCase) {
    Make({"X/upper", "x/lower"});
    Toggle("T:\\t");
    Toggle("T:\\t\\X");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "      +-X", "      | +-upper", "      +-x"}));
    Toggle("T:\\t\\x");
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"T:\\t", "      +-X", "      | +-upper", "      +-x", "        +-lower"}));
    Toggle("T:\\t\\X");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"T:\\t", "      +-X", "      +-x", "        +-lower"}));
}

TEST_F(Trees, ExplorerTreeFilesFollowTheBoxesAndTheFilter) {
    Make({"d"});
    tree.write("t/a.txt", "123");
    tree.write("t/b.log", "1");
    auto& filter = test::Install<test::FakeFileOperations>(app, app.FileOps);
    filter.Filter = [](std::string_view path, std::string_view pattern) {
        return MatchesWildcard(FileNamePart(path), pattern);
    };
    app.Opt.FilterPattern = "*.txt";
    struct Case {
        bool files, filtered;
        std::vector<std::string> lines;
    } cases[] = {
        {false, false, {"T:\\t", "      +-d"}},
        {true, false, {"T:\\t", "      +-d", "      +-a.txt", "      +-b.log"}},
        {true, true, {"T:\\t", "      +-d", "      +-a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << c.filtered);
        app.Switches.TreeFiles = c.files;
        filterTicked = c.filtered;
        ReadDirectory(app, "T:\\t");
        Toggle("T:\\t");
        EXPECT_EQ(Lines(), c.lines);
    }
    const DirEntry& file = Side().DirEntries[2];
    EXPECT_EQ(file.IsDir, 0);
    EXPECT_EQ(file.Size, 3);
    EXPECT_EQ(*file.SizeText(), " 3");
    EXPECT_EQ(file.Name, "T:\\t\\a.txt");
}

// Placement among siblings: directories or files first, never a node away from its parent.
TEST_F(Trees, TreeOrderKeepsNodesBeforeTheirDescendants) {
    auto row = [](std::string name, bool dir) {
        DirEntry e;
        e.Name = std::move(name);
        e.IsDir = dir ? -1 : 0;
        return e;
    };
    std::vector<DirEntry> rows = {row("", false),         row("T:\\r\\z.txt", false), row("T:\\r\\b", true),
                                  row("T:\\r\\a.txt", false), row("T:\\r", true),     row("T:\\r\\b\\c", true)};
    struct Case {
        int16_t placement;
        std::vector<std::string> names;
    } cases[] = {
        {kDirsFirst, {"T:\\r", "T:\\r\\b", "T:\\r\\b\\c", "T:\\r\\a.txt", "T:\\r\\z.txt"}},
        {kFilesFirst, {"T:\\r", "T:\\r\\a.txt", "T:\\r\\z.txt", "T:\\r\\b", "T:\\r\\b\\c"}},
        {kDirsMixed, {"T:\\r", "T:\\r\\a.txt", "T:\\r\\b", "T:\\r\\b\\c", "T:\\r\\z.txt"}},
    };
    for (const Case& c : cases) {
        SortTreeRows(rows, 1, 5, c.placement);
        std::vector<std::string> names;
        for (size_t i = 1; i < rows.size(); ++i) names.push_back(rows[i].Name);
        EXPECT_EQ(names, c.names) << c.placement;
    }
}

}  // namespace
}  // namespace zarvik
