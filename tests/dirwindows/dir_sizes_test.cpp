// Directory sizes written into their rows, and the room a work list needs on the
// destination drive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "dirwindows/dir_sizes.h"
#include "dirwindows/display_line.h"
#include "dirwindows/drive_info.h"
#include "platform/filesystem.h"
#include "selection_fixture.h"

namespace zarvik::test {
namespace {

// These tests check that counting a selected directory replaces its "<DIR>" mark with a byte size,
// that the totals follow, and how the space a work list needs is weighed against the free space of
// the destination. The constructor reads the small tree into the rows, so a test that needs new
// rows or another layout reads it again before it selects. Counting lets events run, and some
// tests use that moment to stop the count or to change the tree under it. The expected sizes are
// sums over the tree, such as 1 + 2 + 3 for a\.
class DirSizes : public SelectionTest {
protected:
    DirSizes() {
        // root: a\ (a1.txt 1, a2.txt 2, b\ (b1.txt 3)), c\ (c1.txt 4), x.txt 5
        ReadDirectory(app, root);
    }
    // The row is looked up by name on each call, so the result is right even after ReadDirectory
    // has moved the rows. The name must be in the list, because the index is cast to an unsigned
    // type unchecked.
    DirEntry& Entry(const std::string& name) { return Side().DirEntries[static_cast<size_t>(IndexOf(name))]; }
    // Marks are only set here and never taken away, so a second call adds to the selection.
    void Select(std::initializer_list<const char*> names) {
        for (const char* n : names) Entry(n).Selected = kTrue;
    }
    // The text of the line that ends in the 1-based column.
    static std::string EndingAt(const std::string& line, size_t column, size_t length) {
        // Column 10 and length 3 give substr(7, 3), the columns 8 to 10. The column must not be
        // less than the length, or the unsigned subtraction wraps and substr throws.
        return line.substr(column - length, length);
    }
};

TEST_F(DirSizes, ByteCountWritesTheSizesRightAlignedAndCountsThemInTheTotals) {
    Select({"a", "c"});
    ByteCount(app);
    EXPECT_EQ(Entry("a").Size, 6);
    EXPECT_EQ(Entry("c").Size, 4);
    EXPECT_EQ(EntrySizeText(Entry("a")), "6");
    // Sizes end six columns after NameColumn. Taking three characters up to there checks both the
    // digit and the blanks that pad it on the left.
    const size_t end = static_cast<size_t>(Side().NameColumn) + 6;
    EXPECT_EQ(EndingAt(Entry("a").Line(), end, 3), "  6");
    EXPECT_EQ(EndingAt(Entry("c").Line(), end, 3), "  4");
    EXPECT_EQ(Entry("a").Line()->substr(0, 2), "a ");
    // 6 for a, 4 for c and the 5 bytes of the file x.txt, which is in the total without being
    // selected.
    EXPECT_EQ(Side().TotalBytes, 15);
    // The counted sizes count for the selection at once.
    EXPECT_EQ(Side().SelectedBytes, 10);
    EXPECT_TRUE(changes.Has("Counts 0"));
    EXPECT_EQ(ShownFrom().back(), Side().TopLine);
}

TEST_F(DirSizes, TheColumnFollowsTheWidenedLayoutAndTheDigitGroups) {
    // With the 6 bytes already below a this makes 1234573: seven characters, or nine with
    // separators.
    tree.write("root/a/big.bin", std::string(1234567, 'x'));
    tree.mkdir("root/a directory name longer than the column");
    const struct {
        int16_t widen;
        int16_t groups;
        int32_t extra;  // columns the size column moves right
        std::string text;
    } cases[] = {
        {0, 0, 0, "1234573"},
        {0, 1, 0, "1,234,573"},
        {1, 0, 4, "1234573"},
        {1, 1, 4, "1,234,573"},
    };
    for (const auto& c : cases) {
        // The options are set before the directory is read, so that the rows are built under them,
        // and the selection is made afterwards on the new rows.
        app.Opt.AutoSenseNameLength = c.widen;
        app.Opt.EnableKSeparators = c.groups;
        ReadDirectory(app, root);
        Select({"a"});
        ByteCount(app);
        const size_t end = static_cast<size_t>(Side().NameColumn + 6 + c.extra);
        // One character more than the number is compared, so that the blank before it is checked
        // too: for 1,234,573 the ten columns up to end.
        EXPECT_EQ(EndingAt(Entry("a").Line(), end, c.text.size() + 1), " " + c.text) << c.widen << c.groups;
        // The size text stays plain digits even in the cases where the row shows separators.
        EXPECT_EQ(EntrySizeText(Entry("a")), "1234573");
    }
}

TEST_F(DirSizes, LinksCountAsThemselvesAndALoopEnds) {
    // This link leads from a back to root, which holds a, so a count that followed it would come
    // round to the same files again.
    std::filesystem::create_directory_symlink("..", tree.path() / "root/a/up");
    std::filesystem::create_symlink("a1.txt", tree.path() / "root/a/link");
    Select({"a"});
    ByteCount(app);
    EXPECT_EQ(Entry("a").Size, 6 + 2 + 6);  // the two links hold ".." and "a1.txt"
}

TEST_F(DirSizes, AnUnreadableDirectoryCountsNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    std::filesystem::permissions(tree.path() / "root/a/b", std::filesystem::perms::none);
    Select({"a"});
    ByteCount(app);
    std::filesystem::permissions(tree.path() / "root/a/b", std::filesystem::perms::owner_all);
    // Only a1.txt and a2.txt are left, 1 + 2. The 3 bytes in b are passed over, and the rest of
    // the count still stands.
    EXPECT_EQ(Entry("a").Size, 3);
}

TEST_F(DirSizes, OnlyTheSelectedDirectoryAtTheIndexIsCounted) {
    // c is a directory but not selected, x.txt is selected but a file, so neither index starts a
    // count and the total stays at the 5 bytes of x.txt.
    for (const char* name : {"c", "x.txt"}) {
        Select({"x.txt"});
        CalculateDirSizes(app, IndexOf(name));
        EXPECT_EQ(EntrySizeText(Entry("c")), "<DIR>") << name;
        EXPECT_EQ(Side().TotalBytes, 5) << name;
    }
    Select({"c"});
    changes.Clear();
    CalculateDirSizes(app, IndexOf("c"));
    EXPECT_EQ(Entry("c").Size, 4);
    EXPECT_EQ(ShownFrom().size(), 1u);  // the row scrolled into view; no redraw at the end
}

TEST_F(DirSizes, StoppingDuringTheSecondOfThreeLeavesTheThird) {
    tree.write("root/d/d1.txt", "1");
    ReadDirectory(app, root);
    Select({"a", "c", "d"});
    ws.OnDoEvents([this] {
        // The status ends in the path being counted, so the stop falls when the count reaches c.
        // By then a has its 6, c is written with the 0 bytes counted so far instead of 4, and d is
        // not begun and keeps its mark.
        if (view.Status.ends_with("\\c")) app.UserAbort = kTrue;
    });
    ByteCount(app);
    EXPECT_EQ(Entry("a").Size, 6);
    EXPECT_EQ(EntrySizeText(Entry("c")), "0");
    EXPECT_EQ(EntrySizeText(Entry("d")), "<DIR>");
}

TEST_F(DirSizes, ACollectorSeesEveryDirectoryAndCountedFile) {
    std::vector<std::string> seen;
    const CountVisitor collect = [&](const std::string& path, double size, int32_t row, const platform::SizeEntry*,
                                     const platform::WalkMiss*) {
        seen.push_back(path.substr(root.size()) + " " + std::to_string(static_cast<int>(size)) + " " +
                       std::to_string(row));
    };
    Select({"a"});
    CalculateDirSizes(app, IndexOf("a"), &collect);
    // The order in which a directory yields its entries is not fixed, hence the sort. A blank
    // sorts before a backslash, which puts b itself ahead of the file inside it.
    std::sort(seen.begin(), seen.end());
    const std::string row = std::to_string(IndexOf("a"));
    // A directory is reported with size -1 and a file with its bytes, both with the row being
    // counted. The counted directory a is not reported itself.
    EXPECT_EQ(seen, (std::vector<std::string>{"\\a\\a1.txt 1 " + row, "\\a\\a2.txt 2 " + row, "\\a\\b -1 " + row,
                                              "\\a\\b\\b1.txt 3 " + row}));
}

// A directory swapped for a link while the count lets events run: the count and the work
// list it builds stay inside the tree, and the directory is reported as not listed.
TEST_F(DirSizes, AFolderSwappedForALinkDuringTheCountLeadsNowhereElse) {
    tree.write("outside/secret.txt", std::string(1000, 's'));
    const std::filesystem::path b = tree.path() / "root/a/b";
    // First the subdirectory b is swapped, then a, the very directory the count was asked for.
    for (const bool top : {false, true}) {
        const std::string swapped = top ? "\\a" : "\\a\\b";
        const std::filesystem::path at = top ? b.parent_path() : b;
        std::vector<std::string> seen;
        const CountVisitor collect = [&](const std::string& path, double size, int32_t, const platform::SizeEntry*,
                                         const platform::WalkMiss* missed) {
            seen.push_back(path.substr(root.size()) + " " +
                           (missed != nullptr ? "missed" : std::to_string(static_cast<int>(size))));
        };
        ws.OnDoEvents([&] {
            // The swap must happen once only: events can run again under the same status, and
            // renaming the link onto the moved directory would throw.
            if (!view.Status.ends_with(swapped) || std::filesystem::is_symlink(at)) return;
            std::filesystem::rename(at, at.string() + ".moved");
            std::filesystem::create_directory_symlink(tree.path() / "outside", at);
        });
        const double bytes = CountDirectoryBytes(app, root + "\\a", 0, &collect);
        // The hook refers to variables of this round, so it is removed before they go out of
        // scope.
        ws.OnDoEvents(nullptr);
        // remove deletes the link and not the directory it leads to. The rename then restores the
        // tree for the next round.
        std::filesystem::remove(at);
        std::filesystem::rename(at.string() + ".moved", at);
        for (const std::string& s : seen) EXPECT_EQ(s.find("secret"), std::string::npos) << s << " top " << top;
        if (top) {
            EXPECT_EQ(bytes, 0);
            EXPECT_EQ(seen, (std::vector<std::string>{"\\a missed"}));
        } else {
            EXPECT_EQ(bytes, 3);  // a1.txt and a2.txt
            EXPECT_NE(std::find(seen.begin(), seen.end(), "\\a\\b missed"), seen.end());
        }
    }
    // Without a visitor the top is reached as its path leads, as the user reached it.
    std::filesystem::create_directory_symlink(tree.path() / "outside", tree.path() / "root/out");
    EXPECT_EQ(CountDirectoryBytes(app, root + "\\out", 0), 1000);
}

TEST_F(DirSizes, TheNeedIsClustersTimesTheClusterSize) {
    const auto space = platform::GetDiskFreeSpace(GetRootOfPath(root));
    ASSERT_TRUE(space.has_value());
    app.ClustersNeeded = {0, 10};  // ten one-byte files take ten clusters
    // A negative start makes the lower bound below fail if the call leaves the figure unset.
    double freeBytes = -1;
    // The side 1 picks the second entry of ClustersNeeded. With clusters of 4096 bytes, ten of
    // them need 40960.
    EXPECT_EQ(GetFreeSpaceAndOverhead(app, root, 1, freeBytes), 10.0 * space->ClusterSize);
    // Others write to the same disk meanwhile: the figure read lies between a reading taken
    // before and one taken after.
    const auto later = platform::GetDiskFreeSpace(GetRootOfPath(root));
    ASSERT_TRUE(later.has_value());
    EXPECT_GE(freeBytes, static_cast<double>(std::min(space->Free, later->Free)));
    EXPECT_LE(freeBytes, static_cast<double>(std::max(space->Free, later->Free)));
}

TEST_F(DirSizes, TheUserIsAskedOnlyWhenTheDestinationLacksRoom) {
    Side(1).CurrentPath = root;
    const struct {
        double clusters;
        int answer;
        bool asked;
        Flag failed;
    } cases[] = {
        {1, ui::mb::OK, false, kFalse},
        {1e15, ui::mb::OK, true, kFalse},
        {1e15, ui::mb::Cancel, true, kTrue},
    };
    // One cluster fits, so nothing is asked. Even at one byte a cluster, 1e15 clusters are far
    // more than a usual disk has free, and then the answer decides: OK goes on, Cancel stops.
    for (const auto& c : cases) {
        int asked = 0;
        std::string title;
        ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
            ++asked;
            title = r.Title;
            return c.answer;
        });
        app.ClustersNeeded = {0, c.clusters};
        const bool goOn = CheckDestinationSpace(app, 0, 1, root);
        EXPECT_EQ(asked, c.asked ? 1 : 0) << c.clusters;
        EXPECT_EQ(goOn, !IsSet(c.failed)) << c.answer;
        if (c.asked) {
            EXPECT_EQ(title, "Insufficient free space");
        }
    }
    EXPECT_NE(TakeLog().back().find("Files-Overhead Source: 0"), std::string::npos);
}

}  // namespace
}  // namespace zarvik::test
