// The line filter into the output list and the copy without the CR of each CR LF pair: the
// words and their decisions, the filter run through the argument, the button and the request,
// and the conversion of real files (cross-checked with dos2unix where it is installed).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "selection_fixture.h"
#include "shared/form_multi.h"
#include "support/scoped_env.h"
#include "tools/text_tools.h"

namespace zarvik {
namespace {

using test::ReadHostFile;

// Which of the lines the words show, each line upper-cased as the filter sees it.
std::vector<std::string> ShownLines(const std::string& words, const std::vector<std::string>& lines) {
    std::vector<std::string> shown;
    for (const std::string& line : lines)
        if (LineShown(line, FilterWords(words))) shown.push_back(line);
    return shown;
}

TEST(TextFilter, TheLastMatchingWordDecides) {
    const std::vector<std::string> lines = {"ERROR IN DISK", "ERROR DEBUG TRACE", "DEBUG ONLY", "README.TXT", "OTHER"};
    const struct {
        const char* Words;
        std::vector<std::string> Shown;
    } cases[] = {
        {"error !debug", {"ERROR IN DISK"}},
        {"!debug error", {"ERROR IN DISK", "ERROR DEBUG TRACE"}},
        {"!debug", {}},  // nothing admits a line
        {"error  warn", lines},  // the empty word between the blanks matches every line
        {" error", lines},
        {"*.TXT", {"README.TXT"}},  // as a pattern of the whole line, not as text in it
        {"*.txt", {"README.TXT"}},  // the words are upper-cased too
        {"R?ADME.TXT", {"README.TXT"}},
        {"[DE]*", {"ERROR IN DISK", "ERROR DEBUG TRACE", "DEBUG ONLY"}},
        {"* !o*", {"ERROR IN DISK", "ERROR DEBUG TRACE", "DEBUG ONLY", "README.TXT"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Words);
        EXPECT_EQ(ShownLines(c.Words, lines), c.Shown);
    }
}

TEST(TextFilter, TakesTwentyWordsAndIgnoresTheRest) {
    std::string words;
    for (int i = 1; i <= 20; ++i) words += "w" + std::to_string(i) + " ";
    words += "!w1";
    const std::vector<FilterWord> taken = FilterWords(words);
    ASSERT_EQ(taken.size(), 20u);
    EXPECT_EQ(taken[0].Text, "W1");
    EXPECT_EQ(taken[19].Text, "W20");
    EXPECT_TRUE(LineShown("W1", taken));  // the 21st word would have hidden it
    const std::vector<FilterWord> lone = FilterWords("!");
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0].Text, "");
    EXPECT_FALSE(lone[0].Admit);
}

class TextTools : public test::SelectionFixture {
protected:
    void Filter(const std::string& argument) {
        app.CommandArgument = argument;
        app.CommandHasArgument = argument.empty() ? kFalse : kTrue;
        ASCIIFileFilter(app, 1);
    }
};

TEST_F(TextTools, TheFilterShowsTheMatchingLinesUpperCased) {
    dir.write("in/app.log", "Start ok\nError: disk full\r\nerror while debugging\nwarning\n");
    Select("app.log");
    Filter("error !debug warn");
    EXPECT_TRUE(view.OutputShown);
    EXPECT_EQ(view.OutputList, (std::vector<std::string>{"ERROR: DISK FULL", "WARNING"}));
    EXPECT_FALSE(Selected("app.log"));
}

TEST_F(TextTools, TheFilterLooksAt30001LinesAtMost) {
    std::string text;
    for (int i = 1; i <= 40000; ++i) text += "line " + std::to_string(i) + "\r\n";
    dir.write("in/big.txt", text);
    Select("big.txt");
    Filter("LINE");
    ASSERT_EQ(view.OutputList.size(), 30001u);
    EXPECT_EQ(view.OutputList.back(), "LINE 30001");
}

TEST_F(TextTools, ClosingTheListStopsTheFilter) {
    std::string text;
    for (int i = 1; i <= 1000; ++i) text += "line " + std::to_string(i) + "\n";
    dir.write("in/big.txt", text);
    Select("big.txt");
    ws.OnDoEvents([&] { view.OutputShown = false; });
    Filter("LINE");
    EXPECT_FALSE(view.OutputShown);
    EXPECT_FALSE(Selected("big.txt"));
}

// The words come from the argument, else from the button's first command line, else from
// the filter request; a cancelled request hides the list again and leaves the file selected.
TEST_F(TextTools, TheWordsComeFromTheButtonOrTheRequest) {
    dir.write("in/a.txt", "alpha\nbeta\n");
    ASSERT_GT(app.Opt.Buttons.size(), 1u);
    app.ExecBank = 0;
    app.Opt.Buttons[1][0].Lines[0] = "beta";
    Select("a.txt");
    Filter("");
    EXPECT_EQ(view.OutputList, (std::vector<std::string>{"BETA"}));

    app.Opt.Buttons[1][0].Lines[0].clear();
    int16_t asked = 0;
    ws.OnModal("FormMulti", [&](ui::Form& f) {
        asked = app.RequestType;
        auto& form = static_cast<FormMulti&>(f);
        form.TextMulti.SetText("alp");
        form.CommandMulti[kButtonOk].UserClick();
    });
    Select("a.txt");
    Filter("");
    EXPECT_EQ(asked, 18);
    EXPECT_EQ(view.OutputList, (std::vector<std::string>{"ALPHA"}));

    ws.OnModal("FormMulti", [](ui::Form& f) { static_cast<FormMulti&>(f).CommandMulti[kButtonCancel].UserClick(); });
    Select("a.txt");
    Filter("");
    EXPECT_FALSE(view.OutputShown);
    EXPECT_TRUE(Selected("a.txt"));
}

// The bytes out for the bytes in, whatever the blocks the source comes in.
TEST(CrLfRemoval, DropsTheCarriageReturnOfEachPair) {
    const struct {
        std::string In, Out;
        int64_t Pairs;
    } cases[] = {
        {std::string("\r\nA\r\rB\r", 7), std::string("\nA\r\rB\r", 6), 1},
        {"one\ntwo\n", "one\ntwo\n", 0},
        {"a\r\r\nb", "a\r\nb", 1},
        {"a\r\nb\r\n", "a\nb\n", 2},
        {"\r", "\r", 0},
        {"", "", 0},
        {"x\ry", "x\ry", 0},
    };
    for (const auto& c : cases) {
        for (size_t cut = 0; cut <= c.In.size(); ++cut) {
            SCOPED_TRACE(c.Out + " cut at " + std::to_string(cut));
            CrLfRemover remover;
            std::string out;
            const auto go = [](int64_t) { return true; };
            EXPECT_TRUE(remover.Convert(std::string_view(c.In).substr(0, cut), out, go));
            EXPECT_TRUE(remover.Convert(std::string_view(c.In).substr(cut), out, go));
            remover.Finish(out);
            EXPECT_EQ(out, c.Out);
            EXPECT_EQ(remover.Pairs(), c.Pairs);
        }
    }
}

std::string CrLfText(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// Each selected file becomes <name>__.bin in the other window; one whose target is there
// already is left alone and stays selected.
TEST_F(TextTools, ConversionWritesNameBinAndSkipsExistingTargets) {
    const std::string mixed = "dos\r\nunix\nmac\rend\r";
    dir.write("in/a.txt", mixed);
    dir.write("in/b.txt", CrLfText(250));
    dir.write("in/c.txt", "new");
    dir.write("out/c.txt__.bin", "old");
    Select({"a.txt", "b.txt", "c.txt"});
    std::vector<std::string> status;
    ws.OnDoEvents([&] { status.push_back(view.Status); });
    ConvertASCII2Bin(app);
    EXPECT_EQ(ReadHostFile(dir.path() / "out/a.txt__.bin"), "dos\nunix\nmac\rend\r");
    EXPECT_EQ(ReadHostFile(dir.path() / "out/c.txt__.bin"), "old");
    EXPECT_FALSE(Selected("a.txt"));
    EXPECT_FALSE(Selected("b.txt"));
    EXPECT_TRUE(Selected("c.txt"));
    EXPECT_EQ(status, (std::vector<std::string>{"Carriage Returns/Line-feeds removed in b.txt: 100",
                                                "Carriage Returns/Line-feeds removed in b.txt: 200"}));
    EXPECT_EQ(ReadHostFile(dir.path() / "in/a.txt"), mixed);

    if (!platform::FindProgram("dos2unix")) GTEST_SKIP() << "dos2unix is not installed";
    const std::filesystem::path reference = dir.path() / "reference";
    const std::string command = "dos2unix -q -n '" + (dir.path() / "in/b.txt").string() + "' '" + reference.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadHostFile(dir.path() / "out/b.txt__.bin"), ReadHostFile(reference));
}

// The cancel flag, seen when the status line is brought up to date, ends the conversion: the
// part written is removed, the file stays selected and the files after it are not touched.
TEST_F(TextTools, AnAbortedConversionLeavesNoPartialTarget) {
    dir.write("in/a.txt", CrLfText(5000));
    dir.write("in/b.txt", CrLfText(10));
    Select({"a.txt", "b.txt"});
    int updates = 0;
    ws.OnDoEvents([&] {
        if (++updates == 3) app.UserAbort = kTrue;
    });
    ConvertASCII2Bin(app);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out/a.txt__.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out/b.txt__.bin"));
    EXPECT_TRUE(Selected("a.txt"));
    EXPECT_TRUE(Selected("b.txt"));
}

// Another program that sets the target aside and writes its own file there while the
// conversion runs, at each event before the cancel: the conversion takes back only what it
// wrote, and names the file that stays.
TEST_F(TextTools, AnAbortedConversionLeavesAnotherProgramsFileAtItsTarget) {
    const std::filesystem::path target = dir.path() / "out/a.txt__.bin";
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE("the other program at event " + std::to_string(at));
        std::filesystem::remove(target);
        dir.write("in/a.txt", CrLfText(5000));
        Select({"a.txt"});
        app.UserAbort = kFalse;
        int updates = 0;
        ws.OnDoEvents([&] {
            if (++updates == at) {
                std::filesystem::rename(target, target.string() + ".aside");
                dir.write("out/a.txt__.bin", "another program's");
            }
            if (updates == 3) app.UserAbort = kTrue;
        });
        const size_t before = ws.MessageTexts().size();
        ConvertASCII2Bin(app);
        EXPECT_EQ(ReadHostFile(target), "another program's");
        ASSERT_EQ(ws.MessageTexts().size(), before + 1);
        EXPECT_NE(ws.MessageTexts().back().find("a.txt__.bin: what stands there now is not what this operation wrote"),
                  std::string::npos)
            << ws.MessageTexts().back();
    }
}

// A file that shrinks or grows while it is read is reported, keeps no copy and stays
// selected; the files after it are converted.
TEST_F(TextTools, ASourceThatChangesItsLengthKeepsNoCopy) {
    const std::filesystem::path a = dir.path() / "in/a.txt";
    for (const bool shrinks : {true, false}) {
        SCOPED_TRACE(shrinks ? "shrinks" : "grows");
        std::filesystem::remove(dir.path() / "out/b.txt__.bin");
        dir.write("in/a.txt", CrLfText(300000));  // more than one block of the copy
        dir.write("in/b.txt", "b\r\n");
        Select({"a.txt", "b.txt"});
        bool changed = false;
        ws.OnDoEvents([&] {
            if (changed || view.Status.find("a.txt") == std::string::npos) return;
            changed = true;
            if (shrinks) {
                std::filesystem::resize_file(a, 1000);
            } else {
                std::filesystem::resize_file(a, std::filesystem::file_size(a) + (size_t{4} << 20));
            }
        });
        const size_t before = ws.MessageTexts().size();
        ConvertASCII2Bin(app);
        ASSERT_TRUE(changed);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out/a.txt__.bin"));
        EXPECT_TRUE(Selected("a.txt"));
        ASSERT_EQ(ws.MessageTexts().size(), before + 1);
        EXPECT_TRUE(ws.MessageTexts().back().starts_with("a.txt: ")) << ws.MessageTexts().back();
        EXPECT_EQ(ReadHostFile(dir.path() / "out/b.txt__.bin"), "b\n");
    }
}

// A file that cannot be read gives no target and stays selected; the conversion goes on.
TEST_F(TextTools, AnUnreadableSourceGivesNoTarget) {
    dir.write("in/a.txt", "a\r\n");
    dir.write("in/b.txt", "b\r\n");
    Select({"a.txt", "b.txt"});
    std::filesystem::remove(dir.path() / "in/a.txt");
    ConvertASCII2Bin(app);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out/a.txt__.bin"));
    EXPECT_TRUE(Selected("a.txt"));
    EXPECT_EQ(ReadHostFile(dir.path() / "out/b.txt__.bin"), "b\n");
}

}  // namespace
}  // namespace zarvik
