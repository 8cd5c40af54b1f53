// The network view: which lines of the list file become entries, and when the list is
// scanned anew rather than read as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "dirwindows/network_view.h"
#include "navigation_fixture.h"
#include "platform/file_time.h"
#include "shared/companion/companion.h"

namespace zarvik::test {
namespace {

TEST(NetworkList, ComputersOnceAmongTheirLastFourAndSharesOfOneComputer) {
    struct Case {
        std::vector<std::string> lines;
        int16_t below;
        std::string computer;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        // A computer's own line and its share lines give one entry; other lines none.
        {{"\\\\alpha", "\\\\alpha\\c", "\\\\alpha\\d", "\\\\alpha\\e", "", "Error 53", "\\\\beta"},
         0, "", {"\\\\alpha", "\\\\beta"}},
        // Shares of a computer listed more than four entries earlier give it again.
        {{"\\\\a", "\\\\b", "\\\\c", "\\\\d", "\\\\e", "\\\\a\\share"},
         0, "", {"\\\\a", "\\\\b", "\\\\c", "\\\\d", "\\\\e", "\\\\A"}},
        // Only share lines: the computer in upper case, once.
        {{"\\\\gamma\\x", "\\\\Gamma\\y"}, 0, "", {"\\\\GAMMA"}},
        // The shares of one computer: its path and a backslash, in any case.
        {{"\\\\ALPHA\\c", "\\\\alpha\\d", "\\\\alphabet\\x", "\\\\alpha", "\\\\beta\\y", "alpha\\z"},
         -1, "\\\\Alpha", {"\\\\ALPHA\\c", "\\\\alpha\\d"}},
    };
    for (const Case& c : cases) EXPECT_EQ(NetworkListNames(c.lines, c.below, c.computer), c.names) << c.lines[0];
}

// A companion whose network scan writes a known list and is counted.
struct ScanCompanion : companion::Companion {
    mutable int Scans = 0;
    std::string List = "\\\\scanned\r\n\\\\scanned\\share\r\n";
    int16_t DoDisplayNetworkDrives(int32_t, int32_t, std::string_view listFile) const override {
        ++Scans;
        return platform::WriteWholeFile(listFile, List) ? 1 : 0;
    }
};

class NetworkView : public NavigationTest {
protected:
    NetworkView() { app.Companion = scanner; }

    // Writes the list file as if an earlier scan had written it `minutes` ago.
    void WriteList(const std::string& text, int minutes) {
        const std::string file = JoinPath(app.Opt.TempDir, kNetworkListFile);
        ASSERT_TRUE(platform::WriteWholeFile(file, text));
        const auto at = platform::UnixToFileTime(static_cast<int64_t>(std::time(nullptr)) - 60 * minutes);
        ASSERT_TRUE(platform::SetFileTimes(file, std::nullopt, std::nullopt, at));
    }

    std::shared_ptr<ScanCompanion> scanner = std::make_shared<ScanCompanion>();
};

TEST_F(NetworkView, AYoungListIsUsedWithoutAScanAndAReReadScansAgain) {
    struct Case {
        int minutes;
        bool refresh;
        int scans;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {5, false, 0, {"\\\\stored"}},
        {30, false, 1, {"\\\\scanned"}},
        {5, true, 1, {"\\\\scanned"}},
    };
    for (const Case& c : cases) {
        app.NetworkInfoRead = kFalse;
        scanner->Scans = 0;
        WriteList("\\\\stored\r\n", c.minutes);
        app.NetworkRefresh = c.refresh ? kTrue : kFalse;
        ShowNetwork(app, 0);
        EXPECT_EQ(scanner->Scans, c.scans) << c.minutes;
        EXPECT_EQ(Shown(), c.shown) << c.minutes;
        EXPECT_EQ(app.NetworkRefresh, kFalse);
        EXPECT_EQ(app.NetworkInfoRead, kTrue);
    }

    // Once read, the list stands for the rest of the run whatever its age.
    WriteList("\\\\stored\r\n", 60);
    scanner->Scans = 0;
    ShowNetwork(app, 0);
    EXPECT_EQ(scanner->Scans, 0);
}

TEST_F(NetworkView, ComputersThenTheSharesOfOneAsADirectoryListing) {
    ReadDirectory(app, root);
    WriteList("\\\\alpha\r\n\\\\alpha\\c\r\n\\\\alpha\\d\r\n\\\\beta\r\n", 0);
    ShowNetwork(app, 0);
    EXPECT_EQ(Side().DirType, kDirTypeNetworkList);
    EXPECT_EQ(Side().CurrentPath, "");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"\\\\alpha", "\\\\beta"}));
    EXPECT_EQ(Side().DirEntries[0].IsDir, kTrue);
    EXPECT_EQ(app.NetworkInfoRead2, kTrue);
    // The directory shown before is in the ring.
    EXPECT_TRUE(std::any_of(app.DirBuffers[0].begin(), app.DirBuffers[0].end(),
                            [&](const DirBuffer& b) { return b.Path == root; }));

    Side().CurrentPath = "\\\\alpha";
    ShowNetwork(app, -1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"\\\\alpha\\c", "\\\\alpha\\d"}));
    EXPECT_EQ(Side().CurrentPath, "\\\\alpha");

    // A list without a computer: an empty listing, and the pop-up leaves the network row out.
    WriteList("Error 1222\r\n", 0);
    ShowNetwork(app, 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(app.NetworkInfoRead2, kFalse);
}

}  // namespace
}  // namespace zarvik::test
