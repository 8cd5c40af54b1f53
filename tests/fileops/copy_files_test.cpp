#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "dirwindows/listing_access.h"
#include "fileops/delete_files.h"
#include "fileops/operation_results.h"
#include "fileops/start_operation.h"
#include "operation_fixture.h"
#include "platform/filesystem.h"
#include "shared/run_flags.h"
#include "support/extracted_tree.h"
#include "support/faulty_file.h"
#include "support/mount_namespace.h"
#include "support/ordinary_user.h"
#include "support/scoped_env.h"

namespace zarvik::test {
namespace {

using CopyTest = OperationTest;

// Every answer to "File exists", with both kinds of file access. The existing targets are
// longer than their sources, so that No offers no append.
TEST_F(CopyTest, FileExistsAnswers) {
    struct Case {
        int16_t Answer;
        size_t Asked;
        bool Replaced;               // a and b hold the source's bytes
        std::vector<int16_t> States;  // a, b, c
    };
    const Case cases[] = {
        {kRequestAll, 1, true, {0, 0, 0}},
        {kRequestNone, 1, false, {1, 1, 0}},
        {kRequestCancel, 1, false, {1, 1, 1}},
        {kRequestYes, 2, true, {0, 0, 0}},
        {kRequestNo, 2, false, {1, 1, 0}},
        {0, 2, false, {1, 1, 0}},  // the window closed
    };
    for (int plain : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "answer " << c.Answer << " plain " << plain);
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            for (const char* name : {"a", "b", "c"}) tree.write(std::string("src/") + name, Pattern(40, *name));
            for (const char* name : {"a", "b"}) tree.write(std::string("dst/") + name, "an older and longer text, kept");
            std::filesystem::remove(tree.path() / "dst/c");
            requester.Answers = {{c.Answer, ""}, {c.Answer, ""}};
            requester.Asked.clear();
            requester.Types.clear();
            auto op = RunJobs("Copy", {File("a"), File("b"), File("c")});
            EXPECT_EQ(requester.Types, std::vector<int16_t>(c.Asked, 3));
            EXPECT_EQ(States(*op), c.States);
            for (const char* name : {"a", "b"}) {
                EXPECT_EQ(Read(std::string("dst/") + name) == Pattern(40, *name), c.Replaced) << name;
            }
            EXPECT_EQ(Exists("dst/c"), c.Answer != kRequestCancel);
            EXPECT_EQ(op->ErrorCount, static_cast<int32_t>(std::count_if(c.States.begin(), c.States.end(),
                                                                         [](int16_t s) { return s != 0; })));
        }
    }
}

// The question shows both files' sizes and dates, and notes files that look identical.
TEST_F(CopyTest, FileExistsTellsSizesAndSameLooks) {
    tree.write("src/a", "same");
    tree.write("dst/a", "same");
    const platform::FileTime when = 133000000000000000;
    ASSERT_TRUE(platform::SetFileTimes("S:\\a", std::nullopt, std::nullopt, when));
    ASSERT_TRUE(platform::SetFileTimes("D:\\a", std::nullopt, std::nullopt, when));
    requester.Answers = {{kRequestNo, ""}};
    RunJobs("Copy", {File("a")});
    ASSERT_EQ(requester.Asked.size(), 1u);
    const std::string& text = requester.Asked[0];
    EXPECT_TRUE(text.starts_with("\rD:\\a\r(4 Bytes, ")) << text;
    EXPECT_NE(text.find("will be replaced with :  S:\\a\r(4 Bytes, "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(") - probably identical !")) << text;
}

// A member of an archive extracted for the command is named in the question by its place in
// the archive, not by its copy in the temporary directory.
TEST_F(CopyTest, FileExistsNamesAnExtractedMemberByItsArchive) {
    tree.write("src/a", "member");
    tree.write("dst/a", "older");
    SideState& s = app.Sides[0];
    s.DirType = kDirTypeArchive;
    s.CurrentPath = "S:\\";
    app.ArchiveListings[0].ArchiveFile = "D:\\pack.7z";
    app.ArchiveListings[0].ArchivePath = "docs/inner";
    app.ArchiveMembersExtracted = kTrue;
    requester.Answers = {{kRequestNo, ""}};
    RunJobsForOutcome("Copy", {File("a")});
    ASSERT_EQ(requester.Asked.size(), 1u);
    EXPECT_NE(requester.Asked[0].find("will be replaced with :  D:\\pack.7z\\docs\\inner\\a\r(6 Bytes, "),
              std::string::npos)
        << requester.Asked[0];
}

// A target whose name another file of the folder has too, but for its case: answered Yes,
// the target itself is replaced under its own name, and the other (a file, or a link) and
// what a link points at stay as they were, with both kinds of file access.
TEST_F(CopyTest, ReplacingOneOfTwoNamesThatDifferInCaseLeavesTheOther) {
    namespace fs = std::filesystem;
    for (const bool links : {true, false}) {
        for (int plain : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "links " << links << " plain " << plain);
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            fs::remove_all(tree.path() / "dst");
            tree.mkdir("dst");
            tree.write("elsewhere/one", "one");
            tree.write("elsewhere/two", "two");
            tree.write("src/F.TXT", "the new text");
            if (links) {
                fs::create_symlink(tree.path() / "elsewhere/one", tree.path() / "dst/F.TXT");
                fs::create_symlink(tree.path() / "elsewhere/two", tree.path() / "dst/f.txt");
            } else {
                tree.write("dst/F.TXT", "one");
                tree.write("dst/f.txt", "two");
            }
            requester.Answers = {{kRequestYes, ""}};
            auto op = RunJobs("Copy", {File("F.TXT")});
            EXPECT_EQ(States(*op), std::vector<int16_t>{0});
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(tree.path() / "dst/F.TXT")));
            EXPECT_EQ(Read("dst/F.TXT"), "the new text");
            EXPECT_EQ(fs::is_symlink(fs::symlink_status(tree.path() / "dst/f.txt")), links);
            EXPECT_EQ(Read("dst/f.txt"), "two");
            EXPECT_EQ(Read("elsewhere/one"), "one");
            EXPECT_EQ(Read("elsewhere/two"), "two");
        }
    }
}

// No on a shorter target offers its missing tail; the next entry is written, not appended.
TEST_F(CopyTest, AppendCopiesOnlyTheMissingTail) {
    const std::string whole = Pattern(100000);
    tree.write("src/a", whole);
    tree.write("dst/a", whole.substr(0, 30000));
    tree.write("src/b", "bbbb");
    tree.write("dst/b", "longer than the source");
    requester.Answers = {{kRequestNo, ""}, {kRequestYes, ""}};
    std::vector<std::string> boxes;
    ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
        boxes.push_back(r.Prompt);
        return ui::mb::Yes;
    });
    auto op = RunJobs("Copy", {File("a"), File("b")});
    EXPECT_EQ(boxes, std::vector<std::string>{"Append?"});
    EXPECT_EQ(Read("dst/a"), whole);
    EXPECT_EQ(Read("dst/b"), "bbbb");
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0}));
}

// A move that appends to a target whose old part is not the source's keeps the source.
TEST_F(CopyTest, MoveKeepsTheSourceOfAnAppendToAForeignFile) {
    tree.write("src/a", "0123456789");
    tree.write("dst/a", "xyz");
    requester.Answers = {{kRequestNo, ""}};
    ws.AnswerMessageBoxes(ui::mb::Yes);
    auto op = RunJobs("Move", {File("a")});
    EXPECT_EQ(Read("src/a"), "0123456789");
    EXPECT_EQ(Read("dst/a"), "xyz3456789");
    EXPECT_EQ(op->RunningCopyList[0].State, kStateKeptDefective | kStateDefectiveKeptBit);
}

// A file where a directory goes, and a directory where a file goes; a sibling whose name
// begins with the same letters is copied whatever happens to the other.
TEST_F(CopyTest, FilesAndDirectoriesInEachOthersWay) {
    for (int answer : {ui::mb::No, ui::mb::Yes}) {
        SCOPED_TRACE(answer);
        tree.write("src/d/x", "x");
        tree.write("src/d2/y", "y");
        tree.write("src/f", "f");
        std::filesystem::remove_all(tree.path() / "dst");
        tree.write("dst/d", "a file");
        tree.mkdir("dst/f");
        std::vector<std::string> boxes;
        ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
            boxes.push_back(r.Prompt);
            return r.Prompt == app.Language.Text(34) ? answer : ui::mb::No;
        });
        auto op = RunJobs("Copy", {{"d", "d", -1, kTrue},
                                   {"d\\x", "d\\x", 0, kFalse},
                                   {"d2", "d2", -1, kTrue},
                                   {"d2\\y", "d2\\y", 0, kFalse},
                                   File("f")});
        EXPECT_EQ(boxes, (std::vector<std::string>{app.Language.Text(34), app.Language.Text(35)}));
        EXPECT_EQ(Read("dst/d2/y"), "y");
        EXPECT_TRUE(std::filesystem::is_directory(tree.path() / "dst/f"));
        if (answer == ui::mb::No) {
            EXPECT_EQ(Read("dst/d"), "a file");
            EXPECT_EQ(States(*op), (std::vector<int16_t>{1, 1, 0, 0, 1}));
        } else {
            EXPECT_EQ(Read("dst/d/x"), "x");
            EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, 0, 0, 1}));
        }
    }
}

// A link to a folder standing where a folder is copied is a file in the way, not the folder:
// nothing lands where it points unless the link is replaced.
TEST_F(CopyTest, ALinkWhereAFolderGoesIsNotWrittenThrough) {
    for (int answer : {ui::mb::No, ui::mb::Yes}) {
        SCOPED_TRACE(answer);
        std::filesystem::remove_all(tree.path() / "dst");
        std::filesystem::remove_all(tree.path() / "elsewhere");
        tree.write("src/d/x", "x");
        tree.mkdir("elsewhere");
        tree.mkdir("dst");
        std::filesystem::create_directory_symlink(tree.path() / "elsewhere", tree.path() / "dst/d");
        ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
            return r.Prompt == app.Language.Text(34) ? answer : ui::mb::No;
        });
        RunJobs("Copy", {{"d", "d", -1, kTrue}, {"d\\x", "d\\x", 0, kFalse}});
        EXPECT_FALSE(std::filesystem::exists(tree.path() / "elsewhere/x"));
        EXPECT_TRUE(std::filesystem::is_directory(tree.path() / "elsewhere"));
        if (answer == ui::mb::Yes) {
            EXPECT_FALSE(std::filesystem::is_symlink(tree.path() / "dst/d"));
            EXPECT_EQ(Read("dst/d/x"), "x");
        } else {
            EXPECT_TRUE(std::filesystem::is_symlink(tree.path() / "dst/d"));
        }
    }
}

// Times and the read-only attribute come over: the times are written first, or a read-only
// copy would keep the time of its making.
TEST_F(CopyTest, AttributesAndTimesAreCarriedOver) {
    for (int plain : {0, 1}) {
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        tree.write("src/ro", "read only");
        std::filesystem::remove(tree.path() / "dst/ro");
        const platform::FileTime written = 130000000000000000;
        const platform::FileTime accessed = 131000000000000000;
        ASSERT_TRUE(platform::SetFileTimes("S:\\ro", std::nullopt, accessed, written));
        ASSERT_TRUE(platform::SetFileAttributes("S:\\ro", platform::kAttrReadOnly));
        auto op = RunJobs("Copy", {File("ro")});
        EXPECT_EQ(op->RunningCopyList[0].State, 0);
        const auto copy = platform::GetFileInfo("D:\\ro");
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->LastWriteTime, written);
        EXPECT_EQ(copy->LastAccessTime, accessed);
        EXPECT_NE(copy->Attributes & platform::kAttrReadOnly, 0u);
        ASSERT_TRUE(platform::SetFileAttributes("S:\\ro", 0));
        ASSERT_TRUE(platform::SetFileAttributes("D:\\ro", 0));
    }
}

// Files made in a directory the copy made keep their sources' attributes, stored DOS bits
// and user attributes, as every copy does; a source without stored bits gives a copy
// without them, unless the archive bit has to be set.
TEST_F(CopyTest, FilesMadeInANewDirectoryKeepTheirSourcesAttributes) {
    const auto probe = tree.write("probe");
    if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no extended attributes here";
    const auto stored = [](const std::filesystem::path& p, const char* name) -> std::optional<std::string> {
        char value[64];
        const ssize_t n = ::getxattr(p.c_str(), name, value, sizeof value);
        if (n < 0) return std::nullopt;
        return std::string(value, static_cast<size_t>(n));
    };
    struct Case {
        const char* Name;
        uint32_t Dos;  // 0: none stored
        const char* Comment;
    };
    const Case cases[] = {
        {"plain", 0, nullptr},
        {"marked", platform::kAttrHidden | platform::kAttrSystem, "kept"},
        {"archived", platform::kAttrArchive, nullptr},
        {"locked", platform::kAttrReadOnly, nullptr},
        {".dotted", 0, "note"},
    };
    std::vector<Job> jobs{{"t", "t", -1, kTrue}};
    for (const Case& c : cases) {
        const std::string name = c.Name;
        const auto source = tree.write("src/t/" + name, "data of " + name);
        if (c.Dos != 0) {
            ASSERT_TRUE(platform::SetFileAttributes("S:\\t\\" + name, c.Dos));
        }
        if (c.Comment != nullptr) {
            ASSERT_EQ(::setxattr(source.c_str(), "user.comment", c.Comment, std::strlen(c.Comment), 0), 0);
        }
        jobs.push_back({"t\\" + name, "t\\" + name, 0, kFalse});
    }
    for (int plain : {0, 1}) {
        for (int16_t archive : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "plain " << plain << " archive flag " << archive);
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            app.Opt.SetAFlag = archive;
            std::filesystem::remove_all(tree.path() / "dst/t");
            auto op = RunJobs("Copy", jobs);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.Name);
                const std::string name = c.Name;
                const auto from = tree.path() / "src/t" / name;
                const auto to = tree.path() / "dst/t" / name;
                const auto source = platform::GetFileInfo("S:\\t\\" + name);
                const auto copy = platform::GetFileInfo("D:\\t\\" + name);
                ASSERT_TRUE(source && copy);
                const uint32_t wanted = source->Attributes | (archive != 0 ? uint32_t{platform::kAttrArchive} : 0u);
                EXPECT_EQ(copy->Attributes & 0x3F, wanted & 0x3F);
                EXPECT_EQ(copy->LastWriteTime, source->LastWriteTime);
                EXPECT_EQ(Read("dst/t/" + name), "data of " + name);
                EXPECT_EQ(stored(to, "user.comment"), stored(from, "user.comment"));
                // Shown as archived without stored bits, a file keeps none.
                EXPECT_EQ(stored(to, "user.DOSATTRIB").has_value(), c.Dos != 0);
            }
            EXPECT_EQ(States(*op), std::vector<int16_t>(jobs.size(), 0));
        }
    }
    std::filesystem::permissions(tree.path() / "src/t/locked", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

// A name that appears in a directory the copy made under a later file's name is that file's
// target: the user is asked, and no second file is made beside it. One that differs from it
// only in case is another file: the copy is written beside it, and nothing is asked.
TEST_F(CopyTest, ANameMadeMeanwhileInANewDirectoryIsAskedAboutOnlyAsWritten) {
    for (const std::string made : {"b", "B"}) {
        SCOPED_TRACE(made);
        std::filesystem::remove_all(tree.path() / "dst");
        tree.mkdir("dst");
        tree.write("src/t/a", Pattern(5000));
        tree.write("src/t/b", "the source");
        Faults makesTwin;
        makesTwin.OnRead = [&](int64_t) {
            if (!Exists("dst/t/" + made)) tree.write("dst/t/" + made, "someone else's");
        };
        window.Form().OpenFile = FaultyOpener([&](std::string_view path) { return path == "S:\\t\\a" ? makesTwin : Faults{}; });
        requester.Answers = {{kRequestNo, ""}};
        requester.Types.clear();
        auto op = RunJobs("Copy", {{"t", "t", -1, kTrue}, {"t\\a", "t\\a", 0, kFalse}, {"t\\b", "t\\b", 0, kFalse}});
        const bool same = made == "b";
        EXPECT_EQ(requester.Types, same ? std::vector<int16_t>{3} : std::vector<int16_t>{});
        EXPECT_EQ(Read("dst/t/a"), Pattern(5000));
        EXPECT_EQ(Read("dst/t/" + made), "someone else's");
        EXPECT_EQ(Read("dst/t/b"), same ? "someone else's" : "the source");
        EXPECT_EQ(op->RunningCopyList[2].State != 0, same);
    }
}

// A folder that appears in a directory the copy made, under a later folder's name, is that
// folder's target, as a file in its place is: the contents go into the folder, and the file is
// asked about as any file in a folder's way. One whose name differs only in case is another
// entry: the folder is made beside it, and nothing is asked.
TEST_F(CopyTest, AFolderMadeMeanwhileInANewDirectoryIsItsTargetOnlyAsWritten) {
    const std::pair<bool, std::string> cases[] = {{true, "sub"}, {true, "SUB"}, {false, "sub"}, {false, "SUB"}};
    for (const auto& [folder, made] : cases) {
        SCOPED_TRACE(testing::Message() << folder << " " << made);
        std::filesystem::remove_all(tree.path() / "dst");
        tree.mkdir("dst");
        tree.write("src/t/a", Pattern(5000));
        tree.write("src/t/sub/c", "below");
        Faults makesTwin;
        makesTwin.OnRead = [&](int64_t) {
            if (Exists("dst/t/" + made)) return;
            if (folder) {
                tree.mkdir("dst/t/" + made);
            } else {
                tree.write("dst/t/" + made, "someone else's");
            }
        };
        window.Form().OpenFile = FaultyOpener([&](std::string_view path) { return path == "S:\\t\\a" ? makesTwin : Faults{}; });
        std::vector<std::string> boxes;
        ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
            boxes.push_back(r.Prompt);
            return ui::mb::No;
        });
        auto op = RunJobs("Copy", {{"t", "t", -1, kTrue},
                                   {"t\\a", "t\\a", 0, kFalse},
                                   {"t\\sub", "t\\sub", -1, kFalse},
                                   {"t\\sub\\c", "t\\sub\\c", 0, kFalse}});
        EXPECT_EQ(Read("dst/t/a"), Pattern(5000));
        if (made == "SUB") {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Read("dst/t/sub/c"), "below");
            EXPECT_FALSE(Exists("dst/t/SUB/c"));
            EXPECT_EQ(States(*op), std::vector<int16_t>(4, 0));
        } else if (folder) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Read("dst/t/sub/c"), "below");
            EXPECT_EQ(States(*op), std::vector<int16_t>(4, 0));
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{app.Language.Text(34)});
            EXPECT_EQ(Read("dst/t/sub"), "someone else's");
            EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, 1, 1}));
        }
    }
}

// A copy is open to no more users than its source from its making on, and ends with its
// source's permissions whatever the process's umask takes away from new files.
TEST_F(CopyTest, ACopyKeepsItsSourcesPermissionsUnderEveryUmask) {
    const mode_t modes[] = {0600, 0640, 0644, 0666, 0700, 0755, 0777, 01755, 0444};
    std::vector<Job> jobs{{"t", "t", -1, kTrue}};
    for (const mode_t mode : modes) {
        const std::string name = "m" + std::to_string(mode);
        const auto source = tree.write("src/t/" + name, name);
        ASSERT_EQ(::chmod(source.c_str(), mode), 0);
        jobs.push_back({"t\\" + name, "t\\" + name, 0, kFalse});
    }
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}, mode_t{0777}}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        std::filesystem::remove_all(tree.path() / "dst/t");
        const mode_t before = ::umask(mask);
        auto op = RunJobs("Copy", jobs);
        ::umask(before);
        EXPECT_EQ(States(*op), std::vector<int16_t>(jobs.size(), 0));
        for (const mode_t mode : modes) {
            const std::string name = "m" + std::to_string(mode);
            struct stat st;
            ASSERT_EQ(::stat((tree.path() / "dst/t" / name).c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_mode & 07777, mode) << name;
            EXPECT_EQ(Read("dst/t/" + name), name);
        }
    }
    ::chmod((tree.path() / "src/t/m292").c_str(), 0644);
}

// For an ordinary user as for root, a copy fills every folder it makes whatever the umask and
// whatever mode its source gives the folder, and leaves each with its source's mode, as
// `cp -a` leaves it: a source folder its owner may not search keeps what it holds from
// both, and the copy names what it could not read.
TEST_F(CopyTest, AnOrdinaryUsersCopyFillsEveryFolderAsCpDoes) {
    tree.write("src/t/f", "f");
    tree.write("src/t/u/g", "g");
    const std::vector<Job> jobs{{"t", "t", -1, kTrue}, {"t\\f", "t\\f", 0, kFalse}, {"t\\u", "t\\u", -1, kFalse},
                                {"t\\u\\g", "t\\u\\g", 0, kFalse}};
    const OrdinaryUserRun run = RunAsOrdinaryUser({tree.path()}, [&] {
        for (const unsigned mode : kClosedFolderModes) {
            for (const unsigned mask : kUmasks) {
                SCOPED_TRACE(testing::Message() << "folders " << std::oct << mode << ", umask " << mask);
                Unlock(tree.path());
                std::filesystem::remove_all(tree.path() / "dst/t");
                std::filesystem::remove_all(tree.path() / "by-cp");
                tree.mkdir("by-cp");
                ASSERT_EQ(::chmod((tree.path() / "src/t/u").c_str(), mode), 0);
                ASSERT_EQ(::chmod((tree.path() / "src/t").c_str(), mode), 0);
                const mode_t before = ::umask(mask);
                const auto op = RunJobs("Copy", jobs);
                Shell("cp -a '" + tree.str() + "/src/t' '" + tree.str() + "/by-cp/' 2>/dev/null");
                ::umask(before);
                const Tree copied = TreeBelow(tree.path() / "dst", 0);
                EXPECT_EQ(Differences(copied, TreeBelow(tree.path() / "by-cp", 0), "cp -a"), "");
                ASSERT_TRUE(copied.contains("t"));
                EXPECT_EQ(copied.at("t").Mode, mode);
                const std::vector<int16_t> states = States(*op);
                if (mode & S_IXUSR) {
                    EXPECT_EQ(states, std::vector<int16_t>(jobs.size(), 0));
                    EXPECT_EQ(copied.at("t/u").Mode, mode);
                    EXPECT_EQ(copied.at("t/u/g").Data, "g");
                } else {
                    // What it holds could not be read, and is named.
                    EXPECT_EQ(states[0], 0);
                    EXPECT_EQ(std::count(states.begin() + 1, states.end(), 0), 0) << testing::PrintToString(states);
                }
            }
        }
        Unlock(tree.path());
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

// A file given more than once (the rows of an archive that holds a name twice) is copied
// once: only a file that was there before the copy is asked about, and only once.
TEST_F(CopyTest, AFileGivenTwiceIsAskedAboutOnlyWhereItWasThereBefore) {
    struct Case {
        bool ThereBefore;
        std::vector<int16_t> Asked;
    };
    for (const Case& c : {Case{false, {}}, Case{true, {3}}}) {
        SCOPED_TRACE(c.ThereBefore);
        std::filesystem::remove_all(tree.path() / "dst");
        tree.mkdir("dst");
        tree.write("src/a", "last member");
        tree.write("src/t/b", "below");
        if (c.ThereBefore) tree.write("dst/a", "older");
        requester.Answers = {{kRequestYes, ""}, {kRequestYes, ""}};
        requester.Types.clear();
        auto op = RunJobs("Copy", {File("a"), {"t", "t", -1, kTrue}, {"t\\b", "t\\b", 0, kFalse}, File("a"),
                                   {"t", "t", -1, kTrue}, {"t\\b", "t\\b", 0, kFalse}, File("a")});
        EXPECT_EQ(requester.Types, c.Asked);
        EXPECT_EQ(States(*op), std::vector<int16_t>(7, 0));
        EXPECT_EQ(Read("dst/a"), "last member");
        EXPECT_EQ(Read("dst/t/b"), "below");
    }
}

// The same file under another spelling of its folder or through another drive letter is never
// copied onto itself; Yes to the question cancels the rest. A name that differs from the
// source's only in case is another file: the move writes it and takes the source away, as mv.
TEST_F(CopyTest, AFileIsNeverCopiedOntoItself) {
    platform::SetDriveMap("C=/;S=" + tree.str() + "/src;D=" + tree.str() + "/src");
    tree.write("src/sub/a", "keep");
    tree.write("src/b", "keep too");
    tree.write("src/m", "moved");
    ws.AnswerMessageBoxes(ui::mb::No);
    auto op = RunJobs("Move", {{"sub\\a", "SUB\\a", 0, kTrue}, File("b"), {"m", "M", 0, kTrue}});
    EXPECT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(Read("src/sub/a"), "keep");
    EXPECT_EQ(Read("src/b"), "keep too");
    EXPECT_EQ(Read("src/M"), "moved");
    EXPECT_FALSE(Exists("src/m"));
    EXPECT_EQ(States(*op), (std::vector<int16_t>{1, 1, 0}));

    ws.AnswerMessageBoxes(ui::mb::Yes);
    tree.write("src/c", "c");
    op = RunJobs("Copy", {File("b"), {"c", "c2", 0, kTrue}});
    EXPECT_EQ(States(*op), (std::vector<int16_t>{1, 1}));
    EXPECT_FALSE(Exists("src/c2"));
}

// A target the host refuses to open (permission denied) brings the question with a retry:
// Yes opens it again, OK skips the file. Both with the plain access, whose errors ask.
TEST_F(CopyTest, YesToTheRetryQuestionTriesTheTargetAgain) {
    app.Opt.DoNotUseDllToAccessFiles = 1;
    constexpr int16_t kErrorWithRetry = 24;
    for (const int16_t answer : {kRequestYes, kRequestOk}) {
        SCOPED_TRACE(answer);
        tree.write("src/a", "data");
        std::filesystem::remove(tree.path() / "dst/a");
        int denied = 0;
        Faults deny;
        deny.DenyOpen = true;
        window.Form().OpenFile = FaultyOpener([&](std::string_view path) {
            return path == "D:\\a" && denied++ == 0 ? deny : Faults{};
        });
        requester.Types.clear();
        requester.Answers = {{answer, ""}};
        auto op = RunJobs("Copy", {File("a")});
        EXPECT_EQ(requester.Types, std::vector<int16_t>{kErrorWithRetry});
        const bool retried = answer == kRequestYes;
        EXPECT_EQ(Read("dst/a"), retried ? "data" : "");
        EXPECT_EQ(op->RunningCopyList[0].State, retried ? 0 : kStateSkipped);
    }
}

// A copy cancelled halfway says that it was cancelled and counts the files and bytes it
// copied, in its statistics line and in the question that offers the results.
TEST_F(CopyTest, ACancelledCopySaysSoAndCountsWhatWasDone) {
    platform::SetDriveMap("C=/;S=" + tree.str() + "/src;D=" + tree.str() + "/src");
    tree.write("src/a", std::string(1000, 'a'));
    tree.write("src/b", "b");
    tree.write("src/c", std::string(300, 'c'));
    ws.AnswerMessageBoxes(ui::mb::Yes);  // copying b onto itself: yes, cancel the rest
    OperationOutcome outcome =
        RunJobsForOutcome("Copy", {{"a", "a2", 1000, kTrue}, File("b"), {"c", "c2", 300, kTrue}});
    ASSERT_EQ(outcome.Entries.size(), 3u);
    EXPECT_EQ(outcome.Entries[0].State, 0);
    EXPECT_EQ(outcome.Entries[1].State, 1);
    EXPECT_EQ(outcome.Entries[2].State, 1);
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_EQ(outcome.ErrorCount, 2);
    EXPECT_FALSE(Exists("src/c2"));
    EXPECT_TRUE(outcome.Statistics.starts_with("Operation cancelled: 1,000 Bytes,1 Files,")) << outcome.Statistics;
    EXPECT_EQ(app.RequestText2, outcome.Statistics);

    ws.AnswerMessageBoxes(ui::mb::Cancel);
    ShowOperationErrors(app, outcome);
    ASSERT_FALSE(ws.MessageBoxes().empty());
    const std::string& question = ws.MessageBoxes().back().Prompt;
    EXPECT_EQ(question.find("Operation complete"), std::string::npos) << question;
    EXPECT_TRUE(question.starts_with("Operation cancelled: 1,000 Bytes,1 Files,")) << question;
}

// The program asked to end in the middle of a file stops the copy as its Cancel button
// would: the half-written target is removed and the files after it are not begun.
TEST_F(CopyTest, CancellingTheRunningOperationMidFileLeavesNoPartialTarget) {
    for (int plain : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "plain " << plain);
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        tree.write("src/big", Pattern(200000));
        tree.write("src/next", "n");
        for (const char* name : {"dst/big", "dst/next"}) std::filesystem::remove(tree.path() / name);
        int pumped = 0;
        bool partial = false;
        ws.OnDoEvents([&] {
            clock->Advance(1);  // every block shows its progress
            if (++pumped != 3) return;
            partial = Exists("dst/big");
            CancelRunningOperation(app);
        });
        auto op = RunJobs("Copy", {{"big", "big", 200000, kTrue}, File("next")});
        ws.OnDoEvents(nullptr);
        EXPECT_TRUE(partial);
        EXPECT_TRUE(IsSet(op->CancelAll));
        EXPECT_FALSE(Exists("dst/big"));
        EXPECT_FALSE(Exists("dst/next"));
        EXPECT_EQ(Read("src/big"), Pattern(200000));
        EXPECT_TRUE(app.RequestText2.starts_with("Operation cancelled: ")) << app.RequestText2;
        app.SkipCurrent = kFalse;
    }
    CancelRunningOperation(app);  // nothing runs
    EXPECT_FALSE(IsSet(app.SkipCurrent));
}

// Whatever goes wrong while a file is copied, with either kind of file access, the source
// keeps every byte, a move keeps the source, and an unfinished copy does not stay under the
// target's name.
TEST_F(CopyTest, NoFaultLosesAByte) {
    const std::string content = Pattern(1000);
    struct Case {
        const char* Name;
        Faults Source;
        Faults Destination;
        int16_t State;       // 64-bit access
        int16_t PlainState;  // plain access
        bool TargetStays;
    };
    Faults denied;
    denied.DenyOpen = true;
    Faults vanishing;
    const std::filesystem::path source = tree.path() / "src/a";
    vanishing.OnRead = [source](int64_t at) {
        if (at >= 64) std::filesystem::resize_file(source, 100);
    };
    const Case cases[] = {
        {"read error", Faults::UnreadableAt(300, 310), {}, 23 | kStateDefectiveDeletedBit, 2, false},
        {"short writes", {}, Faults::ShortWrites(7), 0, 0, true},
        {"disk full", {}, Faults::DiskFull(500), 24 | kStateDefectiveDeletedBit, 2, false},
        {"target refused", {}, denied, 22, 1, false},
        {"source shrinks", vanishing, {}, 23 | kStateDefectiveDeletedBit, 2, false},
    };
    for (int plain : {0, 1}) {
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        for (const char* operation : {"Copy", "Move"}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(operation) + ": " + c.Name + (plain != 0 ? " (plain)" : ""));
                tree.write("src/a", content);
                std::filesystem::remove(tree.path() / "dst/a");
                window.Form().OpenFile = FaultyOpener([&](std::string_view path) {
                    return path.starts_with("S:") ? c.Source : c.Destination;
                });
                requester.Answers.clear();  // every question: Cancel
                auto op = RunJobs(operation, {File("a")});
                const int16_t state = plain != 0 ? c.PlainState : c.State;
                EXPECT_EQ(op->RunningCopyList[0].State, state);
                EXPECT_EQ(Exists("dst/a"), c.TargetStays);
                if (state == 0) {
                    EXPECT_EQ(Read("dst/a"), content);
                    EXPECT_EQ(Exists("src/a"), std::string(operation) == "Copy");
                } else if (std::string(c.Name) == "source shrinks") {
                    EXPECT_TRUE(Exists("src/a"));
                } else {
                    EXPECT_EQ(Read("src/a"), content);
                }
            }
        }
    }
}

// A destination file system that fills up in the middle of the file: the move keeps its
// source whole and leaves nothing half written behind. The small file system is mounted in a
// mount namespace of the test's own, which an ordinary user may have too.
TEST_F(CopyTest, AFullFileSystemLosesNothing) {
    const std::filesystem::path small = tree.path() / "dst/small";
    std::filesystem::create_directories(small);
    const std::string content = Pattern(1 << 20);
    const auto status = InOwnMountNamespace([&] {
        ASSERT_EQ(::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=128k"), 0) << std::strerror(errno);
        for (int plain : {0, 1}) {
            SCOPED_TRACE(plain);
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            tree.write("src/big", content);
            requester.Answers.clear();
            auto op = RunJobs("Move", {{"big", "small\\big", 0, kTrue}});
            EXPECT_NE(op->RunningCopyList[0].State, 0);
            EXPECT_EQ(Read("src/big"), content);
            EXPECT_FALSE(Exists("dst/small/big"));
        }
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(*status, 0);
}

// A move deletes the sources copied cleanly, keeps the others with the copy's reason, and
// removes a directory only once it is empty: one that stays is listed as not moved.
TEST_F(CopyTest, MoveDeletesOnlyCleanSources) {
    tree.write("src/d/a", "a");
    tree.write("src/d/b", "b");
    tree.write("src/d/c", "c");
    Faults denied;
    denied.DenyOpen = true;
    window.Form().OpenFile = FaultyOpener([&](std::string_view path) { return path == "D:\\d\\b" ? denied : Faults{}; });
    auto op = RunJobs("Move", {{"d", "d", -1, kTrue},
                               {"d\\a", "d\\a", 0, kFalse},
                               {"d\\b", "d\\b", 0, kFalse},
                               {"d\\c", "d\\c", 0, kFalse}});
    EXPECT_EQ(States(*op), (std::vector<int16_t>{kStateSkipped, 0, 22, 0}));
    EXPECT_EQ(op->ErrorCount, 2);
    EXPECT_FALSE(Exists("dst/d/b"));
    EXPECT_FALSE(Exists("src/d/a"));
    EXPECT_EQ(Read("src/d/b"), "b");
    EXPECT_FALSE(Exists("src/d/c"));
    EXPECT_EQ(Read("dst/d/a"), "a");
    EXPECT_EQ(Read("dst/d/c"), "c");
}

// A move cancelled while it copies keeps every source: what the copy had made at the
// target goes again, and what stood there before stays.
TEST_F(CopyTest, ACancelledMoveTakesBackWhatItCopied) {
    for (const bool targetThere : {false, true}) {
        for (int plain : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "target there " << targetThere << " plain " << plain);
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            std::filesystem::remove_all(tree.path() / "dst/d");
            if (targetThere) tree.write("dst/d/old", "old");
            for (const char* name : {"d/a", "d/e/b", "d/c", "f"}) tree.write(std::string("src/") + name, name);
            Faults cancelling;  // the user cancels while the third file is read
            cancelling.OnRead = [&](int64_t) { CancelRunningOperation(app); };
            window.Form().OpenFile = FaultyOpener([&](std::string_view path) { return path == "S:\\d\\c" ? cancelling : Faults{}; });
            auto op = RunJobs("Move", {{"d", "d", -1, kTrue},
                                       {"d\\a", "d\\a", 0, kFalse},
                                       {"d\\e", "d\\e", -1, kFalse},
                                       {"d\\e\\b", "d\\e\\b", 0, kFalse},
                                       {"d\\c", "d\\c", 0, kFalse},
                                       File("f")});
            EXPECT_TRUE(IsSet(op->CancelAll));
            for (const char* name : {"d/a", "d/e/b", "d/c", "f"}) EXPECT_EQ(Read(std::string("src/") + name), name);
            EXPECT_EQ(Exists("dst/d"), targetThere);
            if (targetThere) {
                EXPECT_EQ(Read("dst/d/old"), "old");
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path() / "dst/d"), {}), 1);
            }
            EXPECT_FALSE(Exists("dst/f"));
        }
    }
}

// Cancel confirmed the moment the second entry stands whole at the target (a file, a second
// name of the first file, a link to a read-only file outside the set), while the third is
// read, or while a move deletes its sources: a copy counts what it finished as copied, and a
// move leaves each entry moved or not at all, touching nothing that a link it made names.
TEST_F(CopyTest, ACancelLeavesEachEntryDoneOrNotAtAll) {
    namespace fs = std::filesystem;
    enum class Second { File, HardLink, SymbolicLink };
    enum class Moment { SecondEnds, ThirdRead, SourcesDeleted };
    const fs::path outside = tree.path() / "outside";
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read;
    for (const Second second : {Second::File, Second::HardLink, Second::SymbolicLink}) {
        for (const Moment moment : {Moment::SecondEnds, Moment::ThirdRead, Moment::SourcesDeleted}) {
            for (const std::string operation : {"Move", "Copy"}) {
                if (operation == "Copy" && moment == Moment::SourcesDeleted) continue;
                for (int plain : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << operation << ", second " << static_cast<int>(second)
                                                    << ", moment " << static_cast<int>(moment)
                                                    << (plain != 0 ? " (plain)" : ""));
                    app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
                    for (const char* dir : {"src", "dst"}) fs::remove_all(tree.path() / dir);
                    fs::remove(outside);
                    tree.mkdir("dst");
                    tree.write("src/a", Pattern(100));
                    tree.write("src/c", Pattern(100, 'c'));
                    tree.write("outside", "outside");
                    fs::permissions(outside, readOnly);
                    if (second == Second::File) tree.write("src/b", Pattern(100, 'b'));
                    if (second == Second::HardLink) fs::create_hard_link(tree.path() / "src/a", tree.path() / "src/b");
                    if (second == Second::SymbolicLink) fs::create_symlink(outside, tree.path() / "src/b");
                    const auto secondWhole = [&] {
                        const fs::path b = tree.path() / "dst/b";
                        switch (second) {
                            case Second::File: return Read("dst/b") == Pattern(100, 'b');
                            case Second::HardLink: return Exists("dst/b") && fs::equivalent(tree.path() / "dst/a", b);
                            case Second::SymbolicLink: return fs::is_symlink(b);
                        }
                        return false;
                    };
                    const auto due = [&] {
                        switch (moment) {
                            case Moment::SecondEnds: return secondWhole();
                            case Moment::ThirdRead: return Exists("dst/c");
                            case Moment::SourcesDeleted: return !Exists("src/c");
                        }
                        return false;
                    };
                    bool cancelled = false;
                    ws.AnswerMessageBoxes(ui::mb::Yes);  // "Cancel?": yes
                    ws.OnDoEvents([&] {
                        clock->Advance(1);  // every block shows its progress
                        if (cancelled || !due()) return;
                        cancelled = true;
                        window.Form().CommandCopyCancel.Click();
                    });
                    auto op = RunJobs(operation, {File("a"), File("b"), File("c")});
                    ws.OnDoEvents(nullptr);
                    ASSERT_TRUE(cancelled);
                    EXPECT_TRUE(IsSet(op->CancelAll));
                    EXPECT_EQ(fs::status(outside).permissions(), readOnly);
                    EXPECT_EQ(Read("outside"), "outside");
                    EXPECT_EQ(Read("src/a"), Pattern(100));
                    EXPECT_TRUE(Exists("src/b"));
                    const std::vector<int16_t> states = States(*op);
                    if (operation == "Copy") {
                        EXPECT_EQ(Read("dst/a"), Pattern(100));
                        EXPECT_TRUE(secondWhole());
                        EXPECT_FALSE(Exists("dst/c"));
                        EXPECT_EQ(states[0], 0);
                        EXPECT_EQ(states[1], 0);
                        EXPECT_NE(states[2], 0);
                        EXPECT_EQ(op->ErrorCount, 1);
                        continue;
                    }
                    // Moved, or still only at the source.
                    const bool cMoved = moment == Moment::SourcesDeleted;
                    EXPECT_FALSE(Exists("dst/a"));
                    EXPECT_FALSE(Exists("dst/b"));
                    EXPECT_EQ(Read(cMoved ? "dst/c" : "src/c"), Pattern(100, 'c'));
                    EXPECT_EQ(Exists("src/c"), !cMoved);
                    EXPECT_EQ(Exists("dst/c"), cMoved);
                    EXPECT_NE(states[0], 0);
                    EXPECT_NE(states[1], 0);
                    EXPECT_EQ(states[2] == 0, cMoved);
                    EXPECT_EQ(op->ErrorCount, cMoved ? 2 : 3);
                }
            }
        }
    }
}

// Skip confirmed the moment a file stands whole at the target comes too late to skip it: the
// move moves it, and the files after it, as if it had not been clicked.
TEST_F(CopyTest, ASkipAsAFileEndsLeavesItMoved) {
    for (int plain : {0, 1}) {
        SCOPED_TRACE(plain);
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        for (const char* name : {"a", "b"}) tree.write(std::string("src/") + name, Pattern(100, name[0]));
        bool skipped = false;
        ws.AnswerMessageBoxes(ui::mb::Yes);  // "Skip file?": yes
        ws.OnDoEvents([&] {
            if (skipped || Read("dst/a") != Pattern(100, 'a')) return;
            skipped = true;
            window.Form().CommandSkip.Click();
        });
        auto op = RunJobs("Move", {File("a"), File("b")});
        ws.OnDoEvents(nullptr);
        ASSERT_TRUE(skipped);
        EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0}));
        EXPECT_EQ(op->ErrorCount, 0);
        for (const char* name : {"a", "b"}) {
            EXPECT_FALSE(Exists(std::string("src/") + name)) << name;
            EXPECT_EQ(Read(std::string("dst/") + name), Pattern(100, name[0])) << name;
        }
        for (const char* name : {"a", "b"}) std::filesystem::remove(tree.path() / "dst" / name);
    }
}

// A move to a removable drive writes the drive's cache out once the last file is copied and
// lets events run: a Cancel there keeps every source and takes back every copy.
TEST_F(CopyTest, AMoveCancelledAsItsCopyIsWrittenOutTakesItBack) {
    app.Sides[1].DriveType = 2;  // removable
    tree.write("src/a", "a");
    tree.write("src/b", "b");
    int whole = 0;
    ws.AnswerMessageBoxes(ui::mb::Yes);
    ws.OnDoEvents([&] {
        // The first time is the progress of the file's end, the second the write-out.
        if (Read("dst/b") == "b" && ++whole == 2) window.Form().CommandCopyCancel.Click();
    });
    auto op = RunJobs("Move", {File("a"), File("b")});
    ws.OnDoEvents(nullptr);
    ASSERT_GE(whole, 2);
    EXPECT_TRUE(IsSet(op->CancelAll));
    EXPECT_EQ(Read("src/a"), "a");
    EXPECT_EQ(Read("src/b"), "b");
    EXPECT_FALSE(Exists("dst/a"));
    EXPECT_FALSE(Exists("dst/b"));
    EXPECT_EQ(States(*op), (std::vector<int16_t>{kStateSkipped, kStateSkipped}));
}

// Names of one file within the copied set stay names of one file in the copy, apart from
// the source's; a name outside the set leaves the copy on its own.
TEST_F(CopyTest, NamesOfOneFileStayLinked) {
    namespace fs = std::filesystem;
    for (int plain : {0, 1}) {
        for (const char* operation : {"Copy", "Move"}) {
            SCOPED_TRACE(std::string(operation) + (plain != 0 ? " (plain)" : ""));
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            fs::remove_all(tree.path() / "src");
            fs::remove_all(tree.path() / "dst");
            tree.write("src/d/x", "shared");
            tree.write("src/d/lone", "lone");
            fs::create_hard_link(tree.path() / "src/d/x", tree.path() / "src/d/y");
            fs::create_hard_link(tree.path() / "src/d/x", tree.path() / "src/z");
            fs::create_hard_link(tree.path() / "src/d/lone", tree.path() / "src/outside");
            tree.mkdir("dst");
            auto op = RunJobs(operation, {{"d", "d", -1, kTrue},
                                          {"d\\lone", "d\\lone", 4, kFalse},
                                          {"d\\x", "d\\x", 6, kFalse},
                                          {"d\\y", "d\\y", 6, kFalse},
                                          File("z")});
            EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, 0, 0, 0}));
            for (const char* name : {"d/x", "d/y", "z"}) {
                EXPECT_EQ(Read(std::string("dst/") + name), "shared") << name;
                EXPECT_TRUE(fs::equivalent(tree.path() / "dst/d/x", tree.path() / "dst" / name)) << name;
                EXPECT_EQ(fs::hard_link_count(tree.path() / "dst" / name), 3u) << name;
            }
            EXPECT_EQ(fs::hard_link_count(tree.path() / "dst/d/lone"), 1u);
            EXPECT_EQ(Read("dst/d/lone"), "lone");
        }
    }
}

// A cancelled or skipped copy is deleted, or kept when defective files are kept.
TEST_F(CopyTest, AnInterruptedCopyIsDeletedOrKept) {
    for (int16_t keep : {0, 1}) {
        app.Opt.KeepDefectiveFiles = keep;
        tree.write("src/a", Pattern(5000));
        std::filesystem::remove(tree.path() / "dst/a");
        Faults skipping;
        skipping.OnRead = [&](int64_t at) {
            if (at >= 32) app.SkipCurrent = kTrue;
        };
        window.Form().OpenFile = FaultyOpener([&](std::string_view path) { return path.starts_with("S:") ? skipping : Faults{}; });
        auto op = RunJobs("Move", {File("a")});
        EXPECT_EQ(op->RunningCopyList[0].State, keep != 0 ? kStateDefectiveKeptBit : kStateDefectiveDeletedBit);
        EXPECT_EQ(Exists("dst/a"), keep != 0);
        EXPECT_EQ(Read("src/a"), Pattern(5000));
    }
}

// A link inside a copied tree is copied as a link, whatever it points at (a device, its own
// directory); a special file has no data and is listed as not copied. Where the list saw
// files that a link or a pipe has taken the place of since, they are named as changed and
// neither copied nor followed.
TEST_F(CopyTest, LinksAreCopiedAsLinksAndSpecialFilesAreListed) {
    namespace fs = std::filesystem;
    tree.write("src/t/a", "a");
    fs::create_symlink("/dev/zero", tree.path() / "src/t/zero");
    fs::create_directory_symlink(tree.path() / "src/t", tree.path() / "src/t/self");
    ASSERT_EQ(::mkfifo((tree.path() / "src/t/pipe").c_str(), 0600), 0);
    for (const int16_t listed : {int16_t{0}, kFoundWritable}) {
        for (int plain : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "listed " << listed << ", plain " << plain);
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            fs::remove_all(tree.path() / "dst/t");
            auto op = RunJobs("Copy", {{"t", "t", -1, kTrue},
                                       {"t\\a", "t\\a", 1, kFalse, listed},
                                       {"t\\zero", "t\\zero", 9, kFalse, listed},
                                       {"t\\self", "t\\self", 20, kFalse, listed},
                                       {"t\\pipe", "t\\pipe", 0, kFalse, listed},
                                       {"t\\gone", "t\\gone", 1, kFalse, listed}});
            EXPECT_EQ(Read("dst/t/a"), "a");
            EXPECT_FALSE(Exists("dst/t/pipe"));
            EXPECT_FALSE(Exists("dst/t/gone"));
            if (listed == kFoundWritable) {
                EXPECT_FALSE(Exists("dst/t/zero"));
                EXPECT_FALSE(Exists("dst/t/self"));
                EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, kStateChangedKind, kStateChangedKind,
                                                              kStateChangedKind, kStateSourceMissing}));
                continue;
            }
            ASSERT_TRUE(fs::is_symlink(tree.path() / "dst/t/zero"));
            EXPECT_EQ(fs::read_symlink(tree.path() / "dst/t/zero"), "/dev/zero");
            EXPECT_EQ(fs::read_symlink(tree.path() / "dst/t/self"), tree.path() / "src/t");
            EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, 0, 0, kStateSourceNotOpened, kStateSourceMissing}));
        }
    }
}

// A directory copied into itself is refused with a message and left out; the rest is copied.
TEST_F(CopyTest, ADirectoryIsNeverCopiedIntoItself) {
    platform::SetDriveMap("C=/;S=" + tree.str() + "/src;D=" + tree.str() + "/src/t/in");
    tree.write("src/t/a", "a");
    tree.mkdir("src/t/in");
    tree.write("src/u/b", "b");
    auto op = RunJobs("Copy", {{"t", "t", -1, kTrue},
                               {"t\\a", "t\\a", 1, kFalse},
                               {"t\\in", "t\\in", -1, kFalse},
                               {"u", "u", -1, kTrue},
                               {"u\\b", "u\\b", 1, kFalse}});
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "You are trying to copy a directory into itself.\rDirectory will be skipped.");
    EXPECT_FALSE(Exists("src/t/in/t"));
    EXPECT_EQ(Read("src/t/in/u/b"), "b");
    EXPECT_EQ(States(*op), (std::vector<int16_t>{1, 1, 1, 0, 0}));
}

// Selected links are copied as links: the bytes the listing counts for them (their own) are
// the whole of the progress and of the statistics line, whatever they name, and the question
// about an existing target describes the link that would replace it.
TEST_F(CommandTest, ACopyOfLinksCountsTheLinksOwnBytes) {
    namespace fs = std::filesystem;
    fs::resize_file(tree.write("src/big.dat"), 1 << 20);
    fs::create_symlink("big.dat", tree.path() / "src/big.lnk");          // 7 bytes
    fs::create_symlink("nowhere/at/all.txt", tree.path() / "src/gone");  // 18 bytes
    ShowBoth();
    Select({"big.lnk", "gone"});
    app.SelectionChanged = kTrue;  // the counts line adds up the selected rows
    RecountSelection(app, kLeftSide);
    EXPECT_EQ(app.Sides[0].SelectedBytes, 25);
    InternalCopy(app);
    EXPECT_EQ(fs::read_symlink(tree.path() / "dst/big.lnk"), "big.dat");
    EXPECT_EQ(fs::read_symlink(tree.path() / "dst/gone"), "nowhere/at/all.txt");
    EXPECT_TRUE(LastRun().Statistics.starts_with("25 Bytes,2 Files,")) << LastRun().Statistics;
    EXPECT_EQ(progress->Form().CopyBytesDone, 25);

    ShowBoth();
    Select({"big.lnk"});
    requester.Answers = {{kRequestNo, ""}};
    InternalCopy(app);
    ASSERT_EQ(requester.Asked.size(), 1u);
    const std::string& text = requester.Asked[0];
    EXPECT_TRUE(text.starts_with("\rD:\\big.lnk\r(7 Bytes, ")) << text;
    EXPECT_NE(text.find("will be replaced with :  S:\\big.lnk\r(7 Bytes, "), std::string::npos) << text;
}

// A folder holding Dir and DIR, a.txt and A.TXT shows four rows, and each of them, or all four
// at once, is copied, moved (copied across drives, renamed on one) or deleted as itself:
// nothing of one reaches, replaces or takes the other along, nothing is asked but the
// deletion's confirmation, and nothing fails.
TEST_F(CommandTest, NamesThatDifferOnlyInCaseAreEachItself) {
    namespace fs = std::filesystem;
    platform::SetDriveMap("C=/;S=" + tree.str() + "/src;D=" + tree.str() + "/dst;T=" + tree.str());
    const std::map<std::string, std::string> files = {
        {"Dir/in-mixed", "mixed folder"}, {"DIR/in-upper", "upper folder"}, {"a.txt", "lower"}, {"A.TXT", "upper"}};
    const std::vector<std::string> rows = {"Dir", "DIR", "a.txt", "A.TXT"};
    // The files below the folder by their paths, and their bytes.
    const auto filesBelow = [](const fs::path& root) {
        std::map<std::string, std::string> out;
        for (const auto& [name, node] : TreeBelow(root, 0))
            if (node.Kind == 'f') out[name] = node.Data;
        return out;
    };
    const auto holding = [&files](const std::vector<std::string>& chosen, bool chosenOnes) {
        std::map<std::string, std::string> out;
        for (const auto& [path, data] : files) {
            const std::string row = path.substr(0, path.find('/'));
            if ((std::find(chosen.begin(), chosen.end(), row) != chosen.end()) == chosenOnes) out[path] = data;
        }
        return out;
    };
    std::vector<std::vector<std::string>> selections;
    for (const std::string& row : rows) selections.push_back({row});
    selections.push_back(rows);
    for (const char* command : {"Copy", "Move", "Move on one drive", "Delete"}) {
        for (const std::vector<std::string>& chosen : selections) {
            SCOPED_TRACE(testing::Message() << command << " " << ::testing::PrintToString(chosen));
            fs::remove_all(tree.path() / "src");
            fs::remove_all(tree.path() / "dst");
            tree.mkdir("dst");
            for (const auto& [path, data] : files) tree.write("src/" + path, data);
            const std::string c = command;
            if (c == "Move on one drive")
                ShowBoth("T:\\src", "T:\\dst");
            else
                ShowBoth();
            std::vector<std::string> shown;
            for (int32_t i = 0; i <= app.Sides[0].LastEntry; ++i) shown.push_back(app.Sides[0].DirEntries[static_cast<size_t>(i)].Name);
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, (std::vector<std::string>{"A.TXT", "DIR", "Dir", "a.txt"}));
            for (int32_t i = 0; i <= app.Sides[0].LastEntry; ++i) {
                DirEntry& e = app.Sides[0].DirEntries[static_cast<size_t>(i)];
                e.Selected = std::find(chosen.begin(), chosen.end(), e.Name) != chosen.end() ? kTrue : kFalse;
            }
            app.SelectionChanged = kTrue;
            RecountSelection(app, kLeftSide);
            requester.Asked.clear();
            requester.Answers = {{kRequestOk, ""}, {kRequestYes, ""}, {kRequestYes, ""}};  // the deletion: confirmed, folders with files
            const size_t boxes = ws.MessageBoxes().size();
            if (c == "Copy") InternalCopy(app);
            if (c.starts_with("Move")) InternalMove(app);
            if (c == "Delete") InternalDelete(app);
            EXPECT_EQ(filesBelow(tree.path() / "dst"), c == "Delete" ? holding({}, true) : holding(chosen, true));
            EXPECT_EQ(filesBelow(tree.path() / "src"), c == "Copy" ? files : holding(chosen, false));
            for (size_t i = boxes; i < ws.MessageBoxes().size(); ++i) ADD_FAILURE() << ws.MessageBoxes()[i].Prompt;
            for (const std::string& line : Results()) ADD_FAILURE() << line;
            if (c != "Delete")
                for (const std::string& asked : requester.Asked) ADD_FAILURE() << asked;
        }
    }
}

}  // namespace
}  // namespace zarvik::test
