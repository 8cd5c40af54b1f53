#include "fileops/fill_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fileops/operation_results.h"
#include "operation_fixture.h"
#include "shared/requester_api.h"
#include "support/faulty_file.h"

namespace zarvik::test {
namespace {

constexpr int16_t kRequestInflate = 35;

class FillTest : public OperationTest {
protected:
    // Runs the operation over the entries as they are given.
    std::shared_ptr<FileOperation> RunEntries(const std::string& name, std::vector<CopyListEntry> entries) {
        auto op = std::make_shared<FileOperation>();
        op->CopyCommand = name;
        op->RunningCopyListLast = static_cast<int32_t>(entries.size()) - 1;
        op->RunningCopyList = std::move(entries);
        op->RunningCopyList.resize(op->RunningCopyList.size() + 5);
        op->CopyTotalBytes = 1;
        window.Show(op);
        app.CopyRunning = kFalse;
        return op;
    }
    static CopyListEntry Entry(const std::string& source, const std::string& target, double size) {
        CopyListEntry e;
        e.Source = source;
        e.Target = target;
        e.Size = size;
        return e;
    }
    // One job and its parameters, as the byte-block editor hands them over.
    std::shared_ptr<FileOperation> RunJob(const std::string& name, const std::string& source,
                                          const std::string& target, double count, double offset,
                                          const std::string& value = "") {
        return RunEntries(name, {Entry(source, target, count), Entry("", value, offset)});
    }
    // "INFLATE" over selected files of S: with the typed size.
    std::shared_ptr<FileOperation> Inflate(const std::vector<std::pair<std::string, double>>& files,
                                           const std::string& size) {
        std::vector<CopyListEntry> entries;
        for (const auto& [file, bytes] : files) {
            entries.push_back(Entry("S:\\" + file, size, bytes));
            entries.back().TopLevel = kTrue;  // a selected row
        }
        return RunEntries("Inflate", entries);
    }
    std::shared_ptr<FileOperation> Fill(const std::string& file, double offset, double count, const std::string& value) {
        return RunJob("Fill", "S:\\" + file, "", count, offset, value);
    }
    std::shared_ptr<FileOperation> Insert(const std::string& from, const std::string& into, double offset, double count) {
        return RunJob("Insert", "S:\\" + from, "S:\\" + into, count, offset);
    }
    // The host path of a file below S:.
    std::string Host(const std::string& name) const { return (tree.path() / "src" / name).string(); }
    // What the same change gives when the shell's own tools make it.
    static void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
    void ExpectSame(const std::string& a, const std::string& b) {
        EXPECT_EQ(std::system(("cmp -s '" + Host(a) + "' '" + Host(b) + "'").c_str()), 0) << a << " differs from " << b;
    }
};

// A range of a 100-byte file filled with one byte, checked against dd writing the same
// bytes: the count -1 runs to the end, a range past the end is cut there, an offset at or
// past the end writes nothing; the file never grows. Blocks are 16 bytes, so most ranges
// end in a short block, which keeps the fill.
TEST_F(FillTest, FillWritesTheRangeAndNeverGrowsTheFile) {
    struct Case {
        double Offset, Count;
        int DdCount;  // the bytes dd writes at the offset
    };
    const std::vector<Case> cases = {
        {10, 20, 20}, {0, 100, 100}, {10, -1, 90}, {90, 50, 10}, {100, 10, 0}, {150, 10, 0}, {0, 0, 0}, {33, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.Offset << " count " << c.Count);
        tree.write("src/f", Pattern(100));
        tree.write("src/expected", Pattern(100));
        Shell("head -c " + std::to_string(c.DdCount) + " /dev/zero | tr '\\0' 'A' | dd of='" + Host("expected") +
              "' bs=1 seek=" + std::to_string(static_cast<int>(c.Offset)) + " conv=notrunc status=none");
        auto op = Fill("f", c.Offset, c.Count, "65");
        EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0}));
        EXPECT_EQ(std::filesystem::file_size(Host("f")), 100u);
        ExpectSame("f", "expected");
    }
}

// A value that is no byte, an offset before the start and a file that is not there leave
// every file as it was, and the job counts as failed; the missing file is not made.
TEST_F(FillTest, WhatCannotBeFilledIsLeftAlone) {
    struct Case {
        std::string File, Value;
        double Offset;
        int16_t State;
        size_t Messages;
    };
    const std::vector<Case> cases = {
        {"f", "256", 0, kStateSkipped, 1}, {"f", "-1", 0, kStateSkipped, 1}, {"f", "65", -1, 21, 0},
        {"missing", "65", 0, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File + " " + c.Value);
        tree.write("src/f", Pattern(100));
        const size_t before = ws.MessageBoxes().size();
        auto op = Fill(c.File, c.Offset, 10, c.Value);
        EXPECT_EQ(op->RunningCopyList[0].State, c.State);
        EXPECT_EQ(op->ErrorCount, 1);
        EXPECT_EQ(ws.MessageBoxes().size() - before, c.Messages);
        EXPECT_EQ(Read("src/f"), Pattern(100));
        EXPECT_FALSE(Exists("src/missing"));
    }
    EXPECT_NE(ws.MessageBoxes().back().Prompt.find("Overflow"), std::string::npos);
}

// A drive that takes no more than part of the fill ends it with the short-write state.
TEST_F(FillTest, AShortWriteOfTheFillIsAFailure) {
    tree.write("src/f", Pattern(100));
    window.Form().OpenFile = FaultyOpener([](std::string_view) { return Faults::DiskFull(40); });
    auto op = Fill("f", 0, -1, "0");
    EXPECT_EQ(op->RunningCopyList[0].State, 24);
    EXPECT_EQ(Read("src/f"), std::string(40, '\0') + Pattern(100).substr(40));
}

// The beginning of one file written over another at an offset, against dd doing the same:
// inside, the target keeps its length; past its end it grows by what passes the end.
TEST_F(FillTest, InsertReplacesBytesAtTheOffset) {
    struct Case {
        double Offset, Count;
        size_t Size;
    };
    for (const Case& c : std::vector<Case>{{10, 30, 100}, {0, 5, 100}, {80, 30, 110}, {100, 30, 130}, {120, 10, 130}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.Offset << " count " << c.Count);
        tree.write("src/target", Pattern(100));
        tree.write("src/expected", Pattern(100));
        tree.write("src/source", Pattern(30, 'A'));
        Shell("dd if='" + Host("source") + "' of='" + Host("expected") + "' bs=1 count=" +
              std::to_string(static_cast<int>(c.Count)) + " seek=" + std::to_string(static_cast<int>(c.Offset)) +
              " conv=notrunc status=none");
        auto op = Insert("source", "target", c.Offset, c.Count);
        EXPECT_EQ(op->RunningCopyList[0].State, 0);
        EXPECT_EQ(std::filesystem::file_size(Host("target")), c.Size);
        ExpectSame("target", "expected");
        EXPECT_EQ(Read("src/source"), Pattern(30, 'A'));
    }
}

// A source that is not there is reported through the error handler; the target is not
// touched, and the job counts as failed.
TEST_F(FillTest, InsertFromAMissingFileChangesNothing) {
    tree.write("src/target", Pattern(100));
    requester.Answers = {{kRequestOk, ""}};
    auto op = Insert("missing", "target", 10, 10);
    EXPECT_FALSE(requester.Types.empty());
    EXPECT_NE(op->RunningCopyList[0].State, 0);
    EXPECT_EQ(op->ErrorCount, 1);
    EXPECT_EQ(Read("src/target"), Pattern(100));
}

// Every file smaller than the typed size grows to it with zeros; a larger one and a
// directory stay as they are, without a state.
TEST_F(FillTest, InflateGrowsSmallerFilesWithZeros) {
    tree.write("src/small", "abc");
    tree.write("src/large", Pattern(200));
    tree.mkdir("src/dir");
    auto op = Inflate({{"small", 3}, {"large", 200}, {"dir", -1}}, "100");
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, 0}));
    EXPECT_EQ(Read("src/small"), "abc" + std::string(97, '\0'));
    EXPECT_EQ(Read("src/large"), Pattern(200));
}

// A drive that fills up before the size is reached leaves the file short: a failure.
TEST_F(FillTest, InflateOnAFullDriveIsAFailure) {
    tree.write("src/a", "abc");
    window.Form().OpenFile = FaultyOpener([](std::string_view) { return Faults::DiskFull(50); });
    auto op = Inflate({{"a", 3}}, "1000");
    EXPECT_EQ(States(*op), std::vector<int16_t>{24});
    EXPECT_EQ(op->ErrorCount, 1);
}

// Files below a folder swapped since the walk listed them: a file now a link to a file
// outside, and a folder now a link to a folder outside with a file listed below it. Each is
// named as changed, and nothing outside grows; a file listed as it stands grows.
TEST_F(FillTest, InflateNamesAnEntrySwappedForALinkAndWritesNothingOutside) {
    tree.write("src/d/x", "x");
    tree.write("src/d/link", "l");
    tree.write("outside/l", "o");
    tree.write("outside/y", "o");
    std::filesystem::remove(tree.path() / "src/d/link");
    std::filesystem::create_symlink(tree.path() / "outside/l", tree.path() / "src/d/link");
    std::filesystem::create_directory_symlink(tree.path() / "outside", tree.path() / "src/d/sub");
    std::vector<CopyListEntry> entries = {Entry("S:\\d", "10", kDirectorySize), Entry("S:\\d\\x", "10", 1),
                                          Entry("S:\\d\\link", "10", 1), Entry("S:\\d\\sub", "10", kDirectorySize),
                                          Entry("S:\\d\\sub\\y", "10", 1)};
    entries[0].TopLevel = kTrue;
    for (size_t i = 1; i < entries.size(); ++i) {
        entries[i].TopLevel = kFalse;
        if (entries[i].Size > 0) entries[i].Found = kFoundWritable;
    }
    auto op = RunEntries("Inflate", entries);
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, kStateChangedKind, 0, kStateChangedKind}));
    EXPECT_EQ(Read("src/d/x"), "x" + std::string(9, '\0'));
    EXPECT_EQ(Read("outside/l"), "o");
    EXPECT_EQ(Read("outside/y"), "o");
}

class InflateCommandTest : public FillTest {
protected:
    void SetUp() override {
        FillTest::SetUp();
        app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<CopyFormWindow>(app));
        tree.write("src/a", "abc");
        tree.write("src/b", Pattern(50));
        ShowBoth();
        Select({"a", "b"});
    }
};

// The command asks for the size once and inflates every selected file to it; a text that
// is no number, and Cancel, change no file.
TEST_F(InflateCommandTest, TheTypedSizeIsWhatEveryFileGrowsTo) {
    struct Case {
        int16_t Answer;
        std::string Text;
        size_t SizeA, SizeB;
    };
    for (const Case& c : std::vector<Case>{{kRequestCancel, "64", 3, 50}, {kRequestOk, "many", 3, 50},
                                           {kRequestOk, "20", 20, 50}, {kRequestOk, "64", 64, 64}}) {
        SCOPED_TRACE(c.Text);
        requester.Types.clear();
        requester.Answers = {{c.Answer, c.Text}};
        InternalInflate(app);
        EXPECT_EQ(requester.Types, std::vector<int16_t>{kRequestInflate});
        EXPECT_EQ(std::filesystem::file_size(Host("a")), c.SizeA);
        EXPECT_EQ(std::filesystem::file_size(Host("b")), c.SizeB);
        Select({"a", "b"});
    }
    EXPECT_EQ(Read("src/b"), Pattern(50) + std::string(14, '\0'));
}

class FillFreeSpaceTest : public FillTest {
protected:
    void SetUp() override {
        FillTest::SetUp();
        app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<CopyFormWindow>(app));
    }
    // The free space the drive reports, made up: no real drive is filled.
    void FreeSpace(double bytes) {
        ShowBoth();
        app.Sides[0].FreeBytes = bytes;
    }
};

// The fill file takes the free space in zeros, under the first name that is not taken; the
// files already there under the names keep their contents.
TEST_F(FillFreeSpaceTest, TheFillFileTakesTheFreeSpaceUnderANewName) {
    tree.write("src/Zarvik_FillHD_File", "one");
    tree.write("src/Zarvik_FillHD_File_", "two");
    FreeSpace(1000);
    InternalClearHD(app);
    EXPECT_EQ(Read("src/Zarvik_FillHD_File__"), std::string(1000, '\0'));
    EXPECT_EQ(Read("src/Zarvik_FillHD_File"), "one");
    EXPECT_EQ(Read("src/Zarvik_FillHD_File_"), "two");
    EXPECT_TRUE(ws.MessageBoxes().empty());
}

// A drive that fills up before the figure said simply ends the fill, without a question.
TEST_F(FillFreeSpaceTest, AFullDriveEndsTheFill) {
    auto w = std::make_unique<CopyFormWindow>(app);
    w->Form().OpenFile = FaultyOpener([](std::string_view) { return Faults::DiskFull(300); });
    app.FileOps = std::make_unique<FileOperationsProvider>(app, std::move(w));
    FreeSpace(1000);
    InternalClearHD(app);
    EXPECT_EQ(Read("src/Zarvik_FillHD_File"), std::string(300, '\0'));
    EXPECT_TRUE(ws.MessageBoxes().empty());
    EXPECT_TRUE(requester.Types.empty());
}

}  // namespace
}  // namespace zarvik::test
