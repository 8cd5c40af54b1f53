// Entries swapped for another kind while a command that goes below the selection runs, at each
// event it lets run (the status line, pending events): a folder for a link to a folder outside
// or for a named pipe, a file for a folder or for a link to a file outside. Nothing outside is
// read, the swapped entry is never followed, and each listed entry ends done or named.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileops/delete_files.h"
#include "fileops/shell_commands.h"
#include "fileops/start_operation.h"
#include "operation_fixture.h"
#include "support/hang_guard.h"
#include "support/mount_namespace.h"
#include "tools/form_search.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

enum class Swap { FolderToLink, FolderToPipe, FileToFolder, FileToLink, FolderToFolder, FileToFile };

struct SwapCase {
    const char* Entry;  // below the source folder, "/" between names
    Swap Kind;
};

// Three selected rows, "c" and "d" (folders with a folder below them) and "f" (a file); "d"
// and "f" are swapped, and a folder and a file below "d".
constexpr SwapCase kSwaps[] = {
    {"d", Swap::FolderToLink},        {"d", Swap::FolderToPipe},      {"d/sub", Swap::FolderToLink},
    {"d/sub", Swap::FolderToPipe},    {"f", Swap::FileToFolder},      {"f", Swap::FileToLink},
    {"d/sub/b", Swap::FileToFolder},  {"d/sub/b", Swap::FileToLink},
};

const char* KindName(Swap kind) {
    switch (kind) {
        case Swap::FolderToLink: return "folder to a link";
        case Swap::FolderToPipe: return "folder to a named pipe";
        case Swap::FileToFolder: return "file to a folder";
        case Swap::FileToLink: return "file to a link";
        case Swap::FolderToFolder: return "folder to another folder";
        case Swap::FileToFile: return "file to another file";
    }
    return "";
}

// Behind a link stand the tree's own names with bytes of their own: following it would pass
// for a copy.
constexpr const char* kOutsideBytes = "secret";

// The source tree, the folder outside it that a link leads to, and the place the swapped entry
// waits meanwhile.
class SwappedTree {
public:
    SwappedTree(fs::path source, fs::path outside, fs::path aside)
        : source_(std::move(source)), outside_(std::move(outside)), aside_(std::move(aside)) {}

    void Make() const {
        for (const fs::path& p : {source_, outside_, aside_}) fs::remove_all(p);
        // A folder whose walk lets events run before "d" and "f" have their turn.
        Write(source_ / "c/sub/x", "x");
        Write(source_ / "d/a", "a");
        Write(source_ / "d/sub/b", "b");
        Write(source_ / "d/sub/c", "c");
        Write(source_ / "f", "f");
        for (const char* name : {"a", "b", "c", "f", "sub/b", "sub/c"}) Write(outside_ / name, kOutsideBytes);
        fs::create_directories(aside_);
    }
    // The entry goes aside and another kind takes its place; nothing happens where it is gone
    // (moved) already.
    void Do(const SwapCase& c) const {
        const fs::path at = source_ / c.Entry;
        if (!fs::exists(fs::symlink_status(at))) return;
        fs::rename(at, aside_ / "entry");
        switch (c.Kind) {
            case Swap::FolderToLink: fs::create_directory_symlink(outside_, at); break;
            case Swap::FolderToPipe: ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0) << std::strerror(errno); break;
            // What stands in the tree when it is walked is the tree's: its bytes are no secret.
            case Swap::FileToFolder: Write(at / "inner", "inner"); break;
            case Swap::FileToLink: fs::create_symlink(outside_ / fs::path(c.Entry).filename(), at); break;
            // Another entry of the same kind and names, as a sync tool puts one in place.
            case Swap::FolderToFolder:
                for (const auto& e : fs::directory_iterator(aside_ / "entry")) Write(at / e.path().filename(), "other");
                fs::create_directories(at);
                break;
            case Swap::FileToFile: Write(at, "other"); break;
        }
    }
    // What stands in the entry's place, as Holding tells it; empty when nothing does.
    std::string InPlace(const SwapCase& c) const {
        const fs::path at = source_ / c.Entry;
        const auto status = fs::symlink_status(at);
        if (!fs::exists(status)) return {};
        if (fs::is_symlink(status)) return "-> " + fs::read_symlink(at).string();
        if (fs::is_fifo(status)) return "|";
        return fs::is_directory(status) ? "/" : FileText(at);
    }
    // The entry back in its place, whatever a command left there.
    void Undo(const SwapCase& c) const {
        const fs::path at = source_ / c.Entry;
        fs::remove_all(at);
        if (!fs::exists(fs::symlink_status(aside_ / "entry"))) return;  // taken along by a move
        fs::create_directories(at.parent_path());
        fs::rename(aside_ / "entry", at);
    }
    const fs::path& Outside() const { return outside_; }

private:
    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    fs::path source_, outside_, aside_;
};

// No byte from outside and nothing but what the tree held or what stood in it: each entry of
// the copy holds what the source held there, or, below a folder that was walked, what was
// swapped in (`swappedIn`, a link copied as a link, a folder's file); `where` names the copy.
void ExpectNothingFromOutside(const std::map<std::string, std::string>& copy, const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& swappedIn, const std::string& where) {
    for (const auto& [name, held] : copy) {
        EXPECT_NE(held, kOutsideBytes) << where << name;
        const bool asBefore = before.contains(name) && before.at(name) == held;
        const bool swapped = swappedIn.contains(name) && swappedIn.at(name) == held;
        EXPECT_TRUE(asBefore || swapped) << where << name << " holds " << held;
    }
}

using SwappedEntriesTest = FileOpsTest;

// True when a box names the entry (`relative` below S:, "/" between names) or a folder above it.
bool Named(const std::string& boxes, const std::string& relative) {
    for (fs::path p = relative; !p.empty(); p = p.parent_path()) {
        std::string path = "S:\\" + p.string();
        std::replace(path.begin(), path.end(), '/', '\\');
        if (boxes.find("Error: " + path + ":") != std::string::npos || boxes.find("Error: " + path + "\r") != std::string::npos)
            return true;
    }
    return false;
}

// "*!!CopyWithSystemcommand" copies the rows "c", "d" and "f" over the other side. A swap at any of
// its events, while it lists the rows or while it copies, leaves the outside as it was and
// brings none of its bytes: the copy holds what the source held, or what the swap put there
// where the list was made after it (a link copied as a link). Each file of the list stands
// copied or is named in a box (it, or a folder on its way); a swap after the list was made
// finds every file of the tree listed. The source holds what it held once the swap is undone.
TEST_F(SwappedEntriesTest, CopyWithSystemcommandNeverFollowsAnEntrySwappedAtAnyEvent) {
    const SwappedTree swapped(tree.path() / "src", tree.path() / "outside", tree.path() / "aside");
    EventCounter events;
    bool copying = false;  // the list is made: the first file is being copied
    view->On.SetStatusText = [&](std::string_view text) {
        copying = copying || text.starts_with("Copying ");
        events();
    };
    ws.OnDoEvents([&] { events(); });
    bool whileListing = false;
    std::map<std::string, std::string> swappedIn;  // the source right after the swap
    // The boxes the run showed, one a line.
    const auto run = [&](int swapAt, const SwapCase* c) {
        swapped.Make();
        fs::remove_all(tree.path() / "dst");
        fs::create_directories(tree.path() / "dst");
        ShowBoth();
        Select({"c", "d", "f"});
        copying = false;
        events = EventCounter{0, swapAt, [&, c] {
                                  swapped.Do(*c);
                                  whileListing = !copying;
                                  swappedIn = Holding(tree.path() / "src");
                              }};
        const size_t shown = ws.MessageBoxes().size();
        InternalCopyWithSystemcommand(app);
        std::string boxes;
        for (size_t i = shown; i < ws.MessageBoxes().size(); ++i) boxes += ws.MessageBoxes()[i].Prompt + "\n";
        return boxes;
    };
    EXPECT_EQ(run(0, nullptr), "");
    const int count = events.Count;
    ASSERT_GE(count, 10) << "two events for each of the five files";
    const auto before = Holding(tree.path() / "src");
    EXPECT_EQ(Holding(tree.path() / "dst"), before);
    const auto outside = Holding(swapped.Outside());
    std::vector<std::string> files;  // what a list made before any swap holds
    for (const auto& [name, held] : before)
        if (held != "/") files.push_back(name);
    for (const SwapCase& c : kSwaps) {
        for (int at = 1; at <= count; ++at) {
            const std::string boxes = run(at, &c);
            SCOPED_TRACE(std::string(c.Entry) + ", " + KindName(c.Kind) + ", at event " + std::to_string(at) +
                         (whileListing ? ", while the list was made" : ""));
            swapped.Undo(c);
            EXPECT_EQ(Holding(swapped.Outside()), outside);
            EXPECT_EQ(Holding(tree.path() / "src"), before);
            const auto copy = Holding(tree.path() / "dst");
            ExpectNothingFromOutside(copy, before, whileListing ? swappedIn : std::map<std::string, std::string>{}, "dst/");
            std::vector<std::string> listed;
            for (int32_t i = 0; i <= app.CopyListLast; ++i) {
                const CopyListEntry& e = app.CopyList[static_cast<size_t>(i)];
                std::string name = e.Source.substr(3);
                std::replace(name.begin(), name.end(), '\\', '/');
                // A folder, also one left out with the folder above it.
                const auto folder = [&](const std::map<std::string, std::string>& held) {
                    return held.contains(name) && held.at(name) == "/";
                };
                if (e.Size == kDirectorySize || folder(before) || (whileListing && folder(swappedIn))) continue;
                listed.push_back(name);
                const bool copied = copy.contains(name) && ((before.contains(name) && copy.at(name) == before.at(name)) ||
                                                            (whileListing && swappedIn.contains(name) && copy.at(name) == swappedIn.at(name)));
                EXPECT_TRUE(copied || Named(boxes, name)) << name << " is neither copied nor named; the boxes:\n" << boxes;
            }
            if (!whileListing) {
                EXPECT_EQ(listed, files);
            }
        }
    }
}

// "*!Move" on one drive letter that spans two file systems (a tmpfs mounted in a mount
// namespace of the test's own) copies each row and then removes it. A swap at any of its
// events leaves the outside as it was and brings none of its bytes; what stands in the tree
// when the copy walks it is moved as it stands, a link as a link. A row is moved whole (gone
// from the source, in the target) or named, and a named row stands where it was with what
// was swapped in (a folder that is a link now keeps its link), nothing of it in the target.
// Nothing of the source is lost: each file is in the source once the swap is undone, or in
// the target.
TEST_F(SwappedEntriesTest, AMoveAcrossFileSystemsNeverFollowsAnEntrySwappedAtAnyEvent) {
    const fs::path t = tree.path() / "t";
    const SwappedTree swapped(t / "src", t / "outside", t / "aside");
    std::vector<std::string> lines;
    view->On.ShowOutputList = [&](const std::vector<std::string>& shown) { lines = shown; };
    const auto status = InOwnMountNamespace([&] {
        HangGuard guard;
        fs::create_directories(t / "other");
        ASSERT_EQ(::mount("tmpfs", (t / "other").c_str(), "tmpfs", 0, "size=4m"), 0) << std::strerror(errno);
        platform::SetDriveMap("C=/;S=" + t.string());
        EventCounter events;
        view->On.SetStatusText = [&](std::string_view) { events(); };
        ws.OnDoEvents([&] { events(); });
        std::map<std::string, std::string> swappedIn;  // the source right after the swap
        const auto run = [&](int swapAt, const SwapCase* c) {
            swapped.Make();
            for (const auto& e : fs::directory_iterator(t / "other")) fs::remove_all(e.path());
            ShowBoth("S:\\src", "S:\\other");
            Select({"c", "d", "f"});
            lines.clear();
            // An error asked about is let go: the next rows still move.
            requester.Answers.assign(8, {kRequestOk, ""});
            swappedIn.clear();
            events = EventCounter{0, swapAt, [&, c] {
                                      swapped.Do(*c);
                                      swappedIn = Holding(t / "src");
                                  }};
            InternalMove(app);
        };
        run(0, nullptr);
        const int count = events.Count;
        ASSERT_GE(count, 4) << "two events for each folder the copies enter";
        EXPECT_TRUE(fs::is_empty(t / "src"));
        const auto movedWhole = Holding(t / "other");
        swapped.Make();
        const auto before = Holding(t / "src");
        EXPECT_EQ(movedWhole, before);
        const auto outside = Holding(swapped.Outside());
        for (const SwapCase& c : kSwaps) {
            for (int at = 1; at <= count; ++at) {
                run(at, &c);
                SCOPED_TRACE(std::string(c.Entry) + ", " + KindName(c.Kind) + ", at event " + std::to_string(at));
                std::string report;
                for (const std::string& line : lines) report += line + "\n";
                const auto target = Holding(t / "other");
                ExpectNothingFromOutside(target, before, swappedIn, "target/");
                for (const std::string row : {"c", "d", "f"}) {
                    const std::string path = "S:\\src\\" + row;
                    const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                        return line.starts_with(path) && line.size() > path.size() && (line[path.size()] == ':' || line[path.size()] == ' ');
                    });
                    const bool inSource = fs::exists(fs::symlink_status(t / "src" / row));
                    const bool inTarget = fs::exists(fs::symlink_status(t / "other" / row));
                    EXPECT_NE(named, inTarget) << row << ": named or moved; the report:\n" << report;
                    EXPECT_EQ(inSource, named) << row << ": gone from the source once moved, there while named";
                    // A row swapped before its move ended is named: what took its place
                    // stands there still, and nothing is made in its name at the target.
                    if (row == c.Entry && swappedIn.contains(row)) {
                        EXPECT_TRUE(named) << row << " swapped and not named; the report:\n" << report;
                        EXPECT_EQ(swapped.InPlace(c), swappedIn.at(row)) << row;
                    }
                }
                swapped.Undo(c);
                EXPECT_EQ(Holding(swapped.Outside()), outside);
                const auto source = Holding(t / "src");
                const auto moved = Holding(t / "other");
                for (const auto& [name, held] : before) {
                    const bool kept = (source.contains(name) && source.at(name) == held) || (moved.contains(name) && moved.at(name) == held);
                    EXPECT_TRUE(kept) << name << " is lost";
                }
            }
        }
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here: no second file system to move to";
    EXPECT_EQ(*status, 0);
}

// The roads that act on what a walk listed where it stands, each with every swap at each of its
// events: "*!Touch", the search for text in the files, and the quick delete, which walks the
// tree itself. Nothing outside is read, touched or removed; the touch touches each file of the
// list or names it (or a folder on its way); the search finds nothing, since only the outside
// holds the text; and what the quick delete leaves in the tree is named.
TEST_F(SwappedEntriesTest, TouchTheSearchAndTheQuickDeleteNameWhatWasSwappedAtAnyEvent) {
    ws.OnModal("FormCopy", [](ui::Form&) {});
    UseProgressWindow();
    const SwappedTree swapped(tree.path() / "src", tree.path() / "outside", tree.path() / "aside");
    // Every line shown: a touch of three rows reports each folder's run on its own.
    std::vector<std::string> lines;
    view->On.ShowOutputList = [&](const std::vector<std::string>& shown) { lines.insert(lines.end(), shown.begin(), shown.end()); };
    ws.OnModal("FormSearch", [](ui::Form& f) {
        auto& w = static_cast<FormSearch&>(f);
        w.TextSearch[1].SetText(kOutsideBytes);
        w.CommandSearchAscii.UserClick();
    });
    EventCounter events;
    view->On.SetStatusText = [&](std::string_view) { events(); };
    ws.OnDoEvents([&] { events(); });
    constexpr const char* kDate = "2020-01-02 03:04:05";
    // The write time a touch gives, in seconds since 1970, read back from a touched file.
    const auto writeTime = [](const fs::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) : -1;
    };
    // True when a line names the entry (relative, "/" between names) or a folder above it.
    const auto named = [&](const std::string& relative) {
        for (fs::path p = relative; !p.empty(); p = p.parent_path()) {
            std::string path = "S:\\" + p.string();
            std::replace(path.begin(), path.end(), '/', '\\');
            for (const std::string& line : lines)
                if (line.starts_with(path) && line.size() > path.size() && (line[path.size()] == ':' || line[path.size()] == ' '))
                    return true;
        }
        return false;
    };
    struct Road {
        const char* Name;
        void (*Command)(App&);
    };
    const Road roads[] = {{"touch", &InternalTouch}, {"search", &InternalSearch}, {"quick delete", &InternalDeleteQuick}};
    std::vector<SwapCase> cases(std::begin(kSwaps), std::end(kSwaps));
    cases.push_back({"d/sub", Swap::FolderToFolder});
    cases.push_back({"d/sub/b", Swap::FileToFile});
    size_t runsBefore = 0;
    size_t runsAtSwap = 0;  // the runs shown when the swap came: a later one listed what it put there
    for (const Road& road : roads) {
        SCOPED_TRACE(road.Name);
        const auto run = [&](int swapAt, const SwapCase* c) {
            swapped.Make();
            // The outside's files are old: a touch through a link would give them the date.
            for (const auto& e : fs::recursive_directory_iterator(swapped.Outside())) {
                const timeval old[2] = {{1000, 0}, {1000, 0}};
                ::lutimes(e.path().c_str(), old);
            }
            ShowBoth();
            Select({"c", "d", "f"});
            lines.clear();
            // The date for every row (or the confirmation of the delete), the folders' contents too.
            requester.Answers = {{kRequestAll, kDate}, {kRequestYes, ""}, {kRequestOk, ""}, {kRequestOk, ""}};
            runsBefore = keptRuns->Runs.size();
            runsAtSwap = SIZE_MAX;
            events = EventCounter{0, swapAt, [&, c] {
                                      runsAtSwap = keptRuns->Runs.size();
                                      swapped.Do(*c);
                                  }};
            road.Command(app);
        };
        run(0, nullptr);
        const int count = events.Count;
        ASSERT_GE(count, 3);
        const auto before = Holding(tree.path() / "src");
        const auto outside = Holding(swapped.Outside());
        const int64_t touched = writeTime(tree.path() / "src/d/sub/b");
        if (road.Command == &InternalTouch) {
            EXPECT_EQ(writeTime(tree.path() / "src/c/sub/x"), touched);
            EXPECT_EQ(writeTime(tree.path() / "src/f"), touched);
        }
        for (const SwapCase& c : cases) {
            for (int at = 1; at <= count; ++at) {
                run(at, &c);
                SCOPED_TRACE(std::string(c.Entry) + ", " + KindName(c.Kind) + ", at event " + std::to_string(at));
                std::string report;
                for (const std::string& line : lines) report += line + "\n";
                for (const auto& e : fs::recursive_directory_iterator(swapped.Outside()))
                    EXPECT_EQ(writeTime(e.path()), 1000) << e.path() << " touched through a link";
                // A selected row that is a link is read as its path reads it, as grep reads a
                // link it is given; below a selected folder nothing is read through a link.
                const bool selectedLink = c.Kind == Swap::FileToLink && std::string(c.Entry) == "f";
                if (!selectedLink) {
                    EXPECT_EQ(report.find("($"), std::string::npos) << "a hit outside the tree; the report:\n" << report;
                }
                if (road.Command == &InternalDeleteQuick) {
                    // What stands in the tree now (the swapped entry's place included) is gone or named.
                    for (const auto& [name, held] : Holding(tree.path() / "src"))
                        EXPECT_TRUE(named(name)) << name << " stays unnamed; the report:\n" << report;
                }
                swapped.Undo(c);
                EXPECT_EQ(Holding(swapped.Outside()), outside);
                if (road.Command != &InternalTouch) continue;
                // Each file of the lists the touch made: touched, or named. What a swap put in
                // the tree before a list was made was touched where it stood, and is gone again.
                for (size_t r = runsBefore; r < keptRuns->Runs.size(); ++r) {
                    const FileOperation& op = *keptRuns->Runs[r];
                    for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) {
                        const CopyListEntry& e = op.RunningCopyList[static_cast<size_t>(i)];
                        std::string name = e.Source.substr(3);
                        std::replace(name.begin(), name.end(), '\\', '/');
                        // A folder keeps its times, and a link listed as one is an entry of its own.
                        if (e.Size < 0 || e.Found == kFoundLink) continue;
                        if (r >= runsAtSwap && (name + "/").starts_with(std::string(c.Entry) + "/")) continue;
                        const bool done = writeTime(tree.path() / "src" / name) == touched;
                        EXPECT_TRUE(done || named(name)) << name << " neither touched nor named; the report:\n" << report;
                    }
                }
            }
        }
    }
}

// "*!Move" of a folder "d" (a file "a" and a folder "sub" of 8 files and a folder) on each road of a move to
// another place: two drive letters on one file system, to a drive on another file system, and
// one drive letter over two file systems (a tmpfs mounted in a mount namespace of the test's
// own). At each event the move lets run, "sub" is renamed away and another folder of 8 other
// files of the same names takes its place, as a sync tool or a second window would do it. No file is lost: each
// of "sub"'s is in the target or where it was renamed to, "d/a" in the target or the source,
// and each of the other folder's files is at its place or moved whole to the target. Where
// any of those stays in the source, the report names it (or the folder it is in).
TEST_F(SwappedEntriesTest, AMoveRemovesOnlyWhatItCopiedWhenAListedFolderIsReplacedAtAnyEvent) {
    const fs::path t = tree.path() / "t";
    // The copy and delete of a move run in the program's progress window.
    ws.OnModal("FormCopy", [](ui::Form&) {});
    UseProgressWindow();
    std::vector<std::string> lines;
    view->On.ShowOutputList = [&](const std::vector<std::string>& shown) { lines = shown; };
    const auto status = InOwnMountNamespace([&] {
        HangGuard guard;
        fs::create_directories(t / "tmpfs");
        fs::create_directories(t / "same");
        ASSERT_EQ(::mount("tmpfs", (t / "tmpfs").c_str(), "tmpfs", 0, "size=4m"), 0) << std::strerror(errno);
        struct Road {
            const char* Name;
            std::string Drives;
            const char* From;  // the source folder, as the program writes it
            const char* To;
            fs::path Target;
        };
        const Road roads[] = {
            {"two drive letters on one file system", "C=/;S=" + (t / "src").string() + ";T=" + (t / "same").string(), "S:\\",
             "T:\\", t / "same"},
            {"to another file system", "C=/;S=" + (t / "src").string() + ";T=" + (t / "tmpfs").string(), "S:\\", "T:\\",
             t / "tmpfs"},
            {"one drive letter over two file systems", "C=/;S=" + t.string(), "S:\\src", "S:\\tmpfs", t / "tmpfs"},
        };
        const auto write = [](const fs::path& path, const std::string& bytes) {
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << bytes;
        };
        std::map<std::string, std::string> listed;  // the tree as the move was started on it
        for (int i = 1; i <= 8; ++i) listed["d/sub/f" + std::to_string(i)] = "listed " + std::to_string(i);
        listed["d/a"] = "a";
        // A folder in "sub": a copy that walks the tree lets events run once "sub"'s files are copied.
        listed["d/sub/in/x"] = "x";
        std::map<std::string, std::string> other;  // the folder that takes "sub"'s place
        for (int i = 1; i <= 8; ++i) other["d/sub/f" + std::to_string(i)] = "other " + std::to_string(i);
        EventCounter events;
        view->On.SetStatusText = [&](std::string_view) { events(); };
        ws.OnDoEvents([&] { events(); });
        for (const Road& road : roads) {
            SCOPED_TRACE(road.Name);
            platform::SetDriveMap(road.Drives);
            bool swapped = false;
            const auto run = [&](int swapAt) {
                for (const fs::path& p : {t / "src", t / "aside", road.Target / "d"}) fs::remove_all(p);
                fs::create_directories(t / "aside");
                for (const auto& [name, bytes] : listed) write(t / "src" / name, bytes);
                swapped = false;
                events = EventCounter{0, swapAt, [&] {
                                          if (!fs::exists(t / "src/d/sub")) return;
                                          fs::rename(t / "src/d/sub", t / "aside/sub");
                                          for (const auto& [name, bytes] : other) write(t / "src" / name, bytes);
                                          swapped = true;
                                      }};
                ShowBoth(road.From, road.To);
                Select({"d"});
                lines.clear();
                requester.Answers.assign(8, {kRequestOk, ""});
                InternalMove(app);
            };
            run(0);
            const int count = events.Count;
            ASSERT_GE(count, 2);
            EXPECT_FALSE(fs::exists(t / "src/d"));
            std::map<std::string, std::string> moved;
            for (const auto& [name, held] : Holding(road.Target / "d")) moved["d/" + name] = held;
            for (const auto& [name, bytes] : listed) EXPECT_EQ(moved[name], bytes) << name;
            int swaps = 0;
            for (int at = 1; at <= count; ++at) {
                run(at);
                SCOPED_TRACE("at event " + std::to_string(at) + " of " + std::to_string(count));
                // The last events come when "sub" is moved already.
                swaps += swapped ? 1 : 0;
                std::string report;
                for (const std::string& line : lines) report += line + "\n";
                const auto source = Holding(t / "src");
                const auto aside = Holding(t / "aside");
                std::map<std::string, std::string> target;
                for (const auto& [name, held] : Holding(road.Target / "d")) target["d/" + name] = held;
                const auto at_ = [](const std::map<std::string, std::string>& held, const std::string& name) {
                    const auto found = held.find(name);
                    return found == held.end() ? std::string() : found->second;
                };
                for (const auto& [name, bytes] : listed) {
                    const std::string renamed = name.starts_with("d/sub/") ? "sub/" + name.substr(6) : "";
                    const bool kept = at_(target, name) == bytes || at_(source, name) == bytes ||
                                      (!renamed.empty() && at_(aside, renamed) == bytes);
                    EXPECT_TRUE(kept) << name << " is lost; the report:\n" << report;
                }
                bool stayed = false;
                for (const auto& [name, bytes] : swapped ? other : std::map<std::string, std::string>{}) {
                    const bool inSource = at_(source, name) == bytes;
                    EXPECT_TRUE(inSource || at_(target, name) == bytes) << name << " is lost; the report:\n" << report;
                    stayed = stayed || inSource;
                }
                if (stayed) {
                    const std::string folder = std::string(road.From) + (std::string(road.From).ends_with('\\') ? "" : "\\") + "d\\sub";
                    const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                        return line.starts_with(folder) && line.size() > folder.size() &&
                               (line[folder.size()] == '\\' || line[folder.size()] == ':' || line[folder.size()] == ' ');
                    });
                    EXPECT_TRUE(named) << "the folder put in sub's place stays unnamed; the report:\n" << report;
                }
            }
            EXPECT_GT(2 * swaps, count) << "most events come while \"sub\" is there to be replaced";
        }
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here: no second file system to move to";
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace zarvik::test
