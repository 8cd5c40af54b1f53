// Copy, move and delete through their commands, on the trees that cp, mv and rm are tested
// on: private modes, read-only folders, links of every kind, sparse files, extended
// attributes, folders that cannot be listed, paths longer than the host takes, names that
// differ only in case, and a move onto a name that exists. Each case ends in the right tree
// or in a failure the results list, never in a quiet success. Run by the superuser, the
// table runs once more as the user nobody, whom permissions stop.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "fileops/delete_files.h"
#include "fileops/operation_results.h"
#include "fileops/start_operation.h"
#include "operation_fixture.h"
#include "platform/filesystem.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNobodyRun = "ZARVIK_TEST_AS_NOBODY";

enum class Command { Copy, Move, Delete, MoveOnOneDrive };

const char* NameOf(Command c) {
    switch (c) {
        case Command::Copy: return "copy";
        case Command::Move: return "move across drives";
        case Command::Delete: return "delete";
        case Command::MoveOnOneDrive: return "move on one drive";
    }
    return "";
}

unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

std::optional<std::string> Xattr(const fs::path& p, const char* name) {
    char value[256];
    const ssize_t n = ::lgetxattr(p.c_str(), name, value, sizeof value);
    if (n < 0) return std::nullopt;
    return std::string(value, static_cast<size_t>(n));
}

uint64_t Allocated(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_blocks) * 512 : 0;
}

// A chain of directories, each name 200 bytes long, made one level at a time from its
// parent's descriptor (the whole path is longer than the host takes), with files of their
// own modes on every level and a link and a file at the end.
constexpr int kDeepLevels = 40;
const std::string kDeepName(200, 'n');

void MakeDeepTree(const fs::path& top) {
    fs::create_directories(top);
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < kDeepLevels && fd >= 0; ++level) {
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT, level % 2 == 0 ? 0644 : 0600);
        ASSERT_GE(file, 0);
        const std::string data = "level " + std::to_string(level);
        ASSERT_EQ(::write(file, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        ::close(file);
        ::mkdirat(fd, kDeepName.c_str(), level % 3 == 0 ? 0700 : 0755);
        const int next = ::openat(fd, kDeepName.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    const int file = ::openat(fd, "bottom", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "deep", 4), 4);
    ::close(file);
    ASSERT_EQ(::symlinkat("../f", fd, "link"), 0);
    ::close(fd);
}

// What cp -a keeps of each entry below a directory, read one level at a time (neither
// cp -a nor diff -r reaches below the host's path limit): its path with each long name
// written "N", kind, mode, and a file's content and time (to the 100 ns the program's file
// times hold) or a link's target.
void DescribeBelow(int dirFd, const std::string& shown, std::vector<std::string>& out) {
    const int listFd = ::dup(dirFd);
    DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    ASSERT_NE(d, nullptr) << shown;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        struct stat st {};
        ASSERT_EQ(::fstatat(dirFd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0);
        const std::string path = shown + "/" + (n == kDeepName ? "N" : n);
        std::string line = path + " mode " + std::to_string(st.st_mode);
        if (S_ISLNK(st.st_mode)) {
            char target[256];
            const ssize_t length = ::readlinkat(dirFd, n.c_str(), target, sizeof target);
            line += " -> " + std::string(target, static_cast<size_t>(std::max<ssize_t>(length, 0)));
        } else if (S_ISREG(st.st_mode)) {
            const int file = ::openat(dirFd, n.c_str(), O_RDONLY);
            char data[64];
            const ssize_t length = file >= 0 ? ::read(file, data, sizeof data) : -1;
            if (file >= 0) ::close(file);
            line += " " + std::string(data, static_cast<size_t>(std::max<ssize_t>(length, 0))) + " at " +
                    std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec / 100);
        }
        out.push_back(line);
        if (S_ISDIR(st.st_mode)) {
            const int below = ::openat(dirFd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            ASSERT_GE(below, 0) << path;
            DescribeBelow(below, path, out);
            ::close(below);
        }
    }
}

// The tree below `top`; empty when `top` is not there.
std::vector<std::string> DescribeTree(const fs::path& top) {
    std::vector<std::string> out;
    const int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) return out;
    DescribeBelow(fd, "", out);
    ::close(fd);
    return out;
}

class Keeping : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        UseProgressWindow();
        app.Opt.Chunk = 65536;
        app.Opt.DeleteNotEmptyDirs = 1;
    }
    void TearDown() override {
        Reset();
        OperationTest::TearDown();
    }

    // Empties both drives, deep trees and closed folders included.
    void Reset() {
        for (const char* drive : {"src", "dst", "outside"}) {
            const fs::path top = tree.path() / drive;
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(top, fs::directory_options::skip_permission_denied, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
            }
            for (const auto& e : fs::directory_iterator(top, ec)) {
                if (!platform::DeleteTree(platform::FromHostPath(e.path().string()).value_or(""))) fs::remove_all(e.path(), ec);
            }
            fs::create_directories(top);
        }
        requester.Answers.clear();
        requester.Asked.clear();
        requester.Types.clear();
        ws.AnswerMessageBoxes(ui::mb::OK);
    }

    void Run(Command command, const std::vector<std::string>& names) {
        if (command == Command::MoveOnOneDrive) {
            ShowBoth("S:\\a", "S:\\b");
        } else {
            ShowBoth();
        }
        SideState& s = app.Sides[0];
        for (const std::string& n : names) {
            bool found = false;
            for (int32_t i = 0; i <= s.LastEntry; ++i) {
                if (s.DirEntries[static_cast<size_t>(i)].Name != n) continue;
                s.DirEntries[static_cast<size_t>(i)].Selected = kTrue;
                found = true;
            }
            ASSERT_TRUE(found) << n;
        }
        boxesBefore = ws.MessageBoxes().size();
        runsBefore = keptRuns->Runs.size();
        switch (command) {
            case Command::Copy: InternalCopy(app); break;
            case Command::Move:
            case Command::MoveOnOneDrive:
                InternalMove(app);
                break;
            case Command::Delete:
                requester.Answers.emplace_front(kRequestOk, "");
                InternalDelete(app);
                break;
        }
    }

    // The state the command's operation left in the source's entry; -1 when it ran none or
    // the source is not in its list.
    int16_t StateOf(const std::string& source) const {
        if (keptRuns->Runs.size() == runsBefore) return -1;
        const FileOperation& op = *keptRuns->Runs.back();
        for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) {
            if (op.RunningCopyList[static_cast<size_t>(i)].Source == source) return op.RunningCopyList[static_cast<size_t>(i)].State;
        }
        return -1;
    }
    // The run ended with the question to view its results, which lists the failed entries.
    bool ResultsOffered() const {
        for (size_t i = boxesBefore; i < ws.MessageBoxes().size(); ++i) {
            if (ws.MessageBoxes()[i].Prompt.find("View results ?") != std::string::npos) return true;
        }
        return false;
    }
    fs::path Src(const std::string& p) const { return tree.path() / "src" / p; }
    fs::path Dst(const std::string& p) const { return tree.path() / "dst" / p; }
    // Where a source ends up: beside it for a copy, on the other drive otherwise.
    bool Moved(Command c) const { return c == Command::Move; }
    // The command left the selected row as one not finished: still listed, and after a copy
    // still selected.
    bool LeftUnfinished(const std::string& name, Command c) const {
        const SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
        for (int32_t i = 0; i <= s.LastEntry && !IsSet(s.SideEmpty); ++i) {
            const DirEntry& row = s.DirEntries[static_cast<size_t>(i)];
            if (row.Name == name) return c != Command::Copy || IsSet(row.Selected);
        }
        return false;
    }

    size_t boxesBefore = 0;
    size_t runsBefore = 0;
};

struct KeepingCase {
    const char* Name;
    std::vector<Command> Commands;
    const char* NeedsUser;  // why the superuser cannot run it; nullptr when anyone can
    std::function<void()> Make;
    std::vector<std::string> Selected;
    std::function<void(Command)> Check;
};

// Runs every case of the table with both kinds of file access.
TEST_F(Keeping, CopyMoveAndDeleteKeepWhatTheFileHadOrSaySo) {
    const bool superuser = ::geteuid() == 0;
    const std::string outside = (tree.path() / "outside").string();
    const auto write = [&](const std::string& rel, const std::string& data, unsigned mode) {
        tree.write("src/" + rel, data);
        fs::permissions(Src(rel), static_cast<fs::perms>(mode));
    };
    const auto tight = [&](const std::string& rel, unsigned mode) { fs::permissions(Src(rel), static_cast<fs::perms>(mode)); };

    std::string sparseData;
    std::vector<std::string> deepBefore;
    std::string skip;  // why this machine cannot make a case's tree
    const std::vector<KeepingCase> cases = {
        {"modes are the source's, never wider",
         {Command::Copy, Command::Move},
         nullptr,
         [&] {
             write("p", "private", 0600);
             write("d/f", "group", 0640);
             tight("d", 0700);
         },
         {"p", "d"},
         [&](Command c) {
             EXPECT_EQ(ModeOf(Dst("p")), 0600u);
             EXPECT_EQ(Read("dst/p"), "private");
             EXPECT_EQ(ModeOf(Dst("d")), 0700u);
             EXPECT_EQ(ModeOf(Dst("d/f")), 0640u);
             EXPECT_EQ(Read("dst/d/f"), "group");
             EXPECT_EQ(Exists("src/p"), !Moved(c));
             EXPECT_EQ(Exists("src/d"), !Moved(c));
         }},
        {"a read-only folder is copied with what it holds",
         {Command::Copy},
         nullptr,
         [&] {
             write("ro/g", "read-only", 0444);
             tight("ro", 0555);
         },
         {"ro"},
         [&](Command) {
             EXPECT_EQ(ModeOf(Dst("ro")), 0555u);
             EXPECT_EQ(ModeOf(Dst("ro/g")), 0444u);
             EXPECT_EQ(Read("dst/ro/g"), "read-only");
         }},
        {"links are copied as links",
         {Command::Copy, Command::Move},
         nullptr,
         [&] {
             tree.write("outside/target", "outside");
             fs::create_symlink(outside + "/target", Src("absolute"));
             fs::create_symlink("nowhere", Src("dangling"));
             fs::create_directory_symlink(outside, Src("folder"));
             tree.write("src/t/f", "f");
             fs::create_symlink("f", Src("t/relative"));
         },
         {"absolute", "dangling", "folder", "t"},
         [&](Command c) {
             const std::pair<const char*, std::string> links[] = {
                 {"absolute", outside + "/target"}, {"dangling", "nowhere"}, {"folder", outside}, {"t/relative", "f"}};
             for (const auto& [name, target] : links) {
                 ASSERT_TRUE(fs::is_symlink(fs::symlink_status(Dst(name)))) << name;
                 EXPECT_EQ(fs::read_symlink(Dst(name)), target) << name;
                 EXPECT_EQ(Exists(std::string("src/") + name), !Moved(c)) << name;
             }
             EXPECT_EQ(Read("outside/target"), "outside");
         }},
        {"user attributes go along, and no DOS attribute is made up",
         {Command::Copy, Command::Move},
         nullptr,
         [&] {
             write("x", "x", 0644);
             write("plain", "plain", 0644);
             write("hidden", "hidden", 0644);
             if (::setxattr(Src("x").c_str(), "user.note", "kept", 4, 0) != 0) skip = "no user attributes here";
             ASSERT_TRUE(platform::SetFileAttributes("S:\\hidden", platform::kAttrHidden | platform::kAttrArchive));
         },
         {"x", "plain", "hidden"},
         [&](Command) {
             EXPECT_EQ(Xattr(Dst("x"), "user.note"), "kept");
             EXPECT_EQ(Xattr(Dst("x"), "user.DOSATTRIB"), std::nullopt);
             EXPECT_EQ(Xattr(Dst("plain"), "user.DOSATTRIB"), std::nullopt);
             EXPECT_EQ(platform::GetFileAttributes("D:\\hidden").value_or(0) & platform::kAttrHidden, platform::kAttrHidden);
         }},
        {"a read-only file keeps its user attributes too",
         {Command::Copy, Command::Move},
         nullptr,
         [&] {
             write("ro", "ro", 0644);
             if (::setxattr(Src("ro").c_str(), "user.note", "kept", 4, 0) != 0) skip = "no user attributes here";
             tight("ro", 0444);
         },
         {"ro"},
         [&](Command) {
             EXPECT_EQ(Xattr(Dst("ro"), "user.note"), "kept");
             EXPECT_EQ(ModeOf(Dst("ro")), 0444u);
             EXPECT_EQ(Read("dst/ro"), "ro");
         }},
        {"holes stay holes",
         {Command::Copy, Command::Move},
         nullptr,
         [&] {
             tree.write("src/sparse", "");
             fs::resize_file(Src("sparse"), 64 << 20);
             const int fd = ::open(Src("sparse").c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, Pattern(4096).data(), 4096, 1 << 20), 4096);
             ::close(fd);
             if (Allocated(Src("sparse")) > 65536) skip = "this file system keeps no holes";
             sparseData = Read("src/sparse");
         },
         {"sparse"},
         [&](Command) {
             EXPECT_EQ(fs::file_size(Dst("sparse")), uint64_t{64} << 20);
             EXPECT_TRUE(Read("dst/sparse") == sparseData);
             EXPECT_LE(Allocated(Dst("sparse")), uint64_t{65536 + 4096});
         }},
        {"names that differ only in case are two entries, at the top or below a folder",
         {Command::Copy, Command::Move},
         nullptr,
         [&] {
             write("CASE", "upper", 0644);
             write("Case", "mixed", 0644);
             write("tree/\u00e9t\u00e9", "lower", 0644);
             write("tree/\u00c9T\u00c9", "upper", 0644);
             // Letters the host's lookup folds beyond the Latin ones.
             write("tree/\u043f\u0440\u0438\u0432\u0435\u0442", "lower", 0644);
             write("tree/\u041f\u0420\u0418\u0412\u0415\u0422", "upper", 0644);
         },
         {"CASE", "Case", "tree"},
         [&](Command c) {
             // Each of a pair is written under its own name with its own bytes: neither is
             // asked about as the other's target, and neither is left out.
             const std::pair<std::string, std::string> files[] = {
                 {"CASE", "upper"}, {"Case", "mixed"}, {"tree/\u00c9T\u00c9", "upper"}, {"tree/\u00e9t\u00e9", "lower"},
                 {"tree/\u041f\u0420\u0418\u0412\u0415\u0422", "upper"},
                 {"tree/\u043f\u0440\u0438\u0432\u0435\u0442", "lower"}};
             for (const auto& [name, data] : files) {
                 EXPECT_EQ(Read("dst/" + name), data) << name;
                 std::string source = "S:\\" + name;
                 std::replace(source.begin(), source.end(), '/', '\\');
                 EXPECT_EQ(StateOf(source), 0) << name;
                 EXPECT_EQ(Exists("src/" + name), !Moved(c)) << name;
             }
             EXPECT_TRUE(requester.Asked.empty());
             EXPECT_FALSE(ResultsOffered());
         }},
        {"a tree deeper than the host's path limit is done whole",
         {Command::Copy, Command::Move, Command::Delete},
         nullptr,
         [&] {
             MakeDeepTree(Src("deep"));
             deepBefore = DescribeTree(Src("deep"));
         },
         {"deep"},
         [&](Command c) {
             ASSERT_EQ(deepBefore.size(), static_cast<size_t>(kDeepLevels) * 2 + 2);
             // Nothing is asked but the delete's confirmation: no file of the tree meets
             // itself at the target, and no message comes.
             EXPECT_EQ(requester.Types, c == Command::Delete ? std::vector<int16_t>{27} : std::vector<int16_t>{});
             EXPECT_EQ(ws.MessageBoxes().size(), boxesBefore);
             EXPECT_FALSE(ResultsOffered());
             if (c == Command::Delete) {
                 EXPECT_FALSE(Exists("src/deep"));
                 return;
             }
             EXPECT_EQ(DescribeTree(Dst("deep")), deepBefore);
             if (c == Command::Copy) {
                 EXPECT_EQ(DescribeTree(Src("deep")), deepBefore);
             } else {
                 EXPECT_FALSE(Exists("src/deep"));
             }
         }},
        {"a folder nobody may list is reported and keeps its mode",
         {Command::Copy, Command::Move, Command::Delete},
         "the superuser lists every folder",
         [&] {
             write("t/closed/inside", "x", 0644);
             tight("t/closed", 0);
             write("t/open", "o", 0644);
         },
         {"t"},
         [&](Command c) {
             EXPECT_EQ(ModeOf(Src("t/closed")), 0u);
             EXPECT_NE(StateOf("S:\\t\\closed"), 0);
             EXPECT_TRUE(ResultsOffered());
             if (c != Command::Delete) {
                 EXPECT_EQ(Read("dst/t/open"), "o");
                 EXPECT_FALSE(Exists("dst/t/closed/inside"));
             }
             EXPECT_EQ(Exists("src/t/open"), c == Command::Copy);
         }},
        {"a read-only folder keeps what it holds and its mode, and says so",
         {Command::Delete},
         "the superuser writes into read-only folders",
         [&] {
             write("ro/f", "f", 0644);
             tight("ro", 0555);
             requester.Answers = {{kRequestOk, ""}};  // the file that cannot go is skipped
         },
         {"ro"},
         [&](Command) {
             EXPECT_EQ(Read("src/ro/f"), "f");
             EXPECT_EQ(ModeOf(Src("ro")), 0555u);
             EXPECT_NE(StateOf("S:\\ro"), 0);
         }},
        {"a move onto an existing name asks, or says why not",
         {Command::MoveOnOneDrive},
         nullptr,
         [&] {
             write("a/file", "new", 0644);
             write("b/file", "old", 0644);
             write("a/onto-folder", "new", 0644);
             tree.mkdir("src/b/onto-folder");
             write("a/folder/in", "in", 0644);
             write("b/folder", "old", 0644);
             write("a/hard", "same", 0644);
             fs::create_hard_link(Src("a/hard"), Src("b/hard"));
             // The listing shows the folder first, then the files by name. The folder onto
             // a file and the file onto another name of itself are asked about by message
             // boxes, which answer No.
             ws.OnMessageBox([](const ui::MessageBoxRequest&) { return ui::mb::No; });
             requester.Answers = {{kRequestOk, "S:\\b\\file"}, {kRequestOk, "S:\\b\\onto-folder"}};
         },
         {"file", "onto-folder", "folder", "hard"},
         [&](Command) {
             EXPECT_EQ(requester.Types, (std::vector<int16_t>{21, 21}));
             EXPECT_EQ(Read("src/b/file"), "new");
             EXPECT_FALSE(Exists("src/a/file"));
             std::vector<std::string> boxes;
             for (size_t i = boxesBefore; i < ws.MessageBoxes().size(); ++i) boxes.push_back(ws.MessageBoxes()[i].Prompt);
             // The three rows that stayed are counted, as a copy counts its refusals.
             ASSERT_EQ(boxes.size(), 4u);
             boxes.back() = boxes.back().substr(boxes.back().rfind('\r') + 1);
             EXPECT_EQ(boxes, (std::vector<std::string>{app.Language.Text(34), app.Language.Text(33), app.Language.Text(500),
                                                        "(3 items !)"}));
             EXPECT_TRUE(Exists("src/a/onto-folder"));
             EXPECT_TRUE(fs::is_directory(Src("b/onto-folder")));
             EXPECT_EQ(Read("src/a/folder/in"), "in");  // No keeps both
             EXPECT_EQ(Read("src/b/folder"), "old");
             EXPECT_EQ(Read("src/b/hard"), "same");  // both names of the file stay
             EXPECT_EQ(Read("src/a/hard"), "same");
             EXPECT_EQ(fs::hard_link_count(Src("a/hard")), 2u);
         }},
    };

    for (const KeepingCase& c : cases) {
        for (const Command command : c.Commands) {
            for (int plain : {0, 1}) {
                SCOPED_TRACE(testing::Message() << c.Name << ", " << NameOf(command) << (plain != 0 ? ", plain access" : "")
                                                << (superuser ? ", as the superuser" : ", as a user"));
                if (c.NeedsUser != nullptr && superuser) {
                    std::cout << "[ SKIPPED  ] " << c.Name << ": " << c.NeedsUser << "\n";
                    continue;
                }
                Reset();
                app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
                skip.clear();
                c.Make();
                if (!skip.empty()) {
                    std::cout << "[ SKIPPED  ] " << c.Name << ": " << skip << "\n";
                    continue;
                }
                Run(command, c.Selected);
                c.Check(command);
            }
        }
    }
}

// The same table as the user nobody, when the superuser runs the tests.
TEST_F(Keeping, AsAUserWhomPermissionsStop) {
    if (std::getenv(kNobodyRun) != nullptr) GTEST_SKIP() << "this is the run as nobody";
    if (::geteuid() != 0) GTEST_SKIP() << "the table above already runs as a user";
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to switch to the user nobody";
    const std::string filter = "--gtest_filter=Keeping.CopyMoveAndDeleteKeepWhatTheFileHadOrSaySo";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(kNobodyRun, "1", 1);
        ::unsetenv("TMPDIR");
        ::execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", self, filter.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 127) GTEST_SKIP() << "could not run as the user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run as nobody failed; its output is above";
}

}  // namespace
}  // namespace zarvik::test
