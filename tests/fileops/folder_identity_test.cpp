// A folder is known by its identity, whatever path reaches it: a copy, move or pack into
// itself is refused before anything is made, also where a folder of the tree is mounted
// elsewhere. Mounts are made in a child process with a mount namespace of its own.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fileops/start_operation.h"
#include "operation_fixture.h"
#include "shared/into_itself.h"
#include "support/hang_guard.h"
#include "support/mount_namespace.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

// Every entry below a folder with what it holds: a file's bytes, a link's target, "/" for a
// folder. Links are not followed.
std::map<std::string, std::string> Holding(const fs::path& top) {
    std::map<std::string, std::string> held;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), top).string();
        if (it->is_symlink()) {
            held[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            held[name] = "/";
        } else {
            held[name] = FileText(it->path());
        }
    }
    return held;
}

using IntoItselfTest = CommandTest;

// A folder moved or copied into itself: into a bind mount of its own subfolder (on one drive
// the rename fails there and the move would copy; to another drive letter the copy runs in
// the progress window), and into its own subfolder on one file system, where the rename
// itself refuses. Each is refused with the program's message, and the source stays whole.
TEST_F(IntoItselfTest, AFolderIsNeverCopiedOrMovedIntoItself) {
    struct Case {
        const char* Name;
        bool Move;
        bool Bind;            // t/b is a bind mount of t/src/sub
        const char* Drives;   // the drive map, "@" for the test's folder
        const char* Other;    // the other side's folder
    };
    const Case cases[] = {
        {"copy into a bind mount of its subfolder", false, true, "S=@/t", "S:\\b"},
        {"move on one drive into a bind mount of its subfolder", true, true, "S=@/t", "S:\\b"},
        {"move to another drive letter over a bind mount of its subfolder", true, true, "S=@/t;D=@/t/b", "D:\\"},
        {"move on one drive into its subfolder", true, false, "S=@/t", "S:\\src\\sub"},
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(tree.path() / "t");
        tree.write("t/src/f", "data");
        tree.write("t/src/sub/g", "more");
        tree.mkdir("t/b");
        const auto before = Holding(tree.path() / "t/src");
        std::string drives = std::string("C=/;") + c.Drives;
        for (size_t at = drives.find('@'); at != std::string::npos; at = drives.find('@')) drives.replace(at, 1, tree.str());
        const auto run = [&] {
            HangGuard guard;
            if (c.Bind) {
                ASSERT_EQ(::mount((tree.path() / "t/src/sub").c_str(), (tree.path() / "t/b").c_str(), nullptr, MS_BIND,
                                  nullptr),
                          0)
                    << std::strerror(errno);
            }
            platform::SetDriveMap(drives);
            const size_t shown = ws.MessageBoxes().size();
            requester.Asked.clear();
            ShowBoth("S:\\", c.Other);
            Select({"src"});
            if (c.Move) {
                InternalMove(app);
            } else {
                InternalCopy(app);
            }
            ASSERT_GT(ws.MessageBoxes().size(), shown);
            EXPECT_EQ(ws.MessageBoxes()[shown].Prompt, kTextIntoItself);
            EXPECT_TRUE(requester.Asked.empty()) << requester.Asked[0];  // no error question
            EXPECT_EQ(Holding(tree.path() / "t/src"), before);
        };
        // A run that goes wrong ends only its child; one without a mount needs none.
        const auto status = c.Bind ? InOwnMountNamespace(run) : (run(), std::optional(0));
        if (!status) {
            skipped.push_back(c.Name);
            continue;
        }
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(Holding(tree.path() / "t/src"), before);
        EXPECT_TRUE(fs::is_empty(tree.path() / "t/b"));
    }
    if (!skipped.empty()) GTEST_SKIP() << "no mount namespace of its own here: " << skipped.size() << " cases not tried";
}

}  // namespace
}  // namespace zarvik::test
