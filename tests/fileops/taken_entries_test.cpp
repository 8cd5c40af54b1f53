// A removal takes only what its operation took, as it was taken: the three roads of a move and
// the two removals after a comparison, each with a file changed at every event it lets run (a
// new file written under its name, a line appended, another file renamed over it). Nothing is
// lost, and what stays where it was is named.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileops/compare_then.h"
#include "fileops/start_operation.h"
#include "operation_fixture.h"
#include "support/mount_namespace.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

enum class Change { NewUnderItsName, RewrittenInPlace, LineAppended, ReplacedByAnother };

const char* ChangeName(Change change) {
    switch (change) {
        case Change::NewUnderItsName: return "deleted and written anew under its name";
        case Change::RewrittenInPlace: return "written anew in place (the same inode)";
        case Change::LineAppended: return "a line appended";
        case Change::ReplacedByAnother: return "another file renamed over it";
    }
    return "";
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct timespec ChangeTime(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ctim;
}

// Until the file system's clock shows a change time other than the file's: a file rewritten
// in place after that is known by its change time, also where its size stays.
void WaitForTheClock(const fs::path& file) {
    const fs::path probe = file.parent_path().parent_path() / ".clock";
    const struct timespec was = ChangeTime(file);
    for (;;) {
        Write(probe, "tick");
        const struct timespec now = ChangeTime(probe);
        if (now.tv_sec != was.tv_sec || now.tv_nsec != was.tv_nsec) break;
    }
    fs::remove(probe);
}

// The file changes as `change` says; its new bytes, which must not be lost.
std::string Do(Change change, const fs::path& file) {
    const std::string before = FileText(file);
    switch (change) {
        case Change::NewUnderItsName: {
            // At once, as an editor saves: the number just freed is often the new file's.
            fs::remove(file);
            Write(file, "NEW" + before.substr(3));
            break;
        }
        case Change::RewrittenInPlace: {
            WaitForTheClock(file);
            const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
            const std::string bytes = "NEW" + before.substr(3);
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            ::close(fd);
            break;
        }
        case Change::LineAppended: std::ofstream(file, std::ios::binary | std::ios::app) << "a line\n"; break;
        case Change::ReplacedByAnother: {
            Write(file.parent_path() / ".other", "OTHER" + before);
            fs::rename(file.parent_path() / ".other", file);
            break;
        }
    }
    return FileText(file);
}

// A road: how the drives are mapped, what is selected where, and the command.
struct Road {
    const char* Name;
    std::string Drives;
    const char* From;
    const char* To;
    fs::path Source;  // the host folder From names
    fs::path Target;  // and To
    void (*Command)(App&);
    bool Comparing;  // the other side holds the same files; only what is alike goes
};

class TakenEntriesTest : public CommandTest {};

// "*!Move" of a folder "d" (files "a", "f", "z" and a folder "sub" holding "x") on the three
// roads of a move: two drive letters on one file system, to a drive on another file system,
// and one drive letter over two file systems (a tmpfs in a mount namespace of the test's own);
// "*!!CompareDelete" and the delete of what a search for missing files found, of the same
// folder. At each event, "d/f" changes. Its new bytes are never lost: they stand in the
// source (named, as is any file left there) or, changed before it was taken, in the target.
TEST_F(TakenEntriesTest, ARemovalTakesOnlyWhatWasTakenAsItWasAtAnyEvent) {
    const fs::path t = tree.path() / "t";
    const auto status = WithSecondFileSystem(t, [&] {
        const Road roads[] = {
            {"a move, two drive letters on one file system", "C=/;S=" + (t / "src").string() + ";T=" + (t / "same").string(),
             "S:\\", "T:\\", t / "src", t / "same", InternalMove, false},
            {"a move to another file system", "C=/;S=" + (t / "src").string() + ";T=" + (t / "tmpfs").string(), "S:\\",
             "T:\\", t / "src", t / "tmpfs", InternalMove, false},
            {"a move, one drive letter over two file systems", "C=/;S=" + t.string(), "S:\\src", "S:\\tmpfs", t / "src",
             t / "tmpfs", InternalMove, false},
            {"compare and delete", "C=/;S=" + (t / "src").string() + ";T=" + (t / "same").string(), "S:\\", "T:\\",
             t / "src", t / "same", InternalCompareDelete, true},
            {"delete what is missing", "C=/;S=" + (t / "src").string() + ";T=" + (t / "same").string(), "S:\\", "T:\\",
             t / "src", t / "same", InternalDeleteMissing, false},
        };
        const std::map<std::string, std::string> files{
            {"d/a", "a-bytes"}, {"d/f", "f-bytes of the file that changes"}, {"d/z", "z-bytes"}, {"d/sub/x", "x-bytes"}};
        EventCounter events;
        bool questionAsked = false;  // the question after the search for missing files came
        view->On.SetStatusText = [&](std::string_view) { events(); };
        ws.OnDoEvents([&] { events(); });
        // The questions (compare and delete, delete the missing ones) are answered yes.
        ws.OnMessageBox([&](const ui::MessageBoxRequest& m) {
            questionAsked = questionAsked || m.Prompt.find("not present") != std::string::npos;
            events();
            return (m.Flags & 7) == ui::mb::OKCancel ? ui::mb::OK : ui::mb::Yes;
        });
        for (const Road& road : roads) {
            SCOPED_TRACE(road.Name);
            platform::SetDriveMap(road.Drives);
            const bool deletingMissing = road.Command == InternalDeleteMissing;
            std::string changedTo;  // the new bytes of "d/f", once changed
            bool asked = false;     // that question came before the change
            const auto run = [&](int at, Change change) {
                for (const fs::path& p : {road.Source / "d", road.Target / "d"}) fs::remove_all(p);
                for (const auto& [name, bytes] : files) {
                    Write(road.Source / name, bytes);
                    if (road.Comparing) Write(road.Target / name, bytes);
                }
                changedTo.clear();
                asked = false;
                ShowBoth(road.From, road.To);
                Select({"d"});
                listed.clear();
                questionAsked = false;
                requester.Answers.assign(8, {kRequestOk, ""});
                events = EventCounter{0, at, [&, change] {
                                      asked = questionAsked;
                                      if (fs::exists(road.Source / "d/f")) changedTo = Do(change, road.Source / "d/f");
                                  }};
                road.Command(app);
            };
            run(0, Change::LineAppended);
            const int count = events.Count;
            ASSERT_GE(count, 3);
            // Unchanged, the move and the comparison take every file.
            for (const auto& [name, held] : Holding(road.Source / "d")) EXPECT_EQ(held, "/") << name;
            for (const Change change : {Change::NewUnderItsName, Change::RewrittenInPlace, Change::LineAppended,
                                        Change::ReplacedByAnother}) {
                for (int at = 1; at <= count; ++at) {
                    run(at, change);
                    SCOPED_TRACE(std::string(ChangeName(change)) + ", at event " + std::to_string(at) + " of " +
                                 std::to_string(count));
                    std::string report;
                    for (const std::string& line : listed) report += line + "\n";
                    const std::string inSource = FileText(road.Source / "d/f");
                    const std::string inTarget = road.Comparing ? std::string() : FileText(road.Target / "d/f");
                    if (!changedTo.empty() && !(deletingMissing && !asked)) {
                        // A missing file changed before the question after the comparison may
                        // have been compared as it is now.
                        EXPECT_TRUE(inSource == changedTo || inTarget == changedTo)
                            << "the changed file is lost; the report:\n" << report;
                    }
                    // Every file that stays in the source is named.
                    for (const auto& [name, held] : Holding(road.Source / "d")) {
                        if (held == "/") continue;
                        std::string path = std::string(road.From) + (std::string(road.From).ends_with('\\') ? "" : "\\") + "d\\" + name;
                        std::replace(path.begin(), path.end(), '/', '\\');
                        const bool named = std::any_of(listed.begin(), listed.end(), [&](const std::string& line) {
                            return line.starts_with(path) && line.size() > path.size() &&
                                   (line[path.size()] == ':' || line[path.size()] == ' ');
                        });
                        EXPECT_TRUE(named) << name << " stays unnamed; the report:\n" << report;
                    }
                    // The files that did not change are all gone from the source.
                    for (const char* name : {"d/a", "d/z", "d/sub/x"}) {
                        EXPECT_FALSE(fs::exists(road.Source / name)) << name << "; the report:\n" << report;
                    }
                }
            }
        }
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here: no second file system to move to";
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace zarvik::test
