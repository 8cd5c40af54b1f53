// What the program takes back of its own writing (a cancelled move's copies on each of its
// roads, a failed copy's partial file, an extraction's or a conversion's, a split's cut piece,
// a join given up) goes only while it is what the program wrote. At every event a road lets
// run, another program sets each name the road would take back aside and writes a file of its
// own there, as an editor saves: that file stays as it is, and the report names it. What the
// program wrote and nobody touched is taken back as ever.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/split_join.h"
#include "fileops/start_operation.h"
#include "fileops/operation_results.h"
#include "operation_fixture.h"
#include "shared/clock.h"
#include "support/faulty_file.h"
#include "support/mount_namespace.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

std::string OtherProgramsBytes(const fs::path& at) { return "another program's " + at.filename().string(); }

// Another program at work where a road writes: when it is due, each of the names that holds a
// file is set aside and a file of its own is written in its place.
struct OtherProgram {
    std::vector<fs::path> Names;
    std::vector<fs::path> Replaced;
    void Act() {
        for (const fs::path& name : Names) {
            if (!fs::is_regular_file(fs::symlink_status(name)) ||
                std::find(Replaced.begin(), Replaced.end(), name) != Replaced.end())
                continue;
            fs::rename(name, name.string() + ".aside");
            std::ofstream(name, std::ios::binary) << OtherProgramsBytes(name);
            Replaced.push_back(name);
        }
    }
};

// A road that writes and takes back: the Windows form of the folder it writes into and that
// folder on the host, the names it takes back there ("/" between parts), and its run, which
// writes its sources, starts it and leaves its report in the output list. `Due`, asked at
// each event after the other program, ends the road as the test wants it ended (a cancel);
// none where a fault ends it.
struct OwnWritingRoad {
    const char* Name;
    std::string Target;
    fs::path TargetHost;
    std::vector<std::string> TakenBack;
    std::function<void()> Run;
    std::function<void()> Due;
};

class OwnWritingTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        app.ListWidthChars = 100000;  // each result on one line
        view->On.SetStatusText = [this](std::string_view text) {
            statusLine = text;
            Event();
        };
        ws.OnDoEvents([this] { Event(); });
        // "Cancel?" yes; the list of what failed, OK.
        ws.OnMessageBox([this](const ui::MessageBoxRequest& m) {
            Event();
            return (m.Flags & 7) == ui::mb::OKCancel ? ui::mb::OK : ui::mb::Yes;
        });
    }

    void Event() {
        ++events;
        if (events == actAt) other.Act();
        if (due) due();
    }

    // Each road once without the other program, to count its events, and then with the other
    // program at each of them.
    void Check(const std::vector<OwnWritingRoad>& roads) {
        for (const OwnWritingRoad& road : roads) {
            SCOPED_TRACE(road.Name);
            const auto run = [&](int at) {
                other = OtherProgram{};
                for (const std::string& name : road.TakenBack) other.Names.push_back(road.TargetHost / name);
                events = 0;
                actAt = at;
                listed.clear();
                statusLine.clear();
                app.UserAbort = kFalse;
                due = road.Due;
                road.Run();
                due = nullptr;
                progress->Form().OpenFile = OpenPlatformFileIn;
                app.UserAbort = kFalse;
            };
            run(0);
            const int count = events;
            ASSERT_GT(count, 0);
            for (const std::string& name : road.TakenBack) EXPECT_FALSE(Exists(road.TargetHost / name)) << name;
            bool reached = false;
            for (int at = 1; at <= count; ++at) {
                run(at);
                SCOPED_TRACE("the other program at event " + std::to_string(at) + " of " + std::to_string(count));
                std::string report;
                for (const std::string& line : listed) report += line + "\n";
                reached = reached || !other.Replaced.empty();
                for (const std::string& name : road.TakenBack) {
                    const fs::path host = road.TargetHost / name;
                    std::string shown = road.Target + name;
                    std::replace(shown.begin(), shown.end(), '/', '\\');
                    if (std::find(other.Replaced.begin(), other.Replaced.end(), host) == other.Replaced.end()) {
                        EXPECT_FALSE(Exists(host)) << name << " was the program's own";
                        continue;
                    }
                    EXPECT_EQ(FileText(host), OtherProgramsBytes(host)) << name << "; the report:\n" << report;
                    EXPECT_NE(report.find(shown + " now is not what this operation wrote"), std::string::npos)
                        << shown << " stays unnamed; the report:\n" << report;
                }
            }
            // The other program came while something of the road's stood at a name.
            EXPECT_TRUE(reached);
        }
    }

    // "*!Move" of the folder "d" from `from` to `to`, its report in the output list.
    void MoveFolderD(std::string_view from, std::string_view to) {
        listed.clear();
        ShowBoth(std::string(from), std::string(to));
        Select({"d"});
        requester.Answers.assign(8, {kRequestOk, ""});
        InternalMove(app);
        due = nullptr;
    }

    static bool Exists(const fs::path& host) { return fs::exists(fs::symlink_status(host)); }
    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    OtherProgram other;
    int events = 0;
    int actAt = 0;
    std::string statusLine;
    std::function<void()> due;
};

// "*!Move" of a folder "d" (files "a", "b", "z" and a folder "sub" holding "x"), cancelled
// once its copies stand at the target, on the three roads of a move: two drive letters on one
// file system, to a drive on another file system (both copy and then delete, and take back
// their copies on a cancel), and one drive letter over two file systems (each row copied
// across and its copy taken back when the user stops it), the second file system a tmpfs in a
// mount namespace of the test's own.
TEST_F(OwnWritingTest, ACancelledMoveTakesBackOnlyItsOwnCopies) {
    const fs::path t = tree.path() / "t";
    const auto status = WithSecondFileSystem(t, [&] {
        const std::vector<std::pair<std::string, std::string>> files{
            {"d/a", "a-bytes"}, {"d/b", "b-bytes"}, {"d/z", "z-bytes"}, {"d/sub/x", "x-bytes"}};
        bool cancelled = false;
        const auto move = [&](std::string drives, const char* from, const char* to, fs::path target) {
            return [this, &files, &t, &cancelled, drives, from, to, target] {
                cancelled = false;
                platform::SetDriveMap(drives);
                fs::remove_all(target / "d");
                fs::remove_all(t / "src");
                for (const auto& [name, bytes] : files) Write(t / "src" / name, bytes);
                ShowBoth(from, to);
                Select({"d"});
                requester.Answers.assign(8, {kRequestOk, ""});
                InternalMove(app);
                // The move is cancelled: every source stays.
                for (const auto& [name, bytes] : files) EXPECT_EQ(FileText(t / "src" / name), bytes) << name;
            };
        };
        // A copy that copies and then deletes is cancelled once every copy stands whole (or
        // was set aside).
        const auto cancelWhenCopied = [&](fs::path target) {
            return [this, &files, &cancelled, target] {
                if (cancelled) return;
                for (const auto& [name, bytes] : files) {
                    if (FileText(target / name) != bytes && !Exists(target / (name + ".aside"))) return;
                }
                cancelled = true;
                progress->Form().CommandCopyCancel.Click();
            };
        };
        // A row copied across file systems stops as its copy comes to "sub".
        const auto stopAtSub = [this] {
            if (statusLine.ends_with("sub")) app.UserAbort = kTrue;
        };
        const std::vector<OwnWritingRoad> roads = {
            {"a move, two drive letters on one file system", "T:\\", t / "same", {"d/a", "d/b", "d/z", "d/sub/x"},
             move("C=/;S=" + (t / "src").string() + ";T=" + (t / "same").string(), "S:\\", "T:\\", t / "same"),
             cancelWhenCopied(t / "same")},
            {"a move to another file system", "T:\\", t / "tmpfs", {"d/a", "d/b", "d/z", "d/sub/x"},
             move("C=/;S=" + (t / "src").string() + ";T=" + (t / "tmpfs").string(), "S:\\", "T:\\", t / "tmpfs"),
             cancelWhenCopied(t / "tmpfs")},
            {"a move, one drive letter over two file systems", "S:\\tmpfs\\", t / "tmpfs", {"d/a", "d/b", "d/z"},
             move("C=/;S=" + t.string(), "S:\\src", "S:\\tmpfs", t / "tmpfs"), stopAtSub},
        };
        Check(roads);
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here: no second file system to move to";
    EXPECT_EQ(*status, 0);
}

// The three roads of a move of what lies in `t`/src: two drive letters on one file system, a
// drive on another file system (both copy and then delete), and one drive letter over two
// file systems, which renames (a row copied across, its source then removed).
struct MoveRoad {
    const char* Name;
    std::string Drives;
    const char* From;
    const char* To;
    std::filesystem::path Target;
    bool Renames;
    // The entry `name` ("/" between parts) below the source's or the target's folder, as the
    // report names it.
    static std::string Shown(std::string_view top, std::string name) {
        std::replace(name.begin(), name.end(), '/', '\\');
        return std::string(top) + (top.ends_with('\\') ? "" : "\\") + name;
    }
};
std::vector<MoveRoad> MoveRoads(const std::filesystem::path& t) {
    return {
        {"a move, two drive letters on one file system", "C=/;S=" + (t / "src").string() + ";T=" + (t / "same").string(),
         "S:\\", "T:\\", t / "same", false},
        {"a move to another file system", "C=/;S=" + (t / "src").string() + ";T=" + (t / "tmpfs").string(), "S:\\",
         "T:\\", t / "tmpfs", false},
        {"a move, one drive letter over two file systems", "C=/;S=" + t.string(), "S:\\src", "S:\\tmpfs", t / "tmpfs",
         true},
    };
}

// A move of a folder "d" (files "f" and "sub/x") whose "f" gets a line appended once its
// copy stands at the target, on the three roads of a move: "f" stays where it was, whole, and
// its copy, as "f" was when it was copied, stays at the target; the report names both, and
// where the move counts bytes it counts those it wrote.
TEST_F(OwnWritingTest, AMoveWhoseSourceChangedNamesTheCopyItLeftAndCountsIt) {
    const fs::path t = tree.path() / "t";
    const auto namespaced = WithSecondFileSystem(t, [&] {
        const std::string f = Pattern(300, 'f');
        const std::string x = Pattern(200, 'x');
        for (const MoveRoad& road : MoveRoads(t)) {
            SCOPED_TRACE(road.Name);
            platform::SetDriveMap(road.Drives);
            fs::remove_all(road.Target / "d");
            fs::remove_all(t / "src");
            Write(t / "src/d/f", f);
            Write(t / "src/d/sub/x", x);
            bool appended = false;
            due = [&] {
                if (appended || FileText(road.Target / "d/f") != f) return;
                appended = true;
                std::ofstream(t / "src/d/f", std::ios::binary | std::ios::app) << "a line\n";
            };
            MoveFolderD(road.From, road.To);
            ASSERT_TRUE(appended);
            EXPECT_EQ(FileText(t / "src/d/f"), f + "a line\n");
            EXPECT_EQ(FileText(road.Target / "d/f"), f);
            EXPECT_EQ(FileText(road.Target / "d/sub/x"), x);
            EXPECT_FALSE(Exists(t / "src/d/sub/x"));
            std::string report;
            for (const std::string& line : listed) report += line + "\n";
            EXPECT_NE(report.find(MoveRoad::Shown(road.From, "d/f") + ": Changed since it was copied, left in place, its copy stays at " +
                                  MoveRoad::Shown(road.To, "d/f")),
                      std::string::npos)
                << report;
            ASSERT_FALSE(listed.empty());
            // A row of a folder counts none of its bytes on the road that renames.
            if (!road.Renames) {
                EXPECT_TRUE(listed.front().starts_with("500 Bytes,")) << listed.front();
            }
        }
    });
    if (!namespaced) GTEST_SKIP() << "no mount namespace of its own here: no second file system to move to";
    EXPECT_EQ(*namespaced, 0);
}

// What another program may put in the place of a move's copy: a file of its own, a link, a
// folder, or a further name of a file that lies elsewhere.
enum class Replacement { File, Link, Folder, HardLink };

// "*!Move" of a folder "d" ("a", "big" and "sub/x") on the three roads of a move, while another
// program, at each event the move lets run, removes the copy of "a" and of "sub/x" wherever it
// stands whole and puts an entry of its own there. A source whose copy was replaced while the
// source still stood stays whole, the other program's entry stays as it was put, and the
// report names both; `mv` removes the source then, and the bytes are nowhere.
TEST_F(OwnWritingTest, AMoveKeepsTheSourceOfACopyAnotherProgramReplaced) {
    const fs::path t = tree.path() / "t";
    const auto status = WithSecondFileSystem(t, [&] {
        const std::vector<std::pair<std::string, std::string>> files{
            {"d/a", "a-bytes"}, {"d/big", Pattern(3000, 'b')}, {"d/sub/x", "x-bytes"}};
        // A file of the target's file system, outside what the move writes.
        fs::path outside;
        const Replacement kinds[] = {Replacement::File, Replacement::Link, Replacement::Folder, Replacement::HardLink};
        for (const MoveRoad& road : MoveRoads(t)) {
            for (const Replacement kind : kinds) {
                SCOPED_TRACE(std::string(road.Name) + ", replaced by kind " + std::to_string(static_cast<int>(kind)));
                // The names replaced while their sources still stood.
                std::vector<std::string> replaced;
                bool any = false;
                const auto put = [&](const fs::path& at) {
                    switch (kind) {
                        case Replacement::File: std::ofstream(at, std::ios::binary) << OtherProgramsBytes(at); break;
                        case Replacement::Link: fs::create_symlink(outside, at); break;
                        case Replacement::Folder: fs::create_directory(at); break;
                        case Replacement::HardLink: fs::create_hard_link(outside, at); break;
                    }
                };
                outside = road.Target / "outside";
                const auto run = [&](int at) {
                    platform::SetDriveMap(road.Drives);
                    fs::remove_all(road.Target / "d");
                    fs::remove_all(t / "src");
                    fs::remove_all(outside);
                    std::ofstream(outside, std::ios::binary) << "outside";
                    for (const auto& [name, bytes] : files) Write(t / "src" / name, bytes);
                    replaced.clear();
                    events = 0;
                    actAt = -1;
                    due = [&] {
                        if (events != at) return;
                        for (const auto& [name, bytes] : files) {
                            const fs::path copy = road.Target / name;
                            if (name == "d/big" || FileText(copy) != bytes || !fs::is_regular_file(fs::symlink_status(copy)))
                                continue;
                            const bool sourceStands = Exists(t / "src" / name);
                            fs::remove(copy);
                            put(copy);
                            if (sourceStands) replaced.push_back(name);
                        }
                    };
                    MoveFolderD(road.From, road.To);
                };
                run(0);
                const int count = events;
                ASSERT_GT(count, 0);
                for (int at = 1; at <= count; ++at) {
                    run(at);
                    SCOPED_TRACE("the other program at event " + std::to_string(at) + " of " + std::to_string(count));
                    std::string report;
                    for (const std::string& line : listed) report += line + "\n";
                    any = any || !replaced.empty();
                    for (const auto& [name, bytes] : files) {
                        const fs::path copy = road.Target / name;
                        const bool wasReplaced = std::find(replaced.begin(), replaced.end(), name) != replaced.end();
                        if (!wasReplaced) continue;
                        EXPECT_EQ(FileText(t / "src" / name), bytes) << name << " is lost; the report:\n" << report;
                        const fs::file_status now = fs::symlink_status(copy);
                        switch (kind) {
                            case Replacement::File: EXPECT_EQ(FileText(copy), OtherProgramsBytes(copy)) << name; break;
                            case Replacement::Link: EXPECT_TRUE(fs::is_symlink(now)) << name; break;
                            case Replacement::Folder: EXPECT_TRUE(fs::is_directory(now)) << name; break;
                            case Replacement::HardLink: EXPECT_TRUE(fs::equivalent(copy, outside)) << name; break;
                        }
                        EXPECT_NE(report.find(MoveRoad::Shown(road.From, name) + ": Source kept, what stands at " +
                                              MoveRoad::Shown(road.To, name) + " now is not what this operation wrote there"),
                                  std::string::npos)
                            << report;
                    }
                    // What nobody touched moved as ever.
                    EXPECT_EQ(FileText(road.Target / "d/big"), Pattern(3000, 'b'));
                    EXPECT_FALSE(Exists(t / "src/d/big"));
                }
                // The other program came while a source whose copy it replaced still stood.
                EXPECT_TRUE(any);
            }
        }
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here: no second file system to move to";
    EXPECT_EQ(*status, 0);
}

// A move to another drive cancelled while it writes "big", once another program has opened the
// partial copy, cut it and written bytes of its own into it (the file the move writes, not one
// put in its place): that file stays as the other program left it, and the report names it,
// never as a destination file deleted. Its bytes may be fewer than the move had written, or as
// many, so that only the times tell. Nobody writing, the partial file goes as ever.
TEST_F(OwnWritingTest, ACancelledMoveLeavesAPartialFileAnotherProgramWroteInto) {
    auto ticking = std::make_unique<ManualClock>(100);
    ManualClock* clock = ticking.get();
    app.Clock = std::move(ticking);
    app.Opt.Chunk = 64;
    const fs::path src = tree.path() / "src";
    const fs::path dst = tree.path() / "dst";
    const std::string big = Pattern(3000, 'g');
    const struct {
        const char* Name;
        std::optional<bool> AsMany;  // none: nobody writes
    } cases[] = {{"fewer bytes", false}, {"as many bytes", true}, {"nobody writes", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(dst / "big");
        tree.write("src/big", big);
        Faults plain;
        plain.OnRead = [clock](int64_t) { clock->Advance(1); };
        progress->Form().OpenFile = FaultyOpener([plain](std::string_view) { return plain; });
        bool cancelled = false;
        std::string theirs;
        due = [&] {
            const fs::path copy = dst / "big";
            if (cancelled || !fs::exists(copy) || fs::file_size(copy) < 256) return;
            cancelled = true;
            if (c.AsMany) {
                const auto size = fs::file_size(copy);
                theirs = *c.AsMany ? std::string(size, 'o') : "another program's bytes";
                std::ofstream(copy, std::ios::binary | std::ios::trunc) << theirs;
            }
            progress->Form().CommandCopyCancel.Click();
        };
        listed.clear();
        ShowBoth();
        Select({"big"});
        requester.Answers.assign(8, {kRequestOk, ""});
        InternalMove(app);
        due = nullptr;
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(FileText(src / "big"), big);
        std::string report;
        for (const std::string& line : listed) report += line + "\n";
        if (!c.AsMany) {
            EXPECT_FALSE(Exists(dst / "big")) << report;
            continue;
        }
        EXPECT_EQ(FileText(dst / "big"), theirs);
        EXPECT_NE(report.find("D:\\big now is not what this operation wrote there"), std::string::npos) << report;
        EXPECT_EQ(report.find("destination file deleted"), std::string::npos) << report;
    }
}

// A copy whose source cannot be read to its end, a member of a container that cannot be read
// whole (by its path, and below the folder it is extracted into), an image conversion whose
// source cannot be read, a split whose last piece finds the disk full, and a join whose
// second part does: each takes back the partial file it wrote.
TEST_F(OwnWritingTest, APartialFileGoesOnlyWhileItIsTheOneWritten) {
    // Every block read takes a second: the progress lets events run as each file is written.
    auto ticking = std::make_unique<ManualClock>(100);
    ManualClock* clock = ticking.get();
    app.Clock = std::move(ticking);
    app.Opt.Chunk = 64;
    const auto tick = [clock](int64_t) { clock->Advance(1); };
    const fs::path dst = tree.path() / "dst";
    const auto faults = [this, tick](std::string path, Faults f) {
        f.OnRead = tick;
        Faults plain;
        plain.OnRead = tick;
        progress->Form().OpenFile = FaultyOpener([path, f, plain](std::string_view at) { return at == path ? f : plain; });
    };
    const auto extract = [this, faults, dst](std::string base) {
        return [this, faults, dst, base] {
            fs::remove(dst / "m");
            tree.write("src/box", Pattern(2000, 'x'));
            faults("S:\\box", Faults::UnreadableAt(900, 910));
            std::vector<CopyListEntry> entries(2);
            entries[0] = CopyListEntry{.Source = "S:\\box", .Target = "D:\\m", .Size = 1500, .State = 0, .Spare = {}, .TopLevel = kTrue};
            entries[1].Size = 100;  // the member's offset
            FileOperation op = NewOperation(app, "Extract", std::move(entries));
            op.ExtractionBase = base;
            requester.Answers.clear();  // the read error: Cancel
            OperationOutcome outcome = RunFileOperation(app, std::move(op));
            ShowOperationErrors(app, outcome);
        };
    };
    const std::vector<OwnWritingRoad> roads = {
        {"a failed copy", "D:\\", dst, {"b"},
         [&] {
             for (const char* name : {"a", "b"}) fs::remove(dst / name);
             tree.write("src/a", Pattern(300, 'a'));
             tree.write("src/b", Pattern(3000, 'b'));
             faults("S:\\b", Faults::UnreadableAt(2000, 2010));
             requester.Answers.clear();
             ShowBoth();
             Select({"a", "b"});
             InternalCopy(app);
             EXPECT_EQ(Read("dst/a"), Pattern(300, 'a'));
         },
         nullptr},
        {"a member of a container, by its path", "D:\\", dst, {"m"}, extract(""), nullptr},
        {"a member of a container, below its folder", "D:\\", dst, {"m"}, extract("D:\\"), nullptr},
        {"an image conversion", "D:\\", dst, {"back.iso"},
         [&] {
             fs::remove(dst / "back.iso");
             tree.write("src/disc.fcd", Pattern(512 + 4096, 'f'));
             faults("S:\\disc.fcd", Faults::UnreadableAt(3000, 3010));
             std::vector<CopyListEntry> entries(1);
             entries[0] = CopyListEntry{.Source = "S:\\disc.fcd", .Target = "D:\\back.iso", .Size = 0, .State = 0, .Spare = {}, .TopLevel = kTrue};
             requester.Answers.clear();
             OperationOutcome outcome = RunFileOperation(app, NewOperation(app, "FCDToISO", std::move(entries)));
             ShowOperationErrors(app, outcome);
         },
         nullptr},
        {"a split", "D:\\", dst, {"part003"},
         [&] {
             for (const char* name : {"part001", "part002", "part003"}) fs::remove(dst / name);
             tree.write("src/big", Pattern(900, 's'));
             faults("D:\\part003", Faults::DiskFull(150));
             requester.Answers.clear();
             ShowBoth();
             Select({"big"});
             requester.Answers.push_front({kRequestOk, "part"});
             requester.UpperAnswers = {"300"};
             app.CancelAll = kFalse;
             InternalSplit(app);
             EXPECT_EQ(Read("dst/part002"), Pattern(900, 's').substr(300, 300));
         },
         nullptr},
        {"a join", "D:\\", dst, {"all"},
         [&] {
             fs::remove(dst / "all");
             tree.write("src/j1", Pattern(500, '1'));
             tree.write("src/j2", Pattern(500, '2'));
             int opens = 0;
             progress->Form().OpenFile = FaultyOpener([&opens, tick](std::string_view at) {
                 Faults f;
                 f.OnRead = tick;
                 if (at == "D:\\all" && ++opens == 2) f.DiskFullAt = 700;
                 return f;
             });
             requester.Answers = {{kRequestOk, "all"}, {kRequestCancel, ""}};  // the name, then the error
             ShowBoth();
             Select({"j1", "j2"});
             InternalJoin(app);
         },
         nullptr},
    };
    Check(roads);
}

}  // namespace
}  // namespace zarvik::test
