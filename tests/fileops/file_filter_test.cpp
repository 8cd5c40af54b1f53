// The filter language over real files: names, sizes and attribute letters, the last
// applying token deciding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fileops/file_filter.h"
#include "fileops_fixture.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

class FileFilter : public FileOpsTest {
protected:
    void SetUp() override {
        FileOpsTest::SetUp();
        tree.write("src/f999", std::string(999, 'x'));
        tree.write("src/f1000", std::string(1000, 'x'));
        tree.write("src/f1001", std::string(1001, 'x'));
        tree.write("src/empty.bak");
        tree.write("src/full.bak", "x");
        tree.write("src/rw.doc", "x");
        for (const char* ro : {"src/ro.txt", "src/.hidden_ro"}) {
            fs::permissions(tree.write(ro, "x"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
        fs::create_symlink("f1001", tree.path() / "src/f1001.lnk");  // 5 bytes
        fs::create_symlink("ro.txt", tree.path() / "src/ro.lnk");
    }
};

TEST_F(FileFilter, TheLastApplyingTokenDecides) {
    struct Case {
        const char* filter;
        const char* file;  // below S:\, need not exist for name tokens
        bool passes;
    };
    const Case cases[] = {
        {"", "anything", true},
        {"   ", "anything", false},
        {"!", "anything", false},
        {"\"\"", "anything", false},
        {"*.exe", "SETUP.EXE", true},
        {"*.exe", "setup.exe", true},
        {"*.exe", "setup.exe.txt", false},
        {"!*.tmp", "a.tmp", false},
        {"!*.tmp", "b.txt", false},
        {"* !*.tmp", "a.tmp", false},
        {"* !*.tmp", "b.txt", true},
        {"*.TXT !README.TXT", "readme.txt", false},
        {"*.TXT !README.TXT", "notes.txt", true},
        {">1000", "f1001", true},
        {">1000", "f1000", false},
        {"<1000", "f999", true},
        {"<1000", "f1000", false},
        {">1000x", "f1001", true},
        {">1000x", "f1000", false},
        {">k", "f999", true},  // no leading digits: 0
        {"* !*.BAK >0", "empty.bak", false},
        {"* !*.BAK >0", "full.bak", true},
        {"!>2000", "f1001", false},  // "!" does nothing to a size test
        {"!<2000", "f1001", true},
        {"*.doc /R", "ro.txt", true},
        {"*.doc /R", "rw.doc", false},
        {"/Rh", "ro.txt", true},
        {"/Rh", ".hidden_ro", false},
        {"/", "rw.doc", true},
        {"\"My File*\"", "MY FILE 1.TXT", true},
        {"My File*", "MY FILE 1.TXT", false},  // two tokens: "My" and "File*"
        {"\">1\"", "f1001", false},            // quoted: a name pattern, not a size
        {"\"a b\"c.txt", "c.txt", true},       // the quote ends the token; the next one follows at once
        {"[a-c]#.txt", "B7.TXT", true},
        {"[!a-c]#.txt", "b7.txt", false},
        // A link is tested as the listing shows it: its own size, never read-only.
        {">1000", "f1001.lnk", false},
        {"<6", "f1001.lnk", true},
        {"/r", "ro.lnk", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " on " + c.file);
        EXPECT_EQ(MatchesFilter(app, std::string("S:\\") + c.file, c.filter), c.passes);
    }
    EXPECT_TRUE(ws.MessageBoxes().empty());
}

TEST_F(FileFilter, AFileThatIsGoneIsReportedOnceAndTestedAsEmpty) {
    EXPECT_FALSE(MatchesFilter(app, "S:\\gone.txt", ">0 /A"));
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt,
              "There was a problem with file S:\\gone.txt\rPlease contact the programmers and report circumstances !");
    EXPECT_TRUE(MatchesFilter(app, "S:\\gone.txt", "<1"));
    EXPECT_TRUE(MatchesFilter(app, "S:\\gone.txt", "*.txt"));  // names alone look nothing up
    EXPECT_EQ(ws.MessageBoxes().size(), 2u);
}

// With the filter box ticked a listing shows the directories and the files that pass.
TEST_F(FileFilter, TheFilterBoxFiltersTheListing) {
    tree.mkdir("src/folder");
    app.Opt.FilterPattern = "*.bak";
    filterOn = true;
    ShowBoth();
    std::vector<std::string> shown;
    for (int32_t i = 0; i <= app.Sides[0].LastEntry; ++i) shown.push_back(app.Sides[0].DirEntries[static_cast<size_t>(i)].Name);
    EXPECT_EQ(shown, (std::vector<std::string>{"folder", "empty.bak", "full.bak"}));
}

}  // namespace
}  // namespace zarvik::test
