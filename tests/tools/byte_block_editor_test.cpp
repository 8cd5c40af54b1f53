#include "tools/byte_block_editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileops/operation_fixture.h"
#include "fileops/start_operation.h"
#include "shared/strings.h"

namespace zarvik::test {
namespace {

// Start, length and end after one position changed, on a file of 100 bytes.
TEST(ClampBlockTest, KeepsTheBlockInsideTheFile) {
    struct Case {
        BlockPos Before;
        int Which;
        int64_t Value;
        BlockPos After;
    };
    const std::vector<Case> cases = {
        {{10, 20, 30}, kBlockStart, 18, {18, 20, 38}},   // right by less than the length: the length stays
        {{10, 20, 30}, kBlockStart, 42, {42, 0, 42}},    // past the end: the end follows, no length
        {{10, 20, 30}, kBlockStart, 2, {2, 28, 30}},     // left: the end stays
        {{10, 20, 30}, kBlockStart, 95, {95, 0, 95}},    // the end follows as far as the file goes
        {{80, 20, 100}, kBlockStart, 90, {90, 10, 100}}, // the length is cut at the end of the file
        {{10, 20, 30}, kBlockStart, 130, {100, 0, 100}}, // past the file
        {{10, 20, 30}, kBlockStart, -5, {0, 30, 30}},    // before the file
        {{10, 20, 30}, kBlockLength, 50, {10, 50, 60}},
        {{10, 20, 30}, kBlockLength, 150, {0, 100, 100}},  // more than the file: all of it
        {{60, 20, 80}, kBlockLength, 90, {60, 40, 100}},   // as much as is left
        {{10, 20, 30}, kBlockLength, -1, {10, 0, 10}},
        {{10, 20, 30}, kBlockEnd, 50, {10, 40, 50}},
        {{10, 20, 30}, kBlockEnd, 120, {10, 90, 100}},
        {{10, 20, 30}, kBlockEnd, 5, {10, 0, 10}},  // before the start
    };
    for (const Case& c : cases) {
        BlockPos block = c.Before;
        block[static_cast<size_t>(c.Which - 1)] = c.Value;
        ClampBlock(block, c.Which, 100);
        EXPECT_EQ(block, c.After) << "position " << c.Which << " set to " << c.Value;
    }
}

std::string ByteRun(int n, int first = 0) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(first + i);
    return s;
}

const std::string kEmptyLine = "00000000:  " + std::string(24, ' ') + "    " + std::string(8, ' ');

// The start dump of a 100-byte file with the start at 0: sixteen empty cells, then the first
// 32 bytes, their characters beside them.
TEST(DumpLinesTest, AStartAtZeroShowsEmptyCellsFirst) {
    const std::string file = ByteRun(48, 0x3A);
    const auto lines = DumpLines(file.substr(0, 32), 0, 16);
    EXPECT_EQ(lines[0], kEmptyLine);
    EXPECT_EQ(lines[1], kEmptyLine);
    EXPECT_EQ(lines[2], "00000000:  3A 3B 3C 3D 3E 3F 40 41     :;<=>?@A");
    EXPECT_EQ(lines[5], "00000018:  52 53 54 55 56 57 58 59     RSTUVWXY");
}

// With the start at 6 the empty cells end inside the second line, and the third shows the
// address of the start.
TEST(DumpLinesTest, AStartInsideTheFirstLinesSplitsALine) {
    const auto lines = DumpLines(ByteRun(38, 0x41), 0, 10);
    EXPECT_EQ(lines[0], kEmptyLine);
    EXPECT_EQ(lines[1], "00000000:        41 42 43 44 45 46       ABCDEF");
    EXPECT_EQ(lines[2].substr(0, 11), "00000006:  ");
}

// The bytes of a 20-byte file fill lines 2 to 4; from position 20 on the cells are empty.
// Control characters show as dots, other bytes as their Windows characters.
TEST(DumpLinesTest, TheEndOfTheFileLeavesEmptyCells) {
    const std::string file = std::string("Hello\r\n") + '\0' + "Caf\xE9" + ByteRun(8, 0x61);
    const auto lines = DumpLines(file, 0, 16);
    EXPECT_EQ(lines[2], "00000000:  48 65 6C 6C 6F 0D 0A 00     Hello...");
    EXPECT_EQ(lines[3], "00000008:  43 61 66 E9 61 62 63 64     Caf\xC3\xA9" "abcd");
    EXPECT_EQ(lines[4], "00000010:  65 66 67 68                 efgh    ");
    EXPECT_EQ(lines[5], "00000018:  " + std::string(24, ' ') + "    " + std::string(8, ' '));
}

// The argument's numbers end at the first word that is no number, so the rest is the name
// with its blanks.
TEST(ExtractArgumentTest, NumbersComeBeforeTheName) {
    struct Case {
        std::string Argument;
        int64_t Start, Length;
        std::string Name;
    };
    const std::vector<Case> cases = {
        {"100 20 C:\\data.bin", 100, 20, "C:\\data.bin"},
        {"data.bin", 0, -1, "data.bin"},
        {"100 C:\\my file.bin", 100, -1, "C:\\my file.bin"},
        {"my file.bin", 0, -1, "my file.bin"},
        {"1  2 x", 1, 2, "x"},
        {"&H10 &O10 x y", 16, 8, "x y"},
        {"5 6 7 x", 5, 6, "7 x"},
        {"4294967296 8589934592 big", 4294967296, 8589934592, "big"},
        {"12abc x", 0, -1, "12abc x"},
    };
    for (const Case& c : cases) {
        const ExtractArgument a = ParseExtractArgument(c.Argument);
        EXPECT_EQ(a.Start, c.Start) << c.Argument;
        EXPECT_EQ(a.Length, c.Length) << c.Argument;
        EXPECT_EQ(a.Name, c.Name) << c.Argument;
    }
}

class EditorTest : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<CopyFormWindow>(app));
        tree.write("src/main.bin", Pattern(100));
        tree.write("dst/ten", Pattern(10, 'A'));
        ShowBoth();
        Select({"main.bin"});
    }
    // Opens the editor on the selected file; `use` works it and must leave it hidden.
    void Edit(std::function<void(FormInsEx&)> use) {
        ws.OnModal("FormInsEx", [use = std::move(use)](ui::Form& f) { use(static_cast<FormInsEx&>(f)); });
        ExtractReplace(app);
    }
    static void Enter(ui::TextBox& box, const std::string& text) {
        box.SetText(text);
        box.UserKey(13);
    }
    static std::vector<std::string> Boxes(FormInsEx& f) {
        std::vector<std::string> texts;
        for (int i = 0; i < 6; ++i) texts.push_back(f.TextInsEx[i].Text());
        return texts;
    }
    void ChooseSecondFile(FormInsEx& f, const std::string& path) {
        ws.OnFileDialog([path](const ui::FileDialogRequest&) { return path; });
        f.CommandSourceDest.UserClick();
    }
    std::string Host(const std::string& relative) const { return (tree.path() / relative).string(); }
};

// The window opens on the whole file; the step buttons move the chosen position, and typed
// values take effect with Enter, a minus sign dropped and hexadecimal read as such.
TEST_F(EditorTest, TheBlockIsPlacedByButtonsAndBoxes) {
    Edit([&](FormInsEx& f) {
        EXPECT_EQ(f.Caption(), "Replace/Extract Bytes");
        EXPECT_EQ(f.LabelMainFile.Caption(), "main.bin");
        EXPECT_EQ(Boxes(f), (std::vector<std::string>{"0", "0", "100", "64", "100", "64"}));
        EXPECT_EQ(f.LabelData[2].Caption().substr(0, 13), "00000000:  " + ToHex(static_cast<uint8_t>(Pattern(1)[0])));
        Enter(f.TextInsEx[0], "10");
        Enter(f.TextInsEx[2], "20");
        EXPECT_TRUE(f.OptionRE[1].Value());
        f.OptionRE[0].UserClick();
        f.CommandScroll[5].UserMouseDown(1, 0, 0, 0);
        EXPECT_EQ(f.Block, (BlockPos{18, 20, 38}));
        f.CommandScroll[5].UserMouseDown(2, 0, 0, 0);  // the right button does nothing
        f.CommandScroll[6].UserMouseDown(1, 0, 0, 0);
        EXPECT_EQ(f.Block, (BlockPos{50, 0, 50}));
        EXPECT_EQ(Boxes(f), (std::vector<std::string>{"50", "32", "0", "0", "50", "32"}));
        EXPECT_FALSE(f.CommandScroll.Exists(3));
        Enter(f.TextInsEx[0], "-5");
        EXPECT_EQ(f.TextInsEx[0].Text(), "5");
        EXPECT_EQ(f.Block[0], 5);
        Enter(f.TextInsEx[1], "1A");
        EXPECT_EQ(f.Block[0], 26);
        Enter(f.TextInsEx[4], "99999999999999999999");
        EXPECT_EQ(f.Block, (BlockPos{26, 0, 26}));
        f.CommandExit.UserClick();
    });
    EXPECT_FALSE(ws.ModalShows().empty());
}

// The separators lie in the gaps above the start's line and above the end's line, where no
// dump line covers them.
TEST_F(EditorTest, TheSeparatorsLieBetweenTheDumpLines) {
    Edit([&](FormInsEx& f) {
        const auto between = [&f](const ui::LineControl& line, int above) {
            const ui::Label& upper = f.LabelData[above];
            const ui::Label& lower = f.LabelData[above + 1];
            return line.Y1() == line.Y2() && line.Y1() > upper.Top() + upper.Height() && line.Y1() < lower.Top();
        };
        EXPECT_TRUE(between(f.Line1, 1));
        EXPECT_TRUE(between(f.Line2, 9));
        f.CommandExit.UserClick();
    });
}

// Insert writes the second file over the block, no more bytes than the second file has or
// the count typed; the result is what dd gives.
TEST_F(EditorTest, InsertWritesTheSecondFileOverTheBlock) {
    struct Case {
        bool UseCount;
        std::string Count;
        int Bytes;
    };
    for (const Case& c : std::vector<Case>{{false, "", 10}, {true, "4", 4}}) {
        SCOPED_TRACE(c.Bytes);
        tree.write("src/main.bin", Pattern(100));
        tree.write("src/expected", Pattern(100));
        ASSERT_EQ(std::system(("dd if='" + Host("dst/ten") + "' of='" + Host("src/expected") + "' bs=1 seek=30 count=" +
                               std::to_string(c.Bytes) + " conv=notrunc status=none")
                                  .c_str()),
                  0);
        ws.AnswerMessageBoxes(ui::mb::Yes);
        Edit([&](FormInsEx& f) {
            ChooseSecondFile(f, "D:\\ten");
            EXPECT_EQ(f.TextSourceDest.Text(), "D:\\ten");
            EXPECT_EQ(f.TextSDLength.Text(), "10");
            Enter(f.TextInsEx[0], "30");
            if (c.UseCount) {
                f.CheckSDLength.UserClick();
                Enter(f.TextSDLength, c.Count);
            }
            f.CommandInsert.UserClick();
            EXPECT_FALSE(f.Visible());
        });
        EXPECT_EQ(ws.MessageBoxes().back().Prompt, "Copy " + std::to_string(c.Bytes) + " Bytes to\rS:\\main.bin ?");
        EXPECT_EQ(std::system(("cmp -s '" + Host("src/main.bin") + "' '" + Host("src/expected") + "'").c_str()), 0);
        Select({"main.bin"});
    }
}

// The second file stays chosen for the next opening, with its size read again.
TEST_F(EditorTest, TheSecondFileStaysChosenForTheNextOpening) {
    Edit([&](FormInsEx& f) {
        ChooseSecondFile(f, "D:\\ten");
        f.CommandExit.UserClick();
    });
    tree.write("dst/ten", Pattern(12, 'A'));
    Edit([&](FormInsEx& f) {
        EXPECT_EQ(f.TextSourceDest.Text(), "D:\\ten");
        EXPECT_EQ(f.TextSDLength.Text(), "12");
        f.CommandExit.UserClick();
    });
}

// Fill writes the value over the block; a value that is no byte is refused, and No changes
// nothing.
TEST_F(EditorTest, FillWritesTheValueOverTheBlock) {
    ws.OnMessageBox([](const ui::MessageBoxRequest& r) {
        return r.Prompt == "Fill from Start to End with 66" ? ui::mb::Yes : ui::mb::No;
    });
    for (const std::string value : {"300", "-1", "65", "66"}) {
        Edit([&](FormInsEx& f) {
            Enter(f.TextInsEx[0], "90");
            f.TextSDLength.SetText(value);
            f.CommandFill.UserClick();
            if (f.Visible()) f.CommandExit.UserClick();
        });
        Select({"main.bin"});
    }
    EXPECT_EQ(Read("src/main.bin"), Pattern(100).substr(0, 90) + std::string(10, 'B'));
    EXPECT_NE(ws.MessageBoxes()[0].Prompt.find("0 to 255"), std::string::npos);
}

// The file a fill or an insert wrote shows its new time in its side's listing at once.
TEST_F(EditorTest, TheWrittenFileShowsItsNewTimeAtOnce) {
    struct Case {
        const char* name;
        int side;
        const char* file;  // below the side's directory
        std::function<void(FormInsEx&)> write;
    };
    const Case cases[] = {
        {"fill", kLeftSide, "src/main.bin",
         [](FormInsEx& f) {
             f.TextSDLength.SetText("66");
             f.CommandFill.UserClick();
         }},
        {"insert", kLeftSide, "src/main.bin",
         [this](FormInsEx& f) {
             ChooseSecondFile(f, "D:\\ten");
             f.CommandInsert.UserClick();
         }},
    };
    ws.OnMessageBox([](const ui::MessageBoxRequest& r) {
        return r.Prompt.ends_with("Overwrite ?") ? ui::mb::OK : ui::mb::Yes;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
        std::filesystem::last_write_time(tree.path() / c.file, old);
        ShowBoth();
        Select({"main.bin"});
        const auto date = [&] {
            const SideState& s = app.Sides[static_cast<size_t>(c.side)];
            const std::string name = std::filesystem::path(c.file).filename().string();
            for (int32_t i = 0; i <= s.LastEntry; ++i)
                if (s.DirEntries[static_cast<size_t>(i)].Name == name) return s.DirEntries[static_cast<size_t>(i)].Date;
            return 0.0;
        };
        const double before = date();
        ASSERT_GT(before, 0.0);
        Edit([&](FormInsEx& f) { c.write(f); });
        EXPECT_GT(date(), before + 300.0) << "a day is 1.0";
    }
}

// The block is never extracted into, nor inserted from, the file it is in.
TEST_F(EditorTest, TheSecondFileMustNotBeTheFileItself) {
    ws.AnswerMessageBoxes(ui::mb::Yes);
    Edit([&](FormInsEx& f) {
        ChooseSecondFile(f, "S:\\main.bin");
        f.CommandExtract.UserClick();
        f.CommandInsert.UserClick();
        EXPECT_TRUE(f.Visible());
        f.CommandExit.UserClick();
    });
    ASSERT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "S:\\main.bin holds the block itself: choose another Source/Dest file.");
    EXPECT_EQ(Read("src/main.bin"), Pattern(100));
}

// With an argument the extract job goes to the progress window at once: the file's range
// into its name with "_Part" in the other side's directory.
TEST_F(EditorTest, AnArgumentHandsOverOneExtractJob) {
    auto w = std::make_unique<RecordingWindow>();
    RecordingWindow* recorder = w.get();
    app.FileOps = std::make_unique<FileOperationsProvider>(app, std::move(w));
    app.CommandHasArgument = kTrue;
    app.CommandArgument = "100 20 my data.bin";
    ExtractReplace(app);
    ASSERT_EQ(recorder->Shown.size(), 1u);
    const FileOperation& op = *recorder->Shown[0];
    EXPECT_EQ(op.CopyCommand, "Extract");
    EXPECT_EQ(op.RunningCopyListLast, 1);
    EXPECT_EQ(op.RunningCopyList[0].Source, "S:\\my data.bin");
    EXPECT_EQ(op.RunningCopyList[0].Target, "D:\\my data.bin_Part");
    EXPECT_EQ(op.RunningCopyList[0].Size, 20);
    EXPECT_EQ(op.RunningCopyList[1].Size, 100);
    EXPECT_FALSE(IsSet(app.Sides[0].DirEntries[0].Selected));
}

}  // namespace
}  // namespace zarvik::test
