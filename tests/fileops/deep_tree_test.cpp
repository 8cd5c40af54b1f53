// Trees as deep as the file system holds, on every road that goes below the selection: each
// is done whole, as cp -a, mv and rm -r do it; a bind mount that leads back up is named, not
// followed; and a tree that grows while it is walked ends the walk all the same, and the
// progress window's Cancel stops it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirwindows/dir_sizes.h"
#include "fileops/attributes.h"
#include "fileops/compare_files.h"
#include "fileops/compare_then.h"
#include "fileops/delete_files.h"
#include "fileops/fill_files.h"
#include "fileops/operation_results.h"
#include "fileops/search_files.h"
#include "fileops/shell_commands.h"
#include "fileops/start_operation.h"
#include "fileops/touch_files.h"
#include "tools/file_checksums.h"
#include "tools/form_search.h"
#include "platform/filesystem.h"
#include "shared/clock.h"
#include "operation_fixture.h"
#include "support/hang_guard.h"
#include "support/mount_namespace.h"
#include "support/temp_dir.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kDepth = 3000;
// The bytes of the chain's files: each holds its depth as text.
constexpr double kChainBytes = 9 * 1 + 90 * 2 + 900 * 3 + 2001 * 4;
// The most descriptors a road holds open at once, beyond what was open before it, however deep
// the tree: an operation holds several walks and ways (sources, targets, the folders it makes),
// each a few folders.
constexpr size_t kMostHeldByARoad = 30;

// The descriptors this process has open; the most there can be where they cannot be counted
// (the limit of open files is reached), so that a check of them fails.
size_t OpenDescriptors() {
    std::error_code error;
    size_t n = 0;
    for (fs::directory_iterator at("/proc/self/fd", error), end; !error && at != end; at.increment(error)) ++n;
    return error ? SIZE_MAX : n - 1;  // the listing's own left out
}

// The limit of open files lowered while it lives, as `ulimit -n` lowers it for a shell, and put
// back after.
class FewOpenFiles {
public:
    explicit FewOpenFiles(rlim_t most) {
        set_ = ::getrlimit(RLIMIT_NOFILE, &before_) == 0;
        rlimit few = before_;
        few.rlim_cur = std::min(most, before_.rlim_max);
        set_ = set_ && ::setrlimit(RLIMIT_NOFILE, &few) == 0;
    }
    ~FewOpenFiles() {
        if (set_) ::setrlimit(RLIMIT_NOFILE, &before_);
    }
    FewOpenFiles(const FewOpenFiles&) = delete;
    FewOpenFiles& operator=(const FewOpenFiles&) = delete;
    bool Set() const { return set_; }

private:
    rlimit before_{};
    bool set_ = false;
};

class DeepTreeTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        auto c = std::make_unique<ManualClock>(100);
        clock = c.get();
        app.Clock = std::move(c);
    }
    ManualClock* clock = nullptr;
    // Whether the chain below a folder of the test's tree is whole: every folder there, each
    // with its file.
    bool Whole(const std::string& relative) const { return FilesInChain(tree.path() / relative, "n", "f") == kDepth; }
    std::string Double(double d) const { return std::to_string(static_cast<int64_t>(d)); }
    // The folder at the bottom of a chain, open (-1 where the chain breaks off).
    static int DeepestFolder(const fs::path& top) {
        int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (size_t i = 0; i < kDepth && at >= 0; ++i) {
            const int next = ::openat(at, "n", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(at);
            at = next;
        }
        return at;
    }
    // The DOS bits stored on the deepest folder of a chain and on its file (0 where none).
    static std::pair<uint32_t, uint32_t> DeepestDosBits(const fs::path& top) {
        const auto bits = [](int fd) {
            char text[32] = {};
            const ssize_t n = fd < 0 ? -1 : ::fgetxattr(fd, "user.DOSATTRIB", text, sizeof text - 1);
            return n > 0 ? static_cast<uint32_t>(std::strtoul(text, nullptr, 16)) : 0u;
        };
        const int at = DeepestFolder(top);
        const int file = at < 0 ? -1 : ::openat(at, "f", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const std::pair<uint32_t, uint32_t> found{bits(at), bits(file)};
        for (const int fd : {file, at})
            if (fd >= 0) ::close(fd);
        return found;
    }
    // The write time of the file at the bottom of a chain, as the program tells times.
    static std::optional<platform::FileTime> DeepestFileTime(const fs::path& top) {
        const int at = DeepestFolder(top);
        struct stat st;
        const bool found = at >= 0 && ::fstatat(at, "f", &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (at >= 0) ::close(at);
        if (!found) return std::nullopt;
        constexpr platform::FileTime kUnixEpoch = 116444736000000000ULL;
        return kUnixEpoch + static_cast<platform::FileTime>(st.st_mtim.tv_sec) * 10000000ULL +
               static_cast<platform::FileTime>(st.st_mtim.tv_nsec) / 100;
    }
};

// A chain of 3,000 folders with a file in each, on every road: copied whole, moved whole,
// deleted whole (each delete), counted whole, touched down to its deepest file and read
// whole; nothing is named in the report. All under a limit of 64 open files, as cp -a and
// rm -r do such a chain under `ulimit -n 64`: the walks and the ways that act on what they
// listed hold a few descriptors each, whatever the depth, which every step of every road
// (each lets events run) counts.
TEST_F(DeepTreeTest, AChainThreeThousandDeepIsDoneWholeOnEveryRoadWithFewOpenFiles) {
    struct Road {
        const char* Name;
        void (*Command)(App&);
        bool Copies;   // the chain is at the target afterwards
        bool Removes;  // and gone from the source
        const char* Date = "";  // the text typed into the first requester (a touch's date)
        int16_t First = kRequestOk;  // the first requester's answer (the attributes ask to recurse)
        // The chain stands at the target too, its deepest file with other bytes: that file
        // alone is named.
        bool Twin = false;
        bool Grows = false;  // each file is grown to the size typed (Date)
        bool DeletesEqual = false;  // each file equal to its twin is deleted, the folders stay
    };
    void (*const attributes)(App&) = &InternalAttributes;
    void (*const crcSearch)(App&) = [](App& a) { BytesOccupiedAndCRCSearch(a, OccupiedMode::CRCSearch); };
    const Road roads[] = {
        {"copy", &InternalCopy, true, false},
        {"copy with the system command", &InternalCopyWithSystemcommand, true, false},
        {"move to another drive", &InternalMove, true, true},
        {"delete", &InternalDelete, false, true},
        {"quick delete", &InternalDeleteQuick, false, true},
        {"secure delete", &InternalDeleteSecure, false, true},
        {"fast secure delete", &InternalDeleteSecureFast, false, true},
        {"size count", &ByteCount, false, false},
        {"touch", &InternalTouch, false, false, "2020-01-02 03:04:05"},
        {"read", &InternalReadFiles, false, false},
        {"attributes", attributes, false, false, "", kRequestYes},
        {"compare", &InternalCompare, false, false, "", kRequestOk, true},
        // The checksum of the deepest file's text, "3000", searched for: that file alone is found.
        {"checksum search", crcSearch, false, false, "1E2E6B9C", kRequestAll},
        // The deepest file's text searched for: that file alone holds it.
        {"content search", &InternalSearch, false, false},
        {"inflate", &InternalInflate, false, false, "8", kRequestOk, false, true},
        // Every file but the deepest, which differs, is deleted; the folders stay. Last: its
        // question is answered Yes from here on.
        {"compare and delete", &InternalCompareDelete, false, false, "", kRequestOk, true, false, true},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.Name);
        MakeFolderChain(tree.path() / "src/chain", "n", kDepth, "f");
        if (road.Twin) {
            MakeFolderChain(tree.path() / "dst/chain", "n", kDepth, "f");
            const int at = DeepestFolder(tree.path() / "dst/chain");
            const int file = at < 0 ? -1 : ::openat(at, "f", O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
            ASSERT_EQ(file < 0 ? -1 : ::write(file, "3001", 4), 4);  // the size of "3000"
            ::close(file);
            ::close(at);
        }
        ShowBoth();
        Select({"chain"});
        listed.clear();
        requester.Answers = {{road.First, road.Date}, {kRequestYes, ""}};  // confirm (or date), not empty
        app.AttribModes = {kAttribKeep, kAttribSet, kAttribKeep, kAttribKeep};  // hidden, for the attributes
        ws.OnModal("FormAttrib", [](ui::Form& f) { static_cast<FormAttrib&>(f).CommandAttribAll.UserClick(); });
        if (road.DeletesEqual) ws.AnswerMessageBoxes(ui::mb::Yes);
        ws.OnModal("FormSearch", [](ui::Form& f) {
            auto& w = static_cast<FormSearch&>(f);
            w.TextSearch[1].SetText("3000");
            w.CommandSearchAscii.UserClick();
        });
        size_t most = 0;
        ws.OnDoEvents([&most] { most = std::max(most, OpenDescriptors()); });
        const size_t before = OpenDescriptors();
        {
            HangGuard guard;
            const FewOpenFiles few(64);
            ASSERT_TRUE(few.Set()) << std::strerror(errno);
            road.Command(app);
        }
        ws.OnDoEvents(nullptr);
        EXPECT_GT(most, 0u) << "no step let events run";
        EXPECT_LE(most, before + kMostHeldByARoad) << "descriptors open at once, " << before << " before";
        std::string deepest = "S:\\chain";
        for (size_t i = 0; i < kDepth; ++i) deepest += "\\n";
        deepest += "\\f";
        if (road.Twin && !road.DeletesEqual) {
            const auto lines = Results();
            ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
            EXPECT_TRUE(lines[0].starts_with(deepest + " ")) << lines[0].substr(lines[0].size() - std::min<size_t>(lines[0].size(), 80));
        } else if (road.Command == &InternalSearch) {
            const auto lines = Results();
            ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
            EXPECT_TRUE(lines[0].starts_with(deepest + " : Bytes found at:")) << lines[0].substr(lines[0].size() - std::min<size_t>(lines[0].size(), 80));
        } else if (road.Command == crcSearch) {
            ASSERT_EQ(listed.size(), 2u) << ::testing::PrintToString(listed);
            EXPECT_EQ(listed[0], "1E2E6B9C:");
            // The list shows the end of the path that its width holds.
            EXPECT_GT(listed[1].size(), 10u);
            EXPECT_TRUE(deepest.ends_with(listed[1])) << listed[1];
        } else {
            EXPECT_TRUE(Results().empty()) << ::testing::PrintToString(listed);
        }
        if (road.Copies) {
            EXPECT_TRUE(Whole("dst/chain"));
        }
        if (road.Removes) {
            EXPECT_FALSE(fs::exists(tree.path() / "src/chain"));
        } else if (road.Grows) {
            EXPECT_EQ(FolderChainDepth(tree.path() / "src/chain", "n"), kDepth);
            const int at = DeepestFolder(tree.path() / "src/chain");
            struct stat st {};
            EXPECT_TRUE(at >= 0 && ::fstatat(at, "f", &st, AT_SYMLINK_NOFOLLOW) == 0);
            EXPECT_EQ(st.st_size, 8);
            if (at >= 0) ::close(at);
        } else if (road.DeletesEqual) {
            EXPECT_EQ(FolderChainDepth(tree.path() / "src/chain", "n"), kDepth);
            EXPECT_FALSE(fs::exists(tree.path() / "src/chain/n/f"));
            const int at = DeepestFolder(tree.path() / "src/chain");
            struct stat st {};
            EXPECT_TRUE(at >= 0 && ::fstatat(at, "f", &st, AT_SYMLINK_NOFOLLOW) == 0) << "the file that differs stays";
            if (at >= 0) ::close(at);
        } else {
            EXPECT_TRUE(Whole("src/chain"));
        }
        if (road.Command == &InternalTouch) {
            const auto touched = DeepestFileTime(tree.path() / "src/chain");
            ASSERT_TRUE(touched.has_value());
            EXPECT_EQ(*touched, platform::GetFileInfo("S:\\chain\\n\\f").value_or(platform::FindData{}).LastWriteTime);
            EXPECT_NE(*touched, 0u);
        }
        if (road.Command == attributes) {
            const auto dos = DeepestDosBits(tree.path() / "src/chain");
            EXPECT_TRUE(dos.first & platform::kAttrHidden) << "the deepest folder";
            EXPECT_TRUE(dos.second & platform::kAttrHidden) << "its file";
        }
        if (road.Command == &ByteCount) {
            const SideState& left = app.Sides[kLeftSide];
            const auto row = std::find_if(left.DirEntries.begin(), left.DirEntries.end(),
                                          [](const DirEntry& e) { return e.Name == "chain"; });
            ASSERT_NE(row, left.DirEntries.end());
            EXPECT_EQ(Double(row->Size), Double(kChainBytes));
        }
        for (const char* side : {"src/chain", "dst/chain"}) {
            RemoveFolderChain(tree.path() / side, "n");
            fs::remove_all(tree.path() / side);
        }
    }
}

// A bind mount of the selected folder inside itself: the count names the folder that leads
// back up as a loop, and the copy and the delete take the rest of the tree, with no runaway.
// The mount is made by a child in a mount namespace of its own.
TEST_F(DeepTreeTest, ABindMountThatLeadsBackUpIsNamedAsALoop) {
    tree.write("src/t/a/f", "f");
    tree.mkdir("src/t/a/loop");
    tree.write("src/t/g", "g");
    const auto status = InOwnMountNamespace([&] {
        HangGuard guard;
        ASSERT_EQ(::mount((tree.path() / "src/t").c_str(), (tree.path() / "src/t/a/loop").c_str(), nullptr, MS_BIND,
                          nullptr),
                  0)
            << std::strerror(errno);
        const std::string named = "S:\\t\\a\\loop: A folder the walk was already in";
        for (void (*command)(App&) : {&InternalCopy, &InternalDelete}) {
            ShowBoth();
            Select({"t"});
            listed.clear();
            requester.Answers = {{kRequestOk, ""}, {kRequestYes, ""}};
            command(app);
            const auto lines = Results();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(named); }))
                << ::testing::PrintToString(listed);
        }
        // The copy holds the tree without the loop; the delete took what it could.
        EXPECT_EQ(FileText(tree.path() / "dst/t/a/f"), "f");
        EXPECT_EQ(FileText(tree.path() / "dst/t/g"), "g");
        EXPECT_FALSE(fs::exists(tree.path() / "dst/t/a/loop/g"));
        EXPECT_FALSE(fs::exists(tree.path() / "src/t/g"));
        EXPECT_FALSE(fs::exists(tree.path() / "src/t/a/f"));
        EXPECT_TRUE(fs::exists(tree.path() / "src/t/a/loop"));
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(*status, 0);
}

// A tree that a hook grows by 300 folders (a file in each) while it is counted, each below
// where the walk stands, and a Cancel clicked in the progress window at an early, a middle and a late moment
// of the copy: the walk ends, the copy stops there, what was copied is whole up to where it
// stopped, and the source stays as it was with what was added.
TEST_F(DeepTreeTest, TheProgressWindowsCancelStopsTheCopyOfATreeThatGrew) {
    constexpr size_t kGrown = 300;
    for (const size_t moment : {1u, 100u, 250u}) {
        SCOPED_TRACE(moment);
        tree.write("src/t/f", "data");
        std::string grown = (tree.path() / "src/t").string();
        size_t chain = 0;
        size_t events = 0;
        bool cancelled = false;
        ws.AnswerMessageBoxes(ui::mb::Yes);  // "cancel the operation ?": yes
        ws.OnDoEvents([&] {
            if (app.RunningOperation == nullptr) {
                if (chain == kGrown) return;
                grown += "/n";
                ASSERT_EQ(::mkdir(grown.c_str(), 0777), 0) << std::strerror(errno);
                std::ofstream(grown + "/f") << "f";
                ++chain;
                return;
            }
            clock->Advance(1);  // every entry shows its progress
            ++events;
            if (cancelled || events < moment) return;
            cancelled = true;
            progress->Form().CommandCopyCancel.Click();
        });
        ShowBoth();
        Select({"t"});
        {
            HangGuard guard;
            InternalCopy(app);
        }
        ws.OnDoEvents(nullptr);
        EXPECT_EQ(chain, kGrown);
        EXPECT_TRUE(cancelled) << events;
        const size_t copied = FolderChainDepth(tree.path() / "dst/t", "n");
        EXPECT_LT(copied, kGrown);
        EXPECT_EQ(FolderChainDepth(tree.path() / "src/t", "n"), kGrown);
        EXPECT_EQ(FileText(tree.path() / "src/t/f"), "data");
        fs::remove_all(tree.path() / "src/t");
        fs::remove_all(tree.path() / "dst/t");
    }
}

}  // namespace
}  // namespace zarvik::test
