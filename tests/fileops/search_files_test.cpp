// The search in files in the progress window with both kinds of file access: the hit list,
// the confirmations, the cut of a long list, and files that cannot be searched.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fileops/operation_results.h"
#include "fileops/search_files.h"
#include "mainwindow/form_main.h"
#include "operation_fixture.h"
#include "support/faulty_file.h"
#include "tools/form_search.h"
#include "tools/tools_provider.h"

namespace zarvik::test {
namespace {

// The requester of type 14: records where each hit was asked about and answers in order
// (OK past the end).
class HitRequester final : public Requester {
public:
    std::deque<int16_t> Answers;
    std::vector<std::string> Files;
    std::vector<int64_t> Positions;
    void Show(App& app) override {
        EXPECT_EQ(app.RequestType, 14);
        Files.push_back(app.RequestText);
        Positions.push_back(app.RequestResult);
        app.RequestResult = Answers.empty() ? int16_t{kRequestOk} : Answers.front();
        if (!Answers.empty()) Answers.pop_front();
    }
    void ClearBoxes() override {}
};

class SearchTest : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        app.StandardRequester = &hits;
    }
    // The pattern as the command hands it over, with its flags (1 ignore case, 2 wildcards).
    void Pattern(std::string_view bytes, int flags = 0) {
        values.assign(bytes.begin(), bytes.end());
        searchFlags = flags;
    }
    std::string Hits(std::initializer_list<int64_t> offsets) {
        std::string list;
        for (int64_t o : offsets) list += (list.empty() ? "" : ", ") + HitItem(o);
        return list;
    }
    std::shared_ptr<FileOperation> Search(std::vector<Job> jobs) {
        auto op = std::make_shared<FileOperation>();
        op->CopyCommand = "Search";
        op->RunningCopyList = Entries(jobs);
        op->SearchValues = values;
        op->SearchFlags = searchFlags;
        return RunOperation(op);
    }

    HitRequester hits;
    std::vector<uint8_t> values;
    int searchFlags = 0;
};

TEST_F(SearchTest, HitsAreListedAsTheirOffsetsAndConfirmedOneByOne) {
    EXPECT_EQ(HitItem(1234), " 1234($4D2)");
    EXPECT_EQ(Hits({1234, 5678}), " 1234($4D2),  5678($162E)");
    for (int plain : {0, 1}) {
        SCOPED_TRACE(plain);
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        hits = HitRequester{};
        tree.write("src/a", "xxABxxABx");
        tree.write("src/b", "no such bytes");
        tree.write("src/e", "");
        Pattern("AB");
        auto op = Search({File("a"), File("b"), File("e")});
        EXPECT_EQ(States(*op), (std::vector<int16_t>{kStatePatternFound, 0, 0}));
        EXPECT_EQ(op->RunningCopyList[0].Target, Hits({2, 6}));
        EXPECT_EQ(hits.Positions, (std::vector<int64_t>{2, 6}));
        EXPECT_EQ(hits.Files, (std::vector<std::string>{"S:\\a", "S:\\a"}));
        EXPECT_EQ(op->ErrorCount, 1);
        EXPECT_EQ(ResultLine(app, op->RunningCopyList[0]), "S:\\a : Bytes found at: " + Hits({2, 6}));
    }
}

TEST_F(SearchTest, AllConfirmsEveryLaterHitAndCancelEndsTheSearch) {
    tree.write("src/a", "kxk");
    tree.write("src/b", "kk");
    tree.write("src/c", "k");
    Pattern("k");
    hits.Answers = {kRequestAll};
    auto all = Search({File("a"), File("b"), File("c")});
    EXPECT_EQ(hits.Positions, std::vector<int64_t>{0});
    EXPECT_EQ(States(*all), (std::vector<int16_t>{kStatePatternFound, kStatePatternFound, kStatePatternFound}));
    EXPECT_EQ(all->RunningCopyList[1].Target, Hits({0, 1}));

    hits = HitRequester{};
    hits.Answers = {kRequestCancel};
    auto cancelled = Search({File("a"), File("b"), File("c")});
    EXPECT_EQ(hits.Positions, std::vector<int64_t>{0});
    EXPECT_EQ(cancelled->RunningCopyList[0].Target, Hits({0}));
    EXPECT_EQ(States(*cancelled), (std::vector<int16_t>{kStatePatternFound, kStateSkipped, kStateSkipped}));
    EXPECT_EQ(cancelled->ErrorCount, 3);
}

TEST_F(SearchTest, TheOptionsComeFromTheWindowsFlags) {
    tree.write("src/a", "xAbC a-b");
    const struct {
        const char* Pattern;
        int Flags;
        std::string Target;
    } cases[] = {
        {"abc", 0, ""},
        {"abc", 1, " 1($1)"},
        {"a*b", 0, ""},
        {"a*b", 2, " 5($5)"},
        {"a*b", 3, " 1($1),  5($5)"},
    };
    hits.Answers.assign(10, kRequestAll);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Pattern << " " << c.Flags);
        Pattern(c.Pattern, c.Flags);
        auto op = Search({File("a")});
        EXPECT_EQ(op->RunningCopyList[0].Target, c.Target.empty() ? "D:\\a" : c.Target);
    }
}

// The list ends near 2000 characters with "- too many", once, also where an item brings it to
// 2000 exactly; the file's search ends at the next block.
TEST_F(SearchTest, AVeryLongHitListIsCut) {
    hits.Answers = {kRequestAll};
    Pattern("a");
    // Hits at 0 to 193 take the list past 2000 characters.
    tree.write("src/many", std::string(100000, 'a'));
    // Hits at 9 to 199 make it exactly 2000 characters long; the next is left out.
    tree.write("src/exact", std::string(9, 'b') + std::string(191, 'a') + std::string(100, 'b') + "a");
    auto op = Search({File("many"), File("exact")});
    std::string many;
    for (int64_t o = 0; o <= 193; ++o) many += (many.empty() ? "" : ", ") + HitItem(o);
    ASSERT_GT(many.size(), kHitListLimit);
    EXPECT_EQ(op->RunningCopyList[0].Target, many + "- too many");
    std::string exact;
    for (int64_t o = 9; o <= 199; ++o) exact += (exact.empty() ? "" : ", ") + HitItem(o);
    ASSERT_EQ(exact.size(), kHitListLimit);
    EXPECT_EQ(op->RunningCopyList[1].Target, exact + "- too many");
    EXPECT_EQ(States(*op), (std::vector<int16_t>{kStatePatternFound, kStatePatternFound}));
}

// The file is searched as it is, not as long as the listing said it was.
TEST_F(SearchTest, TheFileIsSearchedToItsPresentEnd) {
    hits.Answers = {kRequestAll};
    Pattern(std::string(1, '\0'));
    tree.write("src/shrank", std::string(10, '\0'));
    tree.write("src/grew", std::string(100, 'x') + std::string(1, '\0'));
    auto op = Search({{"shrank", "shrank", 70000, kTrue}, {"grew", "grew", 5, kTrue}});
    EXPECT_EQ(op->RunningCopyList[0].Target, Hits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(op->RunningCopyList[1].Target, Hits({100}));
}

// A file that cannot be read to its end is not passed as one without the pattern, and one that
// is gone is said to be gone.
TEST_F(SearchTest, FilesThatCannotBeSearched) {
    Pattern("q");
    tree.write("src/a", std::string(100000, 'x'));
    for (int plain : {0, 1}) {
        SCOPED_TRACE(plain);
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        window.Form().OpenFile = FaultyOpener([](std::string_view) { return Faults::UnreadableAt(70000, 70001); });
        requester.Answers = {{kRequestOk, ""}};
        app.StandardRequester = &requester;  // the error question
        auto op = Search({File("a"), File("missing")});
        EXPECT_EQ(States(*op), (std::vector<int16_t>{static_cast<int16_t>(plain != 0 ? kStateSkipped : 23), kStateSourceMissing}));
        window.Form().OpenFile = OpenPlatformFile;
    }
}


// The blocks before a stretch that cannot be read are searched, and their hits asked about,
// however the file is read from the system.
TEST_F(SearchTest, HitsBeforeAnUnreadableStretchAreStillAskedAbout) {
    Pattern("q");
    std::string data(300000, 'x');
    for (const size_t at : {10, 100000, 250000}) data[at] = 'q';
    tree.write("src/a", data);
    for (int plain : {0, 1}) {
        SCOPED_TRACE(plain);
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        window.Form().OpenFile = FaultyOpener([](std::string_view) { return Faults::UnreadableAt(260000, 260001); });
        ScriptedRequester asked;
        std::vector<int64_t> positions;
        asked.OnShow = [&] {
            if (app.RequestType == 14) positions.push_back(app.RequestResult);
        };
        asked.Answers = {{kRequestOk, ""}, {kRequestOk, ""}, {kRequestOk, ""}};
        app.StandardRequester = &asked;
        Search({File("a")});
        EXPECT_EQ(positions, (std::vector<int64_t>{10, 100000}));
        window.Form().OpenFile = OpenPlatformFile;
    }
}

// A pattern across the seam of two blocks is found, also where the second block comes from
// the next run of blocks read at once, from a read that came back short, or is the file's
// last: in either case where the case is ignored, and only as typed where it is not.
TEST_F(SearchTest, FindsAPatternAcrossEverySeam) {
    const std::string needle = "ZarvikNeedle0123";
    std::string other = needle;
    for (char& c : other) c = static_cast<char>(c ^ 0x20);
    constexpr int64_t kBlock = kSearchHalf;
    const int64_t size = 17 * kBlock - 3;
    // Between blocks of one run, between runs of eight, and the end of the file. The second
    // run fills every place of the first, but nothing lies at the end of its eighth block: a
    // run that overwrote the block before it would take the first part of a match along.
    const std::vector<int64_t> seams = {kBlock, 2 * kBlock, 7 * kBlock, 8 * kBlock, 9 * kBlock, size};
    for (const int64_t before : {int64_t{1}, int64_t{8}, int64_t{15}, int64_t{16}}) {
        std::string data(static_cast<size_t>(size), 'x');
        std::vector<int64_t> asTyped, all;
        for (size_t k = 0; k < seams.size(); ++k) {
            const int64_t at = seams[k] - before;
            if (at + static_cast<int64_t>(needle.size()) > size) continue;
            data.replace(static_cast<size_t>(at), needle.size(), k % 2 == 0 ? needle : other);
            if (k % 2 == 0) asTyped.push_back(at);
            all.push_back(at);
        }
        tree.write("src/a", data);
        for (const int flags : {0, 1}) {
            for (const std::optional<size_t> readAtMost : {std::optional<size_t>{}, std::optional<size_t>{50000}}) {
                for (const int plain : {0, 1}) {
                    SCOPED_TRACE(std::to_string(before) + " before, flags " + std::to_string(flags) + ", short reads " +
                                 std::to_string(readAtMost.has_value()) + ", plain " + std::to_string(plain));
                    app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
                    window.Form().OpenFile = FaultyOpener([&](std::string_view) {
                        Faults f;
                        f.ReadAtMost = readAtMost;
                        return f;
                    });
                    hits.Answers = {kRequestAll};
                    hits.Positions.clear();
                    Pattern(needle, flags);
                    auto op = Search({File("a")});
                    const std::vector<int64_t>& expected = flags != 0 ? all : asTyped;
                    EXPECT_EQ(hits.Positions, std::vector<int64_t>(expected.begin(), expected.begin() + 1));
                    std::string listed;
                    for (const int64_t o : expected) listed += (listed.empty() ? "" : ", ") + HitItem(o);
                    EXPECT_EQ(op->RunningCopyList[0].Target, listed);
                }
            }
        }
    }
    window.Form().OpenFile = OpenPlatformFile;
}

// "*!Search" as the user gives it: the pattern typed in the window, the files with hits listed
// and left selected.
class SearchCommand : public FileOpsTest {
protected:
    void SetUp() override {
        FileOpsTest::SetUp();
        ws.OnModal("FormCopy", [](ui::Form&) {});
        app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<CopyFormWindow>(app));
        view->On.ShowOutputList = [this](const std::vector<std::string>& lines) { listed = lines; };
        app.StandardRequester = &hits;
        hits.Answers = {kRequestAll};
        tree.write("src/one", "a Needle here");
        tree.write("src/two", "only a pin");
        tree.mkdir("src/dir");
        tree.write("src/dir/deep", "needle, NEEDLE");
        ShowBoth();
    }
    // The user types the text and presses ASCII, or cancels.
    void Typed(const std::string& text, bool cancel = false) {
        ws.OnModal("FormSearch", [=, this](ui::Form& f) {
            auto& w = static_cast<FormSearch&>(f);
            ++shown;
            w.TextSearch[1].SetText(text);
            (cancel ? w.CommandSearchCancel : w.CommandSearchAscii).UserClick();
        });
    }
    std::vector<std::string> Selected() const {
        std::vector<std::string> names;
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (IsSet(s.DirEntries[static_cast<size_t>(i)].Selected)) names.push_back(s.DirEntries[static_cast<size_t>(i)].Name);
        return names;
    }
    HitRequester hits;
    std::vector<std::string> listed;
    int shown = 0;
};

TEST_F(SearchCommand, TheFilesWithHitsAreListedAndStaySelected) {
    Select({"one", "two", "dir"});
    Typed("needle");  // "Ignore Case" is ticked at start
    InternalSearch(app);
    ASSERT_EQ(listed.size(), 3u);
    std::vector<std::string> lines(listed.begin() + 1, listed.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"S:\\dir\\deep : Bytes found at:  0($0),  8($8)",
                                               "S:\\one : Bytes found at:  2($2)"}));
    const std::vector<std::string> selected = Selected();
    EXPECT_EQ(std::set<std::string>(selected.begin(), selected.end()), (std::set<std::string>{"dir", "one"}));
}

// The progress window names the pattern as it was typed, from the field it was taken from.
TEST_F(SearchCommand, TheProgressWindowShowsThePatternAsTyped) {
    CopyFormWindow& progress = UseProgressWindow();
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "hexadecimal");
        Select({"one"});
        ws.OnModal("FormSearch", [=](ui::Form& f) {
            auto& w = static_cast<FormSearch&>(f);
            w.TextSearch[1].SetText("ab");
            w.TextSearch[0].SetText("61 62");
            (text ? w.CommandSearchAscii : w.CommandSearchHex).UserClick();
        });
        InternalSearch(app);
        EXPECT_EQ(progress.Form().LabelCopy[1].Caption(), text ? "ab" : "61 62");
    }
}

TEST_F(SearchCommand, NothingIsSearchedWithoutASelectionAPatternOrAfterCancel) {
    Typed("needle");
    InternalSearch(app);
    EXPECT_EQ(shown, 0) << "the window is not shown without a selection";
    Select({"one"});
    Typed("needle", true);
    InternalSearch(app);
    ClearRequestText(app);  // as the next command starts
    Typed("");
    InternalSearch(app);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(hits.Positions.empty());
    EXPECT_TRUE(listed.empty());
}

}  // namespace
}  // namespace zarvik::test
