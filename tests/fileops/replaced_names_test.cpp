// A name the user gives up on one drive is replaced, never emptied first: a watcher on its
// folder sees no removal of it at any event, and a rename that fails leaves the old entry
// there (coreutils' tests/mv/atomic.sh holds mv to the same).
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileops/rename_files.h"
#include "fileops/start_operation.h"
#include "fileops_fixture.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

constexpr int16_t kAskedToReplace = 21;

// What inotify told of the folder, in order.
struct FolderEvent {
    uint32_t Mask;
    std::string Name;
};

class FolderWatcher {
public:
    explicit FolderWatcher(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~FolderWatcher() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;
    bool Watching() const { return fd_ >= 0; }
    std::vector<FolderEvent> Events() const {
        std::vector<FolderEvent> events;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                events.push_back({e->mask, e->len > 0 ? std::string(e->name) : std::string()});
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return events;
    }

private:
    int fd_;
};

// Where the events show the name empty: removed, or renamed away without an entry renamed in
// by the same exchange (the two events of one exchange stand side by side).
std::string EmptiedAt(const std::vector<FolderEvent>& events, const std::string& name) {
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].Name != name) continue;
        if (events[i].Mask & IN_DELETE) return "removed at event " + std::to_string(i + 1);
        if (!(events[i].Mask & IN_MOVED_FROM)) continue;
        const auto movedIn = [&](size_t k) { return k < events.size() && events[k].Name == name && (events[k].Mask & IN_MOVED_TO); };
        if (!movedIn(i + 1) && !(i > 0 && movedIn(i - 1))) return "renamed away at event " + std::to_string(i + 1);
    }
    return {};
}

enum class Kind { File, Link, Folder };

class ReplacedNamesTest : public FileOpsTest {};

// A file, a link and a folder take the place of a file on one drive, by the move (into
// another folder) and by the rename (in its own). Where another program takes the entry away
// while the question is asked, the rename fails and the file stays as it was.
TEST_F(ReplacedNamesTest, AReplacedNameNeverStandsEmpty) {
    struct Road {
        const char* Name;
        const char* TargetFolder;  // below src
        std::string TargetName;
        void (*Command)(App&);
    };
    const Road roads[] = {{"the move", "b", "s", InternalMove}, {"the rename", "a", "t", InternalRename}};
    for (const Road& road : roads) {
        for (const Kind kind : {Kind::File, Kind::Link, Kind::Folder}) {
            for (const bool takenAway : {false, true}) {
                SCOPED_TRACE(std::string(road.Name) + (kind == Kind::File ? ", a file" : kind == Kind::Link ? ", a link" : ", a folder") +
                             (takenAway ? ", taken away at the question" : ""));
                fs::remove_all(tree.path() / "src");
                const fs::path source = tree.path() / "src/a/s";
                const fs::path target = tree.path() / "src" / road.TargetFolder / road.TargetName;
                fs::create_directories(source.parent_path());
                fs::create_directories(target.parent_path());
                if (kind == Kind::File) std::ofstream(source) << "new";
                if (kind == Kind::Link) fs::create_symlink("somewhere", source);
                if (kind == Kind::Folder) tree.write("src/a/s/inner", "inner");
                std::ofstream(target) << "old";
                const std::string targetPath = std::string("S:\\") + road.TargetFolder + "\\" + road.TargetName;

                const auto takeAway = [&] {
                    if (takenAway) fs::remove_all(source);
                };
                requester.Answers.clear();
                if (road.Command == &InternalRename) requester.Answers.push_back({kRequestOk, road.TargetName});
                requester.Answers.push_back({kRequestOk, targetPath});
                requester.OnShow = [&] {
                    if (app.RequestType == kAskedToReplace) takeAway();
                };
                ws.OnMessageBox([&](const ui::MessageBoxRequest& m) {
                    if (m.Prompt == app.Language.Text(34)) {
                        takeAway();
                        return ui::mb::Yes;
                    }
                    return ui::mb::OK;
                });
                ShowBoth("S:\\a", std::string("S:\\") + road.TargetFolder);
                Select({"s"});
                FolderWatcher watcher(target.parent_path());
                ASSERT_TRUE(watcher.Watching());
                road.Command(app);
                requester.OnShow = nullptr;

                const std::vector<FolderEvent> events = watcher.Events();
                EXPECT_EQ(EmptiedAt(events, road.TargetName), "") << road.TargetName;
                if (takenAway) {
                    EXPECT_EQ(FileText(target), "old");
                    continue;
                }
                const std::string now = kind == Kind::File   ? FileText(target)
                                        : kind == Kind::Link ? fs::read_symlink(target).string()
                                                             : FileText(target / "inner");
                EXPECT_EQ(now, kind == Kind::File ? "new" : kind == Kind::Link ? "somewhere" : "inner");
                // The file given up is gone, wherever an exchange put it.
                EXPECT_FALSE(fs::exists(fs::symlink_status(source)));
            }
        }
    }
}

}  // namespace
}  // namespace zarvik::test
