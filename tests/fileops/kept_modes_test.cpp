// A removal changes the mode of nothing that stays. A read-only file with a second name
// outside the tree, a read-only file of one name and their folder go through the delete, both
// secure deletes, the three roads of a move and compare-and-delete, with privileges and
// without, where the removal succeeds and where it fails: every name that stays keeps its mode,
// as `rm -rf` leaves a further name of a file 0444.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileops/compare_then.h"
#include "fileops/delete_files.h"
#include "fileops/start_operation.h"
#include "operation_fixture.h"
#include "support/hang_guard.h"
#include "support/mount_namespace.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

// The process gives up every privilege: it meets the permissions of what it owns as an
// ordinary user meets them (a folder 0555 keeps its entries), whoever it runs as.
bool GiveUpPrivileges() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

unsigned ModeOfEntry(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

bool Stands(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }

struct ModeRoad {
    const char* Name;
    std::string Drives;  // relative host folders, below the test's folder
    const char* From;
    const char* To;
    const char* Source;  // the host folders From and To name, below the test's folder
    const char* Target;
    void (*Command)(App&);
    bool Comparing;  // the other side holds the same files
    bool Renames;    // the move is a rename: the file may stay where the folder goes
};

class KeptModesTest : public CommandTest {};

TEST_F(KeptModesTest, ARemovalChangesTheModeOfNothingThatStays) {
    const fs::path t = tree.path() / "t";
    const std::string top = t.string();
    const ModeRoad roads[] = {
        {"the delete", "S=" + top + "/src;T=" + top + "/same", "S:\\", "T:\\", "src", "same", InternalDelete, false, false},
        {"the secure delete", "S=" + top + "/src;T=" + top + "/same", "S:\\", "T:\\", "src", "same", InternalDeleteSecure,
         false, false},
        {"the fast secure delete", "S=" + top + "/src;T=" + top + "/same", "S:\\", "T:\\", "src", "same",
         InternalDeleteSecureFast, false, false},
        {"a move to another drive", "S=" + top + "/src;T=" + top + "/same", "S:\\", "T:\\", "src", "same", InternalMove,
         false, false},
        {"a move on one drive", "S=" + top, "S:\\src", "S:\\same", "src", "same", InternalMove, false, true},
        {"a move on one drive across file systems", "S=" + top, "S:\\src", "S:\\tmpfs", "src", "tmpfs", InternalMove, false,
         false},
        {"compare and delete", "S=" + top + "/src;T=" + top + "/same", "S:\\", "T:\\", "src", "same",
         InternalCompareDelete, true, false},
    };
    ws.OnMessageBox([](const ui::MessageBoxRequest& m) { return (m.Flags & 7) == ui::mb::OKCancel ? ui::mb::OK : ui::mb::Yes; });
    for (const ModeRoad& road : roads) {
        for (const bool privileged : {true, false}) {
            for (const bool failing : {false, true}) {
                SCOPED_TRACE(std::string(road.Name) + (privileged ? ", privileged" : ", without privileges") +
                             (failing ? ", the removal fails" : ", the removal succeeds"));
                // The folder lets its owner write only where the removal is to succeed; a
                // failing one also holds the file of two names as a mount point of its own
                // (the unlink: EBUSY), which fails for any user.
                const unsigned folderMode = failing ? 0555 : 0755;
                const auto status = InOwnMountNamespace([&] {
                    HangGuard hang;
                    fs::create_directories(t / "tmpfs");
                    fs::create_directories(t / "same");
                    fs::create_directories(t / "outside");
                    ASSERT_EQ(::mount("tmpfs", (t / "tmpfs").c_str(), "tmpfs", 0, "size=4m"), 0) << std::strerror(errno);
                    for (const char* side : {road.Source, road.Comparing ? road.Target : nullptr}) {
                        if (side == nullptr) continue;
                        const fs::path d = t / side / "d";
                        fs::create_directories(d);
                        std::ofstream(d / "f") << "two names";
                        std::ofstream(d / "g") << "one name";
                        ASSERT_EQ(::chmod((d / "f").c_str(), 0444), 0);
                        ASSERT_EQ(::chmod((d / "g").c_str(), 0444), 0);
                    }
                    ASSERT_EQ(::link((t / road.Source / "d/f").c_str(), (t / "outside/f").c_str()), 0) << std::strerror(errno);
                    if (failing) {
                        const std::string f = (t / road.Source / "d/f").string();
                        ASSERT_EQ(::mount(f.c_str(), f.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
                    }
                    for (const char* side : {road.Source, road.Comparing ? road.Target : nullptr}) {
                        if (side != nullptr) {
                            ASSERT_EQ(::chmod((t / side / "d").c_str(), folderMode), 0);
                        }
                    }
                    if (!privileged) {
                        ASSERT_TRUE(GiveUpPrivileges()) << std::strerror(errno);
                    }
                    platform::SetDriveMap("C=/;" + road.Drives);
                    ShowBoth(road.From, road.To);
                    Select({"d"});
                    listed.clear();
                    requester.Answers.assign(16, {kRequestAll, ""});
                    road.Command(app);

                    std::string report;
                    for (const std::string& line : listed) report += line + "\n";
                    EXPECT_EQ(ModeOfEntry(t / "outside/f"), 0444u) << report;
                    EXPECT_EQ(FileText(t / "outside/f"), "two names");
                    for (const char* side : {road.Source, road.Target}) {
                        const fs::path d = t / side / "d";
                        if (!Stands(d)) continue;
                        EXPECT_EQ(ModeOfEntry(d), folderMode) << d << "\n" << report;
                        for (const char* name : {"f", "g"}) {
                            if (Stands(d / name)) {
                                EXPECT_EQ(ModeOfEntry(d / name), 0444u) << d / name << "\n" << report;
                            }
                        }
                    }
                    const fs::path source = t / road.Source / "d";
                    if (!failing) {
                        // The removal ran: nothing of the folder is left at the source.
                        EXPECT_FALSE(Stands(source / "f")) << report;
                        EXPECT_FALSE(Stands(source / "g")) << report;
                    } else if (!road.Renames) {
                        EXPECT_TRUE(Stands(source / "f")) << "the failing removal took it\n" << report;
                    } else {
                        EXPECT_TRUE(Stands(source / "f") || Stands(t / road.Target / "d/f")) << report;
                    }
                });
                if (!status) GTEST_SKIP() << "no mount namespace of its own here: no second file system, no mount point";
                EXPECT_EQ(*status, 0);
                std::error_code ec;
                for (const char* left : {"src/d", "same/d", "tmpfs/d"}) ::chmod((t / left).c_str(), 0755);
                fs::remove_all(t, ec);
            }
        }
    }
}

// A folder its owner may not write into keeps what it holds when a move removes its source, as
// `mv` leaves it ("cannot remove ...: Permission denied"): "sub" 0555 holding "solo", moved by
// an ordinary user to another drive and to a folder of its own drive on another file system.
// No mode changes, "solo" stays at the source beside its whole copy, and the report names it.
TEST_F(KeptModesTest, AMoveLeavesWhatItsOwnerMayNotRemoveAndNamesIt) {
    const fs::path t = tree.path() / "t";
    const std::string top = t.string();
    const struct {
        const char* Name;
        std::string Drives;
        const char* From;
        const char* To;
        const char* Solo;  // as the report names it
    } roads[] = {
        {"a move to another drive", "S=" + top + "/src;T=" + top + "/tmpfs", "S:\\", "T:\\", "S:\\sub\\solo"},
        {"a move on one drive across file systems", "S=" + top, "S:\\src", "S:\\tmpfs", "S:\\src\\sub\\solo"},
    };
    ws.OnMessageBox([](const ui::MessageBoxRequest& m) { return (m.Flags & 7) == ui::mb::OKCancel ? ui::mb::OK : ui::mb::Yes; });
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Name);
        const auto status = InOwnMountNamespace([&] {
            HangGuard hang;
            fs::create_directories(t / "tmpfs");
            ASSERT_EQ(::mount("tmpfs", (t / "tmpfs").c_str(), "tmpfs", 0, "size=4m"), 0) << std::strerror(errno);
            fs::create_directories(t / "src/sub");
            std::ofstream(t / "src/sub/solo") << "solo";
            ASSERT_EQ(::chmod((t / "src/sub").c_str(), 0555), 0);
            ASSERT_TRUE(GiveUpPrivileges()) << std::strerror(errno);
            platform::SetDriveMap("C=/;" + road.Drives);
            ShowBoth(road.From, road.To);
            Select({"sub"});
            listed.clear();
            requester.Answers.assign(16, {kRequestAll, ""});
            InternalMove(app);

            std::string report;
            for (const std::string& line : listed) report += line + "\n";
            EXPECT_EQ(ModeOfEntry(t / "src/sub"), 0555u) << report;
            EXPECT_EQ(FileText(t / "src/sub/solo"), "solo") << report;
            EXPECT_EQ(FileText(t / "tmpfs/sub/solo"), "solo") << report;
            EXPECT_EQ(ModeOfEntry(t / "tmpfs/sub"), 0555u) << report;
            EXPECT_NE(report.find(std::string(road.Solo) + " : skipped !"), std::string::npos) << report;
        });
        if (!status) GTEST_SKIP() << "no mount namespace of its own here: no second file system";
        EXPECT_EQ(*status, 0);
        std::error_code ec;
        ::chmod((t / "src/sub").c_str(), 0755);
        fs::remove_all(t, ec);
    }
}

}  // namespace
}  // namespace zarvik::test
