#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileops/conflicts.h"
#include "fileops/delete_files.h"
#include "fileops/operation_results.h"
#include "fileops/start_operation.h"
#include "operation_fixture.h"
#include "platform/filesystem.h"
#include "support/faulty_file.h"
#include "support/mount_namespace.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace zarvik::test {
namespace {

// The text with each run of blanks made one, and none at its ends.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += ch;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Deleting through the commands, with the real progress window.
class DeleteTest : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        UseProgressWindow();
    }
    // Shows S: on the left, selects the names and runs the command.
    void DeleteSelected(void (*command)(App&), std::initializer_list<std::string> names) {
        ShowBoth();
        Select(names);
        command(app);
    }
    // A progress window whose files run the callback once they are closed.
    std::unique_ptr<CopyFormWindow> MakeWindow(std::function<void()> onClose) {
        class ClosingFile final : public BlockFile {
        public:
            explicit ClosingFile(std::function<void()> onClose) : onClose_(std::move(onClose)) {}
            ~ClosingFile() override {
                file_.Close();
                onClose_();
            }
            bool Open(std::string_view path, platform::File::Mode mode) { return file_.Open(path, mode); }
            bool OpenBelow(platform::EntryBelow& entry) { return file_.OpenBelow(entry); }
            int64_t Read(void* buffer, size_t bytes) override { return file_.Read(buffer, bytes); }
            int64_t Write(const void* buffer, size_t bytes) override { return file_.Write(buffer, bytes); }
            bool Seek(int64_t position) override { return file_.Seek(position); }
            int64_t Position() const override { return file_.Position(); }
            bool Reopen(std::string_view path) override { return file_.Reopen(path); }

        private:
            std::function<void()> onClose_;
            PlatformBlockFile file_;
        };
        auto w = std::make_unique<CopyFormWindow>(app);
        w->Form().OpenFile = [onClose](std::string_view path, platform::File::Mode mode) -> std::unique_ptr<BlockFile> {
            auto file = std::make_unique<ClosingFile>(onClose);
            if (!file->Open(path, mode)) return nullptr;
            return file;
        };
        w->Form().OpenFileBelow = [onClose](platform::EntryBelow& entry) -> std::unique_ptr<BlockFile> {
            auto file = std::make_unique<ClosingFile>(onClose);
            if (!file->OpenBelow(entry)) return nullptr;
            return file;
        };
        return w;
    }
    // The result line of the last operation's entry of `source`.
    std::string ResultLineOf(const std::string& source) const {
        const FileOperation& op = LastRun();
        for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) {
            const CopyListEntry& e = op.RunningCopyList[static_cast<size_t>(i)];
            if (e.Source == source) return ResultLine(app, e);
        }
        return source + " is not in the work list";
    }
};

// The whole tree goes, files before their directories; a read-only file the user keeps
// keeps its directories too, and nothing else.
TEST_F(DeleteTest, ATreeGoesDeepestFirst) {
    tree.write("src/t/a", "a");
    tree.write("src/t/s/b", "b");
    tree.write("src/t/s/u/c", "c");
    tree.write("src/t/k/ro", "ro");
    ASSERT_TRUE(platform::SetFileAttributes("S:\\t\\k\\ro", platform::kAttrReadOnly));
    requester.Answers = {{kRequestOk, ""}, {kRequestYes, ""}, {kRequestNo, ""}};  // confirm, not empty, read-only
    DeleteSelected(&InternalDelete, {"t"});
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{27, 22, 23}));
    EXPECT_TRUE(requester.Asked[0].starts_with(app.Language.Text(20) + "\r(Selected: "));
    EXPECT_EQ(Read("src/t/k/ro"), "ro");
    EXPECT_FALSE(Exists("src/t/a"));
    EXPECT_FALSE(Exists("src/t/s"));
    EXPECT_EQ(StateOf("S:\\t\\k\\ro"), kStateReadOnlySkipped);
    EXPECT_EQ(StateOf("S:\\t\\s\\u\\c"), 0);
}

// As an ordinary user, the delete removes an empty folder closed to its owner (`mkdir -m0`)
// and one its owner may not read (`mkdir -p -m a-r a/unreadable`), as `rm -rf` removes both
// (coreutils' tests/rm/empty-inacc.sh): the removal of an empty folder asks nothing of its own
// mode. The delete of a list and the quick delete, the folder selected or found below one.
TEST_F(DeleteTest, AnOrdinaryUsersDeleteRemovesEmptyInaccessibleFoldersAsRmDoes) {
    namespace fs = std::filesystem;
    const OrdinaryUserRun run = RunAsOrdinaryUser({tree.path()}, [&] {
        for (void (*command)(App&) : {&InternalDelete, &InternalDeleteQuick}) {
            SCOPED_TRACE(command == &InternalDelete ? "the delete" : "the quick delete");
            ASSERT_EQ(::mkdir((tree.path() / "src/inacc").c_str(), 0), 0);
            tree.mkdir("src/a");
            ASSERT_EQ(::mkdir((tree.path() / "src/a/unreadable").c_str(), 0333), 0);
            tree.mkdir("by-rm");
            ASSERT_EQ(::mkdir((tree.path() / "by-rm/inacc").c_str(), 0), 0);
            tree.mkdir("by-rm/a");
            ASSERT_EQ(::mkdir((tree.path() / "by-rm/a/unreadable").c_str(), 0333), 0);
            ASSERT_EQ(std::system(("rm -rf '" + tree.str() + "/by-rm/inacc' '" + tree.str() + "/by-rm/a'").c_str()), 0);
            ASSERT_FALSE(fs::exists(tree.path() / "by-rm/a"));
            requester.Answers = {{kRequestOk, ""}, {kRequestYes, ""}};  // confirm, not empty
            DeleteSelected(command, {"inacc", "a"});
            EXPECT_FALSE(fs::exists(fs::symlink_status(tree.path() / "src/inacc")));
            EXPECT_FALSE(fs::exists(fs::symlink_status(tree.path() / "src/a")));
            std::error_code ec;
            fs::remove_all(tree.path() / "by-rm", ec);
            for (const char* left : {"src/inacc", "src/a/unreadable"}) ::chmod((tree.path() / left).c_str(), 0700);
            fs::remove_all(tree.path() / "src/inacc", ec);
            fs::remove_all(tree.path() / "src/a", ec);
        }
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

// The progress window of a delete, which walks its list from the end: the count says how many
// entries are done, up to the whole; the bytes never go below zero (a folder's size marks
// it as a folder); the overall bar moves from 0 to 100 % with the entries, also when all the
// bytes lie in the first file deleted; the file's bar is full once its file is gone. Read at
// the start, the middle and the end, on a flat folder and on a chain of folders with one
// file at its bottom.
TEST_F(DeleteTest, TheProgressCountsWhatIsDoneUpToTheWhole) {
    struct Case {
        std::string Name;
        std::function<void()> Make;
        // The count, the bytes, the file's bar and the whole's, after the first entry, the
        // middle one and the last.
        std::vector<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {"flat",
         [this] {
             for (int i = 0; i < 39; ++i) tree.write("src/flat/f" + std::to_string(i), std::string(100, 'x'));
         },
         {"1 /40 | 100 / 3,900 | 100% | 2%", "20 /40 | 2,000 / 3,900 | 100% | 50%",
          "40 /40 | 3,900 / 3,900 | 100% | 100%"}},
        {"chain",
         [this] { std::ofstream(MakeFolderChain(tree.path() / "src/chain", "d", 59) / "f") << "1234567"; },
         {"1 /61 | 7 / 7 | 100% | 1%", "31 /61 | 7 / 7 | 100% | 50%", "61 /61 | 7 / 7 | 100% | 100%"}},
        {"empty",
         [this] {
             for (int i = 0; i < 39; ++i) tree.write("src/empty/f" + std::to_string(i), "");
         },
         {"1 /40 | 0 / 1 | 100% | 2%", "20 /40 | 0 / 1 | 100% | 50%", "40 /40 | 0 / 1 | 100% | 100%"}},
    };
    CopyFormWindow& progress = UseProgressWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make();
        std::vector<std::string> counts, seen;
        ws.OnDoEvents([&] {
            FormCopy& f = progress.Form();
            if (!f.Visible()) return;
            counts.push_back(f.LabelCopy[6].Caption());
            // The blanks that the number texts begin with do not matter here.
            seen.push_back(Squeezed(f.LabelCopy[6].Caption() + " | " + f.LabelCopy[5].Caption() + " | " +
                                    f.Label1[0].Caption() + " | " + f.Label1[1].Caption()));
        });
        app.Answers.DeleteConfirmed = kTrue;
        app.Opt.DeleteNotEmptyDirs = 1;
        DeleteSelected(&InternalDelete, {c.Name});
        ws.OnDoEvents(nullptr);
        EXPECT_FALSE(Exists("src/" + c.Name));
        ASSERT_GE(seen.size(), 3u);
        // One report for each entry, counted from one upwards.
        const size_t whole = counts.size();
        std::vector<std::string> upwards;
        for (size_t i = 1; i <= whole; ++i) upwards.push_back(std::to_string(i) + " /" + std::to_string(whole));
        EXPECT_EQ(counts, upwards);
        EXPECT_EQ((std::vector<std::string>{seen.front(), seen[(whole - 1) / 2], seen.back()}), c.Expected);
    }
}

// No keeps a non-empty directory with its contents and the next one is asked again; None
// keeps every further one; the confirmation's No deletes nothing.
TEST_F(DeleteTest, NonEmptyDirectoriesAreAskedAbout) {
    struct Case {
        std::vector<int16_t> Answers;  // after the confirmation
        bool FirstStays, SecondStays;
        size_t Asked;
    };
    const Case cases[] = {
        {{kRequestNo, kRequestYes}, true, false, 2},
        {{kRequestNone}, true, true, 1},
        {{kRequestAll}, false, false, 1},
        {{kRequestCancel}, true, true, 1},
    };
    for (const Case& c : cases) {
        tree.write("src/d1/f", "1");
        tree.write("src/d2/g", "2");
        requester.Answers = {{kRequestOk, ""}};
        for (int16_t a : c.Answers) requester.Answers.emplace_back(a, "");
        requester.Types.clear();
        DeleteSelected(&InternalDelete, {"d1", "d2"});
        EXPECT_EQ(requester.Types.size(), 1 + c.Asked);
        EXPECT_EQ(Exists("src/d1/f"), c.FirstStays);
        EXPECT_EQ(Exists("src/d2/g"), c.SecondStays);
    }
    requester.Answers = {{kRequestNo, ""}};
    DeleteSelected(&InternalDelete, {"d1"});
    EXPECT_TRUE(Exists("src/d1/f"));
}

// With the filter box ticked, a selected directory loses the matching files and keeps
// every directory.
TEST_F(DeleteTest, TheFilterKeepsDirectories) {
    tree.write("src/d/x.txt", "x");
    tree.write("src/d/y.bin", "y");
    tree.write("src/d/s/z.txt", "z");
    app.Opt.FilterPattern = "*.txt";
    filterOn = true;
    app.Opt.DeleteNotEmptyDirs = 1;
    requester.Answers = {{kRequestOk, ""}};
    DeleteSelected(&InternalDelete, {"d"});
    EXPECT_FALSE(Exists("src/d/x.txt"));
    EXPECT_FALSE(Exists("src/d/s/z.txt"));
    EXPECT_TRUE(Exists("src/d/y.bin"));
    EXPECT_TRUE(std::filesystem::is_directory(tree.path() / "src/d/s"));
}

// The secure deletes write zeros over the whole file or its first 32768 bytes; the file is
// looked at when it is closed, just before it is deleted.
TEST_F(DeleteTest, SecureDeleteOverwritesBeforeTheUnlink) {
    const std::string original = Pattern(100000);
    for (void (*command)(App&) : {&InternalDeleteSecure, &InternalDeleteSecureFast}) {
        tree.write("src/s", original);
        std::string seen;
        app.FileOps = std::make_unique<FileOperationsProvider>(app, MakeWindow([&] { seen = Read("src/s"); }));
        requester.Answers = {{kRequestOk, ""}};
        DeleteSelected(command, {"s"});
        EXPECT_FALSE(Exists("src/s"));
        ASSERT_EQ(seen.size(), original.size());
        const size_t zeros = command == &InternalDeleteSecure ? original.size() : 32768;
        EXPECT_EQ(seen.substr(0, zeros), std::string(zeros, '\0'));
        EXPECT_EQ(seen.substr(zeros), original.substr(zeros));
    }
}

// Zeros go over no file that keeps another name: what that name holds stays as it was, in a
// folder of the selection as for a selected row; only the deleted name goes, and the user is
// told which files kept their data so.
TEST_F(DeleteTest, SecureDeleteLeavesAnotherNameOfTheFileAsItWas) {
    const std::string original = Pattern(100000);
    app.Opt.DeleteNotEmptyDirs = 1;
    for (void (*command)(App&) : {&InternalDeleteSecure, &InternalDeleteSecureFast}) {
        tree.write("src/s", original);
        tree.write("src/d/inner", original);
        std::filesystem::remove(tree.path() / "dst/kept");
        std::filesystem::remove(tree.path() / "dst/kept inner");
        std::filesystem::create_hard_link(tree.path() / "src/s", tree.path() / "dst/kept");
        std::filesystem::create_hard_link(tree.path() / "src/d/inner", tree.path() / "dst/kept inner");
        tree.write("src/alone", original);
        requester.Answers = {{kRequestOk, ""}};
        const size_t said = ws.MessageTexts().size();
        DeleteSelected(command, {"s", "d", "alone"});
        EXPECT_FALSE(Exists("src/s") || Exists("src/d") || Exists("src/alone"));
        EXPECT_TRUE(Read("dst/kept") == original);
        EXPECT_TRUE(Read("dst/kept inner") == original);
        ASSERT_EQ(ws.MessageTexts().size(), said + 1);
        EXPECT_EQ(ws.MessageTexts().back(), "Not overwritten with zeros: another name (a hard link) keeps the data of "
                                            "each file below, which stays readable there:\rS:\\s\rS:\\d\\inner");
    }
}

// Runs `run` with each secure delete.
void SecureDeleteEach(const std::function<void(void (*)(App&))>& run) {
    for (void (*command)(App&) : {&InternalDeleteSecure, &InternalDeleteSecureFast}) {
        SCOPED_TRACE(command == &InternalDeleteSecure ? "secure" : "secure fast");
        run(command);
    }
}

// The flags of the file at `path` get `flags` added (FS_IOC_SETFLAGS): false where the file
// system or the user may not.
bool AddFlags(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int now = 0;
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0 && (now |= flags, ::ioctl(fd, FS_IOC_SETFLAGS, &now) == 0);
    if (fd >= 0) ::close(fd);
    return set;
}
void DropFlags(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int now = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0) {
        now &= ~(FS_IMMUTABLE_FL | FS_APPEND_FL);
        ::ioctl(fd, FS_IOC_SETFLAGS, &now);
    }
    if (fd >= 0) ::close(fd);
}

// As an ordinary user, a file of one name (0444) in a folder closed to him (0555): zeros go
// over no file that its removal would then leave; it stays whole, with its own mode, and its
// removal's error is named in the report, as `rm -f` leaves it and names it. Where the folder
// closes only once zeros went over the file, the report says that it was overwritten and not
// removed, never skipped. The file had its owner's write permission for the overwrite alone.
TEST_F(DeleteTest, ASecureDeleteOverwritesOnlyWhatItCanThenRemove) {
    struct Case {
        std::string Name;
        bool ClosedBefore;  // else closed as the overwritten file is closed
        int16_t State;
        std::string Said;
    };
    const std::vector<Case> cases = {
        {"closed before", true, kStateNotRemoved, ": Could not be removed, left whole (no zeros written over it): "},
        {"closed after the zeros", false, kStateOverwrittenNotRemoved, ": Overwritten with zeros, but could not be removed: "},
    };
    const std::string original = Pattern(70000);
    const std::filesystem::path d = tree.path() / "src/d";
    const OrdinaryUserRun run = RunAsOrdinaryUser({tree.path()}, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            SecureDeleteEach([&](void (*command)(App&)) {
                tree.write("src/d/g", original);
                ASSERT_EQ(::chmod((d / "g").c_str(), 0444), 0);
                if (c.ClosedBefore) {
                    ASSERT_EQ(::chmod(d.c_str(), 0555), 0);
                }
                UseProgressWindow(MakeWindow([&] { ::chmod(d.c_str(), 0555); }));
                app.Opt.AlwaysIgnoreReadOnly = 1;
                app.Opt.DeleteNotEmptyDirs = 1;
                requester.Answers = {{kRequestOk, ""}, {kRequestNo, ""}};  // confirm, skip the error
                DeleteSelected(command, {"d"});
                const size_t zeros = command == &InternalDeleteSecure ? original.size() : 32768;
                EXPECT_EQ(Read("src/d/g"),
                          c.ClosedBefore ? original : std::string(zeros, '\0') + original.substr(zeros));
                struct stat st {};
                ASSERT_EQ(::stat((d / "g").c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0444u);
                EXPECT_EQ(StateOf("S:\\d\\g"), c.State);
                EXPECT_EQ(ResultLineOf("S:\\d\\g"), "S:\\d\\g" + c.Said + "Permission denied (Permission denied)");
                ::chmod(d.c_str(), 0755);
                std::filesystem::remove_all(d);
            });
        }
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

// The same where a flag keeps the file or its folder (root alone may set one: as root, zeros
// would go through every permission and only the unlink would fail), and where the file is a
// mount point (a file bound over it in a mount namespace of the test's own): what is behind
// the name stays as it was.
TEST_F(DeleteTest, ASecureDeleteLeavesWholeAFileAFlagOrAMountKeeps) {
    namespace fs = std::filesystem;
    const std::string original = Pattern(70000);
    struct Case {
        std::string Name;
        std::function<bool()> Keep;  // false where this system cannot
        std::string Error;
    };
    const fs::path d = tree.path() / "src/d";
    const std::vector<Case> cases = {
        {"an immutable file", [&] { return AddFlags(d / "g", FS_IMMUTABLE_FL); }, "Permission denied (Operation not permitted)"},
        {"an append-only folder", [&] { return AddFlags(d, FS_APPEND_FL); }, "Permission denied (Operation not permitted)"},
        {"a mount point", [&] {
             return ::mount((tree.path() / "outside").c_str(), (d / "g").c_str(), nullptr, MS_BIND, nullptr) == 0;
         },
         "File already open (Device or resource busy)"},
    };
    constexpr int kCannotKeep = 78;
    std::string notRun;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto status = InOwnMountNamespace([&] {
            SecureDeleteEach([&](void (*command)(App&)) {
                tree.write("src/d/g", original);
                tree.write("outside", original);
                if (!c.Keep()) std::_Exit(kCannotKeep);
                app.Opt.AlwaysIgnoreReadOnly = 1;
                app.Opt.DeleteNotEmptyDirs = 1;
                requester.Answers = {{kRequestOk, ""}, {kRequestNo, ""}};
                DeleteSelected(command, {"d"});
                EXPECT_EQ(Read("src/d/g"), original);
                EXPECT_EQ(Read("outside"), original);
                EXPECT_EQ(StateOf("S:\\d\\g"), kStateNotRemoved);
                EXPECT_EQ(ResultLineOf("S:\\d\\g"),
                          "S:\\d\\g: Could not be removed, left whole (no zeros written over it): " + c.Error);
                ::umount2((d / "g").c_str(), MNT_DETACH);
                DropFlags(d / "g");
                DropFlags(d);
                fs::remove_all(d);
            });
        });
        DropFlags(d / "g");
        DropFlags(d);
        if (!status || *status == kCannotKeep) {
            notRun += c.Name + (status ? ": this system may not set it; " : ": no mount namespace here; ");
            continue;
        }
        EXPECT_EQ(*status, 0);
    }
    if (!notRun.empty()) GTEST_SKIP() << notRun;
}

// The files of a folder go side by side with the walk through the list; one whose unlink fails
// there is tried again in its turn and named, never taken for gone. As an ordinary user, a
// folder of many files that he may not write to beside one that he may.
TEST_F(DeleteTest, FilesThatCannotGoAreNamedAmongManyThatGo) {
    const OrdinaryUserRun run = RunAsOrdinaryUser({tree.path()}, [&] {
        for (int i = 0; i < 150; ++i) {
            tree.write("src/t/closed/f" + std::to_string(i), "c");
            tree.write("src/t/open/f" + std::to_string(i), "o");
        }
        ASSERT_EQ(::chmod((tree.path() / "src/t/closed").c_str(), 0555), 0);
        app.Opt.DeleteNotEmptyDirs = 1;
        requester.Answers = {{kRequestOk, ""}, {kRequestAll, ""}};  // confirm, skip every error
        DeleteSelected(&InternalDelete, {"t"});
        EXPECT_FALSE(Exists("src/t/open"));
        for (int i = 0; i < 150; ++i) {
            const std::string name = "f" + std::to_string(i);
            EXPECT_TRUE(Exists("src/t/closed/" + name)) << name;
            EXPECT_EQ(StateOf("S:\\t\\closed\\" + name), kStateSkipped) << name;
        }
        ::chmod((tree.path() / "src/t/closed").c_str(), 0755);
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

// A chain of folders of ten files each, whose files go ahead of the walk through the list: the
// results are still taken in the list's order. The read-only file halfway is asked about in its
// turn and kept with the folders above it, a file gone since the walk is named missing, the
// files above the kept one go; a Cancel given at the question leaves every entry above it
// either gone and done or there and skipped, never one without the other.
TEST_F(DeleteTest, AChainsFilesAreSettledInTheListsOrder) {
    constexpr size_t kChainDepth = 60;
    constexpr size_t kReadOnly = 20;
    constexpr size_t kGone = 40;
    // The folder `depth` levels down the chain (1 is its top), on the host and in the program.
    const auto host = [](size_t depth) {
        std::string p = "src";
        for (size_t i = 0; i < depth; ++i) p += "/c";
        return p;
    };
    const auto program = [](size_t depth) {
        std::string p = "S:";
        for (size_t i = 0; i < depth; ++i) p += "\\c";
        return p;
    };
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        test::MakeFolderChain(tree.path() / "src", "c", kChainDepth, "f");
        // Nine more files in each folder: a folder of a few goes no road but the walk's.
        for (size_t depth = 1; depth <= kChainDepth; ++depth) {
            for (int k = 0; k < 9; ++k) tree.write(host(depth) + "/g" + std::to_string(k), "g");
        }
        ASSERT_TRUE(platform::SetFileAttributes(program(kReadOnly) + "\\f", platform::kAttrReadOnly));
        requester.Answers = {{kRequestOk, ""}, {kRequestYes, ""}, {kRequestNo, ""}};  // confirm, not empty, read-only
        requester.Types.clear();
        requester.OnShow = [&] {
            // The list is made when the question about the full folder comes.
            if (requester.Types.size() == 1) std::filesystem::remove(tree.path() / host(kGone) / "f");
            if (requester.Types.size() == 2 && cancel) CancelRunningOperation(app);
        };
        DeleteSelected(&InternalDelete, {"c"});
        EXPECT_EQ(requester.Types, (std::vector<int16_t>{27, 22, 23}));
        EXPECT_EQ(StateOf(program(kGone) + "\\f"), kStateSourceMissing);
        // Cancelled at its question, it is skipped as the rest.
        EXPECT_EQ(StateOf(program(kReadOnly) + "\\f"), cancel ? kStateSkipped : kStateReadOnlySkipped);
        EXPECT_EQ(Read(host(kReadOnly) + "/f"), std::to_string(kReadOnly));
        EXPECT_FALSE(Exists(host(kReadOnly + 1)));
        for (size_t depth = kReadOnly + 1; depth <= kChainDepth; ++depth) {
            if (depth != kGone) {
                EXPECT_EQ(StateOf(program(depth) + "\\f"), 0) << depth;
            }
            EXPECT_EQ(StateOf(program(depth) + "\\g0"), 0) << depth;
        }
        EXPECT_FALSE(Exists(host(kReadOnly) + "/g0"));
        for (size_t depth = 1; depth < kReadOnly; ++depth) {
            for (const std::string name : {"f", "g0", "g8"}) {
                const std::string file = host(depth) + "/" + name;
                const int16_t state = StateOf(program(depth) + "\\" + name);
                if (cancel) {
                    EXPECT_EQ(state, Exists(file) ? kStateSkipped : 0) << depth << name;
                    if (Exists(file)) {
                        EXPECT_EQ(Read(file), name == "f" ? std::to_string(depth) : "g");
                    }
                } else {
                    EXPECT_FALSE(Exists(file)) << depth << name;
                    EXPECT_EQ(state, 0) << depth << name;
                }
            }
        }
        // The folders above the kept file stay: each holds it.
        EXPECT_TRUE(Exists(host(kReadOnly)));
        test::RemoveFolderChain(tree.path() / "src", "c");
        requester.OnShow = nullptr;
    }
}

// None to the read-only question keeps this file and every later read-only one without
// asking again; the option to ignore read-only flags asks nothing.
TEST_F(DeleteTest, ReadOnlyNoneKeepsEveryReadOnlyFile) {
    for (int16_t ignore : {0, 1}) {
        app.Opt.AlwaysIgnoreReadOnly = ignore;
        for (const char* name : {"r1", "r2"}) {
            tree.write(std::string("src/") + name, name);
            ASSERT_TRUE(platform::SetFileAttributes(std::string("S:\\") + name, platform::kAttrReadOnly));
        }
        tree.write("src/w", "w");
        requester.Answers = {{kRequestOk, ""}, {kRequestNone, ""}};
        requester.Types.clear();
        app.Answers.SkipAllReadOnly = kFalse;
        DeleteSelected(&InternalDelete, {"r1", "r2", "w"});
        EXPECT_FALSE(Exists("src/w"));
        if (ignore == 0) {
            EXPECT_EQ(requester.Types, (std::vector<int16_t>{27, 23}));
            EXPECT_TRUE(Exists("src/r1") && Exists("src/r2"));
            EXPECT_EQ(StateOf("S:\\r1"), kStateReadOnlySkipped);
            EXPECT_EQ(StateOf("S:\\r2"), kStateReadOnlySkipped);
        } else {
            EXPECT_EQ(requester.Types, (std::vector<int16_t>{27}));
            EXPECT_FALSE(Exists("src/r1") || Exists("src/r2"));
        }
    }
}

// A link to a directory goes as a link: nothing it leads to is touched, by the delete
// operation and by the quick delete.
TEST_F(DeleteTest, LinksToDirectoriesAreNeverFollowed) {
    tree.write("outside/keep", "keep");
    for (void (*command)(App&) : {&InternalDelete, &InternalDeleteQuick}) {
        tree.mkdir("src/d");
        std::filesystem::create_directory_symlink(tree.path() / "outside", tree.path() / "src/link");
        std::filesystem::create_directory_symlink(tree.path() / "outside", tree.path() / "src/d/inner");
        requester.Answers = {{kRequestOk, ""}, {kRequestYes, ""}};
        DeleteSelected(command, {"link", "d"});
        EXPECT_FALSE(Exists("src/link"));
        EXPECT_FALSE(Exists("src/d"));
        EXPECT_EQ(Read("outside/keep"), "keep");
    }
}

// A file that went between the walk that listed it and its turn is reported as missing, not
// as a failure, and the rest of the tree goes on as before.
TEST_F(DeleteTest, AFileGoneSinceTheWalkIsMissingNotAFailure) {
    tree.write("src/t/gone", "g");
    tree.write("src/t/stays/b", "b");
    requester.Answers = {{kRequestOk, ""}, {kRequestYes, ""}};  // confirm, not empty
    requester.OnShow = [&] {
        if (requester.Types.size() == 1) std::filesystem::remove(tree.path() / "src/t/gone");
    };
    DeleteSelected(&InternalDelete, {"t"});
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{27, 22}));
    EXPECT_EQ(StateOf("S:\\t\\gone"), kStateSourceMissing);
    EXPECT_EQ(StateOf("S:\\t\\stays\\b"), 0);
    EXPECT_FALSE(Exists("src/t"));
}

// A file that cannot be unlinked is reported as kept, never as deleted.
TEST_F(DeleteTest, AFailedUnlinkIsAFailure) {
    tree.mkdir("src/dir");
    FileOperation context = CommandContext(app);
    std::string path = "S:\\dir";
    EXPECT_EQ(KillFile(app, context, path), kKillFailed);
    EXPECT_TRUE(IsSet(app.SkipCurrent));
    EXPECT_TRUE(std::filesystem::is_directory(tree.path() / "src/dir"));
}

// A file whose directory refuses the unlink (permission denied) brings the question with a
// retry: Yes, once the directory lets go, deletes it; OK keeps it, listed as skipped.
TEST_F(DeleteTest, YesToTheRetryQuestionDeletesTheFileAgain) {
    const std::filesystem::path dir = tree.path() / "src/d";
    // Root passes every permission: the directory is made immutable for it instead.
    const bool root = ::geteuid() == 0;
    const auto lock = [&](bool on) {
        if (root) {
            const std::string flag = on ? "+i" : "-i";
            return std::system(("chattr " + flag + " '" + dir.string() + "' 2>/dev/null").c_str()) == 0;
        }
        // The unlock after a retry that deleted the directory finds nothing to unlock.
        std::error_code gone;
        std::filesystem::permissions(dir,
                                     on ? std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                                        : std::filesystem::perms::owner_all,
                                     gone);
        return !gone;
    };
    for (const int16_t answer : {kRequestYes, kRequestOk}) {
        SCOPED_TRACE(answer);
        tree.write("src/d/f", "f");
        if (!lock(true)) GTEST_SKIP() << "cannot lock a directory here";
        struct Unlock {
            std::function<bool(bool)> Lock;
            ~Unlock() { Lock(false); }
        } unlock{lock};
        requester.Types.clear();
        // Confirm, delete the full directory, then the answer to the error.
        requester.Answers = {{kRequestOk, ""}, {kRequestYes, ""}, {answer, ""}};
        requester.OnShow = [&] {
            if (requester.Types.size() == 2) lock(false);
        };
        app.Answers.DeleteConfirmed = kFalse;
        DeleteSelected(&InternalDelete, {"d"});
        EXPECT_EQ(requester.Types, (std::vector<int16_t>{27, 22, 24}));
        const bool retried = answer == kRequestYes;
        EXPECT_EQ(Exists("src/d"), !retried);
        EXPECT_EQ(StateOf("S:\\d\\f"), retried ? 0 : kStateSkipped);
    }
}

// The quick delete asks about read-only files only, answers living for the command.
TEST_F(DeleteTest, QuickDeleteAsksAboutReadOnlyFiles) {
    tree.write("src/q/a", "a");
    tree.write("src/q/ro1", "1");
    tree.write("src/q/s/ro2", "2");
    ASSERT_TRUE(platform::SetFileAttributes("S:\\q\\ro1", platform::kAttrReadOnly));
    ASSERT_TRUE(platform::SetFileAttributes("S:\\q\\s\\ro2", platform::kAttrReadOnly));
    requester.Answers = {{kRequestOk, ""}, {kRequestNone, ""}};
    DeleteSelected(&InternalDeleteQuick, {"q"});
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{27, 23}));
    EXPECT_FALSE(Exists("src/q/a"));
    EXPECT_TRUE(Exists("src/q/ro1"));
    EXPECT_TRUE(Exists("src/q/s/ro2"));
}

// A directory swapped for a link to outside while the deletion runs leads it nowhere: the
// delete operation and the quick delete leave everything outside as it was. Round after
// round for about a second each, against a thread that keeps swapping; ZARVIK_RACE_SECONDS
// makes it a longer stress run (thousands of rounds) outside the suite.
TEST_F(DeleteTest, ADirectorySwappedForALinkLeadsNowhere) {
    const char* seconds = std::getenv("ZARVIK_RACE_SECONDS");
    const auto length = std::chrono::milliseconds(seconds != nullptr ? std::atoi(seconds) * 1000 : 1200);
    namespace fs = std::filesystem;
    constexpr int kFiles = 24;
    for (int i = 0; i < kFiles; ++i) tree.write("outside/f" + std::to_string(i), "keep");
    app.Opt.DeleteNotEmptyDirs = 1;
    const fs::path d = tree.path() / "src/t/d";
    const fs::path aside = tree.path() / "src/t/aside";
    for (void (*command)(App&) : {&InternalDelete, &InternalDeleteQuick}) {
        int rounds = 0;
        const auto until = std::chrono::steady_clock::now() + length;
        while (std::chrono::steady_clock::now() < until) {
            for (int i = 0; i < kFiles; ++i) tree.write("src/t/d/f" + std::to_string(i), "x");
            std::atomic<bool> stop{false};
            std::thread racer([&] {
                std::error_code ec;
                while (!stop) {
                    if (fs::is_directory(fs::symlink_status(d)) && (fs::rename(d, aside, ec), !ec)) {
                        fs::create_directory_symlink(tree.path() / "outside", d, ec);
                        std::this_thread::yield();
                        if (fs::is_symlink(fs::symlink_status(d))) fs::remove(d, ec);
                        fs::rename(aside, d, ec);
                    }
                    std::this_thread::yield();
                }
            });
            requester.Answers = {{kRequestOk, ""}};
            DeleteSelected(command, {"t"});
            stop = true;
            racer.join();
            for (int i = 0; i < kFiles; ++i) ASSERT_EQ(Read("outside/f" + std::to_string(i)), "keep") << rounds;
            std::error_code ec;
            fs::remove_all(tree.path() / "src/t", ec);
            ++rounds;
        }
        EXPECT_GT(rounds, 10);
        if (seconds != nullptr) std::printf("%d rounds\n", rounds);
    }
}

}  // namespace
}  // namespace zarvik::test
