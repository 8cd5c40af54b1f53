// The folders a copy makes and fills, on the roads that make them (the copy, the copy with the
// system command, the move to another drive), looked at at every event a run lets happen: never
// open to more users than their sources, also after a kill there; given the mode their
// sources had when they were listed, whatever stands at the source at the end; and reached
// again by identity, so that a folder put in the place of one made gets nothing written into it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileops/operation_results.h"
#include "fileops/shell_commands.h"
#include "fileops/start_operation.h"
#include "operation_fixture.h"
#include "support/hang_guard.h"
#include "support/scoped_env.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

struct FillRoad {
    const char* Name;
    void (*Command)(App&);
    // The folder made gets its source's mode through the umask, as cp gives it, not the
    // source's own, as cp -a gives it.
    bool ThroughUmask;
};

const FillRoad kFillRoads[] = {
    {"copy", &InternalCopy, false},
    {"copy with the system command", &InternalCopyWithSystemcommand, true},
    {"move to another drive", &InternalMove, false},
};

constexpr mode_t kFilledSourceModes[] = {0700, 0500, 0755};
constexpr mode_t kFillUmasks[] = {022, 000};
// Every run lets at least this many events happen, whatever the machine's load.
constexpr int kSureEvents = 4;
// What a child run that ended before its kill event exits with.
constexpr int kRanOut = 3;

mode_t FolderModeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class MadeFolderModesTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        view->On.SetStatusText = [this](std::string_view) { Event(); };
        ws.OnDoEvents([this] { Event(); });
        // The system copy names each entry it could not copy in a box: the run goes on.
        ws.AnswerMessageBoxes(ui::mb::OK);
    }
    void TearDown() override {
        RestoreSource();
        CommandTest::TearDown();
    }

    // src/d and src/d/sub with `mode`, a file in each, and a second folder with files so
    // that the run lets events happen after the first folders are made.
    void MakeSource(mode_t mode) {
        RestoreSource();
        for (const char* side : {"dst", "aside"}) OpenToOwner(tree.path() / side);
        fs::remove_all(tree.path() / "src");
        fs::remove_all(tree.path() / "dst");
        fs::remove_all(tree.path() / "aside");
        for (const char* file : {"src/d/a", "src/d/sub/b", "src/d/sub/c", "src/d/sub/deeper/e", "src/d/z"}) tree.write(file, file);
        for (const char* folder : {"src/d/sub/deeper", "src/d/sub", "src/d"}) ::chmod((tree.path() / folder).c_str(), mode);
        fs::create_directories(tree.path() / "dst");
        fs::create_directories(tree.path() / "aside");
        ShowBoth();
        Select({"d"});
        listed.clear();
    }
    // The source open to its owner again, so that it can go.
    void RestoreSource() {
        for (const char* folder : {"src/d", "src/d/sub", "src/d/sub/deeper"}) {
            const fs::path p = tree.path() / folder;
            if (fs::is_directory(fs::symlink_status(p))) ::chmod(p.c_str(), 0700);
        }
    }
    // Every folder below `top` its owner's to change, so that it can go.
    static void OpenToOwner(const fs::path& top) {
        if (!fs::is_directory(fs::symlink_status(top))) return;
        ::chmod(top.c_str(), 0700);
        for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_directory() && !it->is_symlink()) ::chmod(it->path().c_str(), 0700);
    }
    // Every folder below dst/d, d itself included.
    std::vector<fs::path> TargetFolders() const {
        std::vector<fs::path> folders;
        const fs::path top = tree.path() / "dst/d";
        if (!fs::is_directory(fs::symlink_status(top))) return folders;
        folders.push_back(top);
        for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_directory() && !it->is_symlink()) folders.push_back(it->path());
        return folders;
    }
    // The target folders open to a user (group or others) their source keeps out.
    std::string Wider(mode_t source) const {
        std::string wider;
        for (const fs::path& folder : TargetFolders()) {
            const mode_t mode = FolderModeOf(folder) & 07777;
            if ((mode & 077 & ~source) != 0) wider += folder.string() + " " + std::to_string(mode) + "\n";
        }
        return wider;
    }
    void Event() {
        ++events;
        if (at) at(events);
    }

    int events = 0;
    std::function<void(int)> at;
};

// At every event of a run, and after a kill at each of them, no folder the run made is open to
// more users than its source; once the run is done each has its source's mode (through the
// umask for the system copy).
TEST_F(MadeFolderModesTest, AFolderBeingFilledIsNeverWiderThanItsSourceAndEndsWithItsMode) {
    for (const FillRoad& road : kFillRoads) {
        for (const mode_t source : kFilledSourceModes) {
            for (const mode_t mask : kFillUmasks) {
                SCOPED_TRACE(std::string(road.Name) + ", source " + std::to_string(source) + ", umask " + std::to_string(mask));
                const ScopedUmask umask(mask);
                MakeSource(source);
                events = 0;
                std::string wider;
                at = [&](int) { wider += Wider(source); };
                road.Command(app);
                at = nullptr;
                const int count = events;
                ASSERT_GE(count, kSureEvents);
                EXPECT_EQ(wider, "");
                const auto folders = TargetFolders();
                EXPECT_EQ(folders.size(), 3u);
                for (const fs::path& folder : folders) {
                    EXPECT_EQ(FolderModeOf(folder) & 07777, road.ThroughUmask ? source & ~mask : source) << folder;
                }
                for (int kill = 1; kill <= count; ++kill) {
                    MakeSource(source);
                    events = 0;
                    at = [kill](int n) {
                        if (n == kill) ::raise(SIGKILL);
                    };
                    const pid_t child = ::fork();
                    ASSERT_GE(child, 0);
                    if (child == 0) {
                        road.Command(app);
                        ::_exit(kRanOut);
                    }
                    at = nullptr;
                    int status = 0;
                    ASSERT_EQ(::waitpid(child, &status, 0), child);
                    // A run lets a few more or fewer events happen on a loaded machine (a
                    // window drawn once more while a step waits): one of the last events may
                    // never come. The first ones always do.
                    const bool ranOut = WIFEXITED(status) && WEXITSTATUS(status) == kRanOut;
                    EXPECT_TRUE(WIFSIGNALED(status) || (ranOut && kill > kSureEvents)) << "killed at event " << kill;
                    EXPECT_EQ(Wider(source), "") << "killed at event " << kill;
                }
            }
        }
    }
}

enum class SourceSwap { ForLink, ForPipe, ForFolder };

// src/d/sub (0755) swapped for a link to a folder open to all, a named pipe (0644) or another
// folder (0711) at every event: a folder the run made for it ends with the mode the list read,
// 0755 once the list was made (while it was made the list may have read the folder put in
// its place, 0711), never the link's 0777 nor the pipe's 0644.
TEST_F(MadeFolderModesTest, AFolderGetsTheModeItsSourceWasListedWithWhateverStandsThereAtTheEnd) {
    const ScopedUmask umask(022);
    const SourceSwap swaps[] = {SourceSwap::ForLink, SourceSwap::ForPipe, SourceSwap::ForFolder};
    const fs::path outside = tree.path() / "outside";
    fs::create_directories(outside);
    ::chmod(outside.c_str(), 0777);
    for (const FillRoad& road : kFillRoads) {
        MakeSource(0755);
        events = 0;
        road.Command(app);
        const int count = events;
        for (const SourceSwap swap : swaps) {
            for (int n = 1; n <= count; ++n) {
                SCOPED_TRACE(std::string(road.Name) + ", swap " + std::to_string(static_cast<int>(swap)) + " at event " + std::to_string(n));
                MakeSource(0755);
                events = 0;
                bool listing = false;
                at = [&](int event) {
                    if (event != n) return;
                    const fs::path sub = tree.path() / "src/d/sub";
                    if (!fs::exists(fs::symlink_status(sub))) return;
                    listing = !fs::exists(tree.path() / "dst/d");
                    fs::rename(sub, tree.path() / "aside/sub");
                    switch (swap) {
                        case SourceSwap::ForLink: fs::create_directory_symlink(outside, sub); break;
                        case SourceSwap::ForPipe: ASSERT_EQ(::mkfifo(sub.c_str(), 0644), 0); ::chmod(sub.c_str(), 0644); break;
                        case SourceSwap::ForFolder:
                            fs::create_directory(sub);
                            ::chmod(sub.c_str(), 0711);
                            break;
                    }
                };
                road.Command(app);
                at = nullptr;
                const fs::path made = tree.path() / "dst/d/sub";
                if (fs::is_directory(fs::symlink_status(made))) {
                    const mode_t mode = FolderModeOf(made) & 07777;
                    if (listing && swap == SourceSwap::ForFolder) {
                        EXPECT_TRUE(mode == 0755 || mode == 0711) << mode;
                    } else {
                        EXPECT_EQ(mode, 0755u);
                    }
                }
            }
        }
    }
}

// A folder the run made (dst/d or dst/d/sub) replaced by another folder at every event:
// nothing is written into the one put in its place, its mode stays, and every file of the
// source stands copied (in the folder made, wherever it went) or the run names something.
TEST_F(MadeFolderModesTest, AFolderPutInThePlaceOfOneMadeGetsNothing) {
    const ScopedUmask umask(022);
    for (const FillRoad& road : kFillRoads) {
        MakeSource(0755);
        events = 0;
        road.Command(app);
        const int count = events;
        for (const char* replaced : {"d", "d/sub"}) {
            for (int n = 1; n <= count; ++n) {
                SCOPED_TRACE(std::string(road.Name) + ", " + replaced + " replaced at event " + std::to_string(n));
                MakeSource(0755);
                const auto before = Holding(tree.path() / "src");
                events = 0;
                bool done = false;
                const size_t boxes = ws.MessageBoxes().size();
                at = [&](int event) {
                    const fs::path place = tree.path() / "dst" / replaced;
                    if (event != n || !fs::is_directory(fs::symlink_status(place))) return;
                    fs::rename(place, tree.path() / "aside/made");
                    fs::create_directory(place);
                    ::chmod(place.c_str(), 0751);
                    std::ofstream(place / "mine") << "kept";
                    done = true;
                };
                road.Command(app);
                at = nullptr;
                if (!done) continue;
                const fs::path place = tree.path() / "dst" / replaced;
                EXPECT_EQ(Holding(place), (std::map<std::string, std::string>{{"mine", "kept"}}));
                EXPECT_EQ(FolderModeOf(place) & 07777, 0751u);
                // Each file is copied, in the folder made (moved aside with what it holds) or
                // below it, or the run named what it left.
                const std::string prefix = std::string(replaced) + "/";
                const auto aside = Holding(tree.path() / "aside/made");
                const auto copied = Holding(tree.path() / "dst");
                bool all = true;
                for (const auto& [name, held] : before) {
                    if (held == "/") continue;
                    const bool below = name.starts_with(prefix);
                    const std::string there = below ? name.substr(prefix.size()) : name;
                    const bool found = below ? aside.contains(there) && aside.at(there) == held
                                             : copied.contains(there) && copied.at(there) == held;
                    all = all && found;
                }
                const bool named = !Results().empty() || ws.MessageBoxes().size() > boxes;
                EXPECT_TRUE(all || named) << "files are missing and nothing is named";
                fs::remove_all(tree.path() / "aside/made");
            }
        }
    }
}

}  // namespace
}  // namespace zarvik::test
