// A copy that hands its small files to threads ahead of its walk ends as the copy of one file
// at a time ends: the same states in list order, the same report, the same files with their
// bytes, modes and times; a file whose copy ahead fails (gone, another in its place, a link
// now, closed to its reader) is reported as the walk reports it; a Cancel leaves only what the
// walk had settled, and what another program wrote into a copy made ahead stays, named; and a
// move removes a source only while the copy made ahead stands as it was written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileops/operation_results.h"
#include "fileops/start_operation.h"
#include "operation_fixture.h"

namespace zarvik::test {

namespace {

namespace fs = std::filesystem;

// What a run left: each entry's source and state in list order, the report, and every file of
// the copy with its bytes, mode and write time.
struct Ending {
    std::vector<std::pair<std::string, int16_t>> States;
    std::vector<std::string> Report;
    std::map<std::string, std::string> Copy;
    bool operator==(const Ending&) const = default;
};

void PrintTo(const Ending& e, std::ostream* out) {
    for (const auto& [source, state] : e.States) *out << source << " " << state << "\n";
    for (const std::string& line : e.Report) *out << line << "\n";
    for (const auto& [name, held] : e.Copy) *out << name << " (" << held.size() << " bytes:" << held.substr(held.rfind(" mode ")) << ")\n";
}

class FilesAheadTest : public CommandTest {
protected:
    // "t" with a file, a folder "a" of five files and, in it, a folder "b" of forty files of
    // several sizes, one read-only, two names of one file and a link. The walk reaches "b" only
    // after the first file it settles.
    void WriteTree() {
        fs::remove_all(tree.path() / "src/t");
        fs::remove_all(tree.path() / "dst/t");
        tree.write("src/t/top", "top");
        for (int i = 0; i < 5; ++i) tree.write("src/t/a/a" + std::to_string(i), Pattern(static_cast<size_t>(10 + i), 'a'));
        for (int i = 0; i < 40; ++i) {
            tree.write("src/t/a/b/b" + std::to_string(i), Pattern(static_cast<size_t>(i * 997), static_cast<char>('a' + i % 20)));
        }
        ::chmod((tree.path() / "src/t/a/b/b3").c_str(), 0444);
        fs::create_hard_link(tree.path() / "src/t/a/b/b4", tree.path() / "src/t/a/b/b4-again");
        fs::create_symlink("b1", tree.path() / "src/t/a/b/link");
    }
    // Copies "t" with `threads` copying ahead; `atEvent` runs at each event the copy lets run.
    Ending Copy(int threads, const std::function<void()>& atEvent = nullptr) {
        app.CopiesAheadThreads = threads;
        // Only the copy's own events: the listing before it lets events run too.
        ws.OnDoEvents([&] {
            if (atEvent && app.RunningOperation != nullptr) atEvent();
        });
        // "Cancel the operation?": yes; "show what failed?": OK.
        ws.OnMessageBox([](const ui::MessageBoxRequest& m) { return (m.Flags & 7) == ui::mb::OKCancel ? ui::mb::OK : ui::mb::Yes; });
        ShowBoth();
        Select({"t"});
        listed.clear();
        InternalCopy(app);
        ws.OnDoEvents(nullptr);
        Ending ending;
        const FileOperation& op = LastRun();
        for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) {
            const CopyListEntry& e = op.RunningCopyList[static_cast<size_t>(i)];
            ending.States.emplace_back(e.Source.Path(), e.State);
        }
        ending.Report = listed;
        if (!ending.Report.empty()) ending.Report.erase(ending.Report.begin());  // the statistics line: a time
        for (const auto& [name, held] : Holding(tree.path() / "dst/t")) {
            struct stat st;
            ::lstat((tree.path() / "dst/t" / name).c_str(), &st);
            // A file's write time is its source's (as far as the program's times reach, a tenth
            // of a microsecond); a folder's is the moment the copy last wrote into it.
            struct stat source;
            const bool sourced = ::lstat((tree.path() / "src/t" / name).c_str(), &source) == 0;
            const auto ns = [](const struct stat& s) { return int64_t{s.st_mtim.tv_sec} * 1000000000 + s.st_mtim.tv_nsec; };
            const std::string written =
                S_ISREG(st.st_mode) ? (sourced && ns(source) / 100 == ns(st) / 100 ? " written as its source" : " written otherwise") : "";
            ending.Copy[name] = held + " mode " + std::to_string(st.st_mode) + written + " links " + std::to_string(st.st_nlink);
        }
        return ending;
    }
    // The index of the entry the walk settles now, and whether the copy of an entry behind it
    // stands at its target already (copied ahead of the walk).
    int32_t Settling() { return progress->Form().CopyIndex; }
    std::vector<fs::path> CopiedBeyond(int32_t settled) {
        const FileOperation& op = progress->Form().Operation();
        std::vector<fs::path> copied;
        for (int32_t i = settled + 1; i <= op.RunningCopyListLast; ++i) {
            const CopyListEntry& e = op.RunningCopyList[static_cast<size_t>(i)];
            std::string below = e.Target.Path().substr(3);
            std::replace(below.begin(), below.end(), '\\', '/');
            const fs::path target = tree.path() / "dst" / below;
            if (e.Size >= 0 && fs::is_regular_file(fs::symlink_status(target))) copied.push_back(target);
        }
        return copied;
    }
};

TEST_F(FilesAheadTest, TheCopyEndsAsTheCopyOfOneFileAtATimeEnds) {
    WriteTree();
    // Without threads no file is copied before the walk comes to it.
    bool ahead = false;
    const auto lookAhead = [&] { ahead = ahead || !CopiedBeyond(Settling()).empty(); };
    const Ending alone = Copy(0, lookAhead);
    EXPECT_FALSE(ahead);
    // Copied whole, the two names as one file, the link as a link.
    EXPECT_EQ(FileText(tree.path() / "dst/t/a/b/b39"), Pattern(39 * 997, 'a' + 19));
    EXPECT_EQ(fs::read_symlink(tree.path() / "dst/t/a/b/link"), "b1");
    EXPECT_TRUE(fs::equivalent(tree.path() / "dst/t/a/b/b4", tree.path() / "dst/t/a/b/b4-again"));
    EXPECT_EQ(alone.Copy.size(), 50u);
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        WriteTree();
        ahead = false;
        const Ending ending = Copy(threads, lookAhead);
        EXPECT_TRUE(ahead) << "no file was copied ahead of the walk";
        EXPECT_EQ(ending, alone);
    }
}

// At the first event (the walk has settled its first file and not made "b" yet) the sources
// in "b" change: one is gone, one is another file now, one a link, one closed to its reader
// (which the superuser reads all the same).
TEST_F(FilesAheadTest, AFileWhoseCopyAheadFailsIsReportedAsTheWalkReportsIt) {
    const auto changes = [this] {
        const fs::path b = tree.path() / "src/t/a/b";
        fs::remove(b / "b7");
        std::ofstream(b / "new") << "another file";
        fs::rename(b / "new", b / "b8");
        fs::remove(b / "b9");
        fs::create_symlink("b1", b / "b9");
        ::chmod((b / "b10").c_str(), 0);
    };
    std::vector<Ending> endings;
    for (const int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        WriteTree();
        int events = 0;
        endings.push_back(Copy(threads, [&] {
            if (++events == 1) changes();
        }));
        for (const auto& [source, state] : endings.back().States) {
            if (source.ends_with("b\\b7")) {
                EXPECT_EQ(state, kStateSourceMissing);
            } else if (source.ends_with("b\\b8") || source.ends_with("b\\b9")) {
                EXPECT_EQ(state, kStateChangedKind);
            } else if (source.ends_with("b\\b10") && ::geteuid() != 0) {
                EXPECT_NE(state, 0);
            }
        }
        ::chmod((tree.path() / "src/t/a/b/b10").c_str(), 0644);
    }
    EXPECT_EQ(endings[1], endings[0]);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree.path() / "dst/t/a/b/b8")));
}

// A Cancel given as the walk settles the first file of "b": what it settled stays, everything
// after it is skipped and nothing of it stands at the target, as without copies ahead. A copy
// made ahead that another program wrote into meanwhile is that program's: it stays, and it is
// named.
TEST_F(FilesAheadTest, ACancelLeavesOnlyWhatTheWalkSettled) {
    std::vector<Ending> endings;
    fs::path changed;
    for (const int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        WriteTree();
        bool cancelled = false;
        endings.push_back(Copy(threads, [&] {
            const CopyListEntry& e = progress->Form().Operation().RunningCopyList[static_cast<size_t>(Settling())];
            if (cancelled || !e.Source.starts_with("S:\\t\\a\\b\\") || (e.Found != kFoundWritable && e.Found != kFoundReadOnly))
                return;
            // The first batch of "b" is whole once its first file is settled: the first copy
            // beyond it is one of that batch.
            const auto beyond = CopiedBeyond(Settling());
            EXPECT_EQ(beyond.empty(), threads == 0);
            if (!beyond.empty()) {
                changed = beyond.front();
                std::ofstream(changed, std::ios::app) << " and another program's";
            }
            cancelled = true;
            progress->Form().CommandCopyCancel.Click();
        }));
        ASSERT_TRUE(cancelled);
    }
    Ending& ahead = endings[1];
    ASSERT_FALSE(changed.empty());
    const std::string name = changed.filename().string();
    // The changed copy stays, its state saying so; apart from it both endings are the same.
    EXPECT_TRUE(FileText(changed).ends_with(" and another program's"));
    EXPECT_EQ(ahead.Copy.erase(changed.lexically_relative(tree.path() / "dst/t").string()), 1u);
    bool named = false;
    for (auto& [source, state] : ahead.States) {
        if (!source.ends_with("\\" + name)) continue;
        EXPECT_EQ(state, kStateSkipped | kStateNotOwnLeftBit);
        named = true;
        state = kStateSkipped;
    }
    EXPECT_TRUE(named);
    const auto mentions = [&](const std::string& line) {
        const size_t at = line.find("\\" + name);
        return at != std::string::npos && (line.size() == at + name.size() + 1 || line[at + name.size() + 1] == ':' ||
                                           line[at + name.size() + 1] == ' ');
    };
    EXPECT_EQ(std::erase_if(ahead.Report, mentions), 1u) << ::testing::PrintToString(ahead.Report);
    std::erase_if(endings[0].Report, mentions);
    EXPECT_EQ(ahead, endings[0]);
}

// A move to another drive: as the walk settles the first file of "b", another program puts a
// file of its own in the place of a copy made ahead. That source stays, and both are named;
// every other source goes, its copy whole.
TEST_F(FilesAheadTest, AMoveRemovesASourceOnlyWhileItsCopyMadeAheadStands) {
    app.CopiesAheadThreads = 3;
    WriteTree();
    fs::path replaced;
    ws.OnDoEvents([&] {
        if (app.RunningOperation == nullptr || !replaced.empty()) return;
        const CopyListEntry& e = progress->Form().Operation().RunningCopyList[static_cast<size_t>(Settling())];
        if (!e.Source.starts_with("S:\\t\\a\\b\\") || (e.Found != kFoundWritable && e.Found != kFoundReadOnly)) return;
        const auto beyond = CopiedBeyond(Settling());
        ASSERT_FALSE(beyond.empty());
        replaced = beyond.front();
        fs::rename(replaced, replaced.string() + ".aside");
        std::ofstream(replaced) << "another program's";
    });
    ws.AnswerMessageBoxes(ui::mb::OK);
    ShowBoth();
    Select({"t"});
    listed.clear();
    InternalMove(app);
    ws.OnDoEvents(nullptr);
    ASSERT_FALSE(replaced.empty());
    const std::string name = replaced.filename().string();
    EXPECT_EQ(FileText(replaced), "another program's");
    EXPECT_TRUE(fs::exists(tree.path() / "src/t/a/b" / name));
    EXPECT_EQ(StateOf("S:\\t\\a\\b\\" + name) & kStateCodeMask, kStateCopyReplaced);
    for (int i = 0; i < 40; ++i) {
        const std::string file = "b" + std::to_string(i);
        // The read-only source is asked about, and kept (the question is not answered here).
        if (file == name || file == "b3") continue;
        EXPECT_FALSE(fs::exists(tree.path() / "src/t/a/b" / file)) << file;
        EXPECT_EQ(FileText(tree.path() / "dst/t/a/b" / file), Pattern(static_cast<size_t>(i * 997), static_cast<char>('a' + i % 20))) << file;
    }
}

}  // namespace
}  // namespace zarvik::test
