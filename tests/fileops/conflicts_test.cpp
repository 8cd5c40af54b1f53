/*
 * Checks how file errors and existing targets turn into decisions, with scripted answers standing
 * in for the user. The fixture's requester replays a list of answers and records the type and text
 * of each question, while ws records message boxes. A test sets flags and answers, calls the
 * handler, then reads the outcome from three places: the return value, the flags on the form, the
 * operation or app, and the files left in the temporary tree. Answers must be loaded before the
 * call that asks for them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "fileops/conflicts.h"
#include "progress_fixture.h"

namespace zarvik::test {
namespace {

TEST(ErrorFromErrno, HostErrorsFallIntoTheClassicClasses) {
    // Several host errors share one number: EACCES and EPERM both give 70, EBUSY and ETXTBSY both
    // 55, ENXIO and ENODEV both 68.
    const std::pair<int, int16_t> cases[] = {{ENOENT, 53}, {EACCES, 70}, {EPERM, 70}, {EBUSY, 55}, {ETXTBSY, 55},
                                             {ENOSPC, 61}, {EIO, 57},    {ENXIO, 68}, {ENODEV, 68}, {ENOTDIR, 76},
                                             {EINVAL, 5},  {ENOMEDIUM, 71}, {EEXIST, 75}};
    for (const auto& [error, number] : cases) EXPECT_EQ(ErrorFromErrno(error).Number, number) << error;
}

using ConflictTest = ProgressTest;

TEST_F(ConflictTest, ErrorHandlerLeavesItsDecisionInTheFlags) {
    struct Case {
        int16_t Number;
        Flag IgnoreFurther;
        int16_t IgnoreRead;
        int32_t Answer;
        int16_t AskedType;  // 0: no question
        Flag Skip, Cancel, Retry, IgnoreFurtherAfter;
        int16_t IgnoreReadAfter;
    };
    // In the Flag columns -1 is set and 0 clear. The two ignore settings differ in reach: All on
    // 61 sets IgnoreFurther, while All on 57 sets only IgnoreRead, to 1. With IgnoreRead at 1 the
    // next 57 is skipped unasked, but IgnoreFurther alone does not silence it: the last row still
    // asks type 2, and Cancel there sets both Skip and Cancel.
    const Case cases[] = {
        {53, 0, 0, kRequestOk, 2, -1, 0, 0, 0, 0},
        {61, 0, 0, kRequestAll, 2, -1, 0, 0, -1, 0},
        {68, 0, 0, kRequestCancel, 2, -1, -1, 0, 0, 0},
        {70, 0, 0, kRequestYes, 24, 0, 0, -1, 0, 0},
        {75, 0, 0, kRequestOk, 24, -1, 0, 0, 0, 0},
        {70, 0, 0, kRequestCancel, 24, -1, -1, 0, 0, 0},
        {71, 0, 0, kRequestYes, 4, 0, 0, 0, 0, 0},
        {71, 0, 0, kRequestNo, 4, -1, -1, 0, 0, 0},
        {57, 0, 0, kRequestAll, 2, -1, 0, 0, 0, 1},
        {57, 0, 1, kRequestOk, 0, -1, 0, 0, 0, 1},
        {53, -1, 0, kRequestOk, 0, -1, 0, 0, -1, 0},
        {57, -1, 0, kRequestCancel, 2, -1, -1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        // Rows that expect no question leave this answer unused, so the list is replaced for each
        // case rather than added to.
        requester.Answers = {{static_cast<int16_t>(c.Answer), ""}};
        requester.Types.clear();
        Flag cancel = 0, retry = 0, further = 0;
        int16_t read = 0;
        Run("Copy", {1}, [&](FormCopy& w) {
            w.ResetProgress();
            // This flag lives in app and outlasts the case. Left over from the 68 row, a -1 would
            // fail the 70 row answered Yes, which expects 0. The starting values are set after
            // ResetProgress so that the handler sees exactly the row's own.
            app.SkipCurrent = kFalse;
            w.IgnoreFurtherErrors = c.IgnoreFurther;
            w.IgnoreReadErrors = c.IgnoreRead;
            w.RetryRequested = kFalse;  // the routine clears it before the step it may repeat
            HandleFileError(w, {c.Number, "x"});
            cancel = w.Operation().CancelAll;
            retry = w.RetryRequested;
            further = w.IgnoreFurtherErrors;
            read = w.IgnoreReadErrors;
            EXPECT_EQ(w.CopyLastError, c.Number);
        });
        const std::string at = std::to_string(c.Number) + " answered " + std::to_string(c.Answer);
        EXPECT_EQ(requester.Types.empty() ? 0 : requester.Types[0], c.AskedType) << at;
        EXPECT_EQ(app.SkipCurrent, c.Skip) << at;
        EXPECT_EQ(cancel, c.Cancel) << at;
        EXPECT_EQ(retry, c.Retry) << at;
        EXPECT_EQ(further, c.IgnoreFurtherAfter) << at;
        EXPECT_EQ(read, c.IgnoreReadAfter) << at;
    }
}

TEST_F(ConflictTest, AnErrorOutsideTheClassesEndsTheOperation) {
    Flag cancel = 0;
    Run("Copy", {1}, [&](FormCopy& w) {
        w.ResetProgress();
        // 51 is not a number the table above covers. It is reported in a message box instead of a
        // requester question, and sets both the skip and the cancel flag.
        HandleFileError(w, {51, "Internal error"});
        cancel = w.Operation().CancelAll;
    });
    EXPECT_TRUE(IsSet(cancel));
    EXPECT_TRUE(IsSet(app.SkipCurrent));
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_NE(ws.MessageBoxes()[0].Prompt.find(" 51 : Internal error"), std::string::npos);
}

TEST_F(ConflictTest, BatchRunsSkipWithoutAQuestion) {
    Run("Copy", {1}, [&](FormCopy& w) {
        // Error 53 asks a type 2 question in the first row of the table above, so batch mode is
        // what silences it here.
        w.Operation().BatchMode = kTrue;
        w.ResetProgress();
        HandleFileError(w, {53, "File not found"});
    });
    EXPECT_TRUE(requester.Types.empty());
    EXPECT_TRUE(IsSet(app.SkipCurrent));
}

TEST_F(ConflictTest, OverwriteAnswers) {
    tree.write("dst/a.txt", "old a");
    tree.write("dst/b.txt", "old b");
    tree.write("dst/c.txt", "old c");
    FileOperation op = CommandContext(app);

    // All overwrites this one and every later one without a question.
    requester.Answers = {{kRequestAll, "D:\\a.txt"}};
    std::string target = "D:\\a.txt";
    // A result of 0 lets the caller write to target, and -1 tells it to leave the file alone. Here
    // the old file is already deleted on return. The All answer is kept in op, which is why the
    // second call, for b.txt, asks nothing.
    EXPECT_EQ(CheckOverwrite(app, op, target, "S:\\a.txt", false), 0);
    target = "D:\\b.txt";
    EXPECT_EQ(CheckOverwrite(app, op, target, "S:\\b.txt", false), 0);
    EXPECT_EQ(requester.Types, std::vector<int16_t>{21});
    EXPECT_FALSE(std::filesystem::exists(tree.path() / "dst/a.txt"));
    EXPECT_FALSE(std::filesystem::exists(tree.path() / "dst/b.txt"));

    // A new name is checked again: an existing one is asked about, a free one taken.
    op = CommandContext(app);
    // x.txt exists, so the first question is answered with c.txt; that exists too, so a second
    // question offers new.txt, which is free and ends up in target. Neither file passed over on
    // the way is deleted.
    requester.Answers = {{kRequestOk, "D:\\c.txt"}, {kRequestOk, "D:\\new.txt"}};
    tree.write("dst/x.txt", "x");
    target = "D:\\x.txt";
    EXPECT_EQ(CheckOverwrite(app, op, target, "S:\\x.txt", false), 0);
    EXPECT_EQ(target, "D:\\new.txt");
    EXPECT_TRUE(std::filesystem::exists(tree.path() / "dst/c.txt"));
    EXPECT_TRUE(std::filesystem::exists(tree.path() / "dst/x.txt"));

    // No skips; Cancel skips and stops the rest.
    requester.Answers = {{kRequestNo, ""}, {kRequestCancel, ""}};
    // The assignment inside the call resets target, which CheckOverwrite may rewrite, and still
    // passes the variable itself.
    EXPECT_EQ(CheckOverwrite(app, op, target = "D:\\c.txt", "S:\\c.txt", false), -1);
    EXPECT_FALSE(IsSet(op.CancelAll));
    EXPECT_EQ(CheckOverwrite(app, op, target = "D:\\c.txt", "S:\\c.txt", false), -1);
    EXPECT_TRUE(IsSet(op.CancelAll));
    EXPECT_TRUE(std::filesystem::exists(tree.path() / "dst/c.txt"));
}

TEST_F(ConflictTest, DirectoriesAndTheSourceItselfAreNeverDeleted) {
    tree.mkdir("dst/d");
    tree.write("src/same.txt", "keep");
    FileOperation op = CommandContext(app);
    // Overwriting is agreed to in advance, so what protects the directory and the source below is
    // not a missing answer.
    op.Answers.OverwriteAll = kTrue;
    std::string target = "D:\\d";
    EXPECT_EQ(CheckOverwrite(app, op, target, "S:\\d", false), -1);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, app.Language.Text(500));
    for (bool skipSelf : {false, true}) {
        target = "S:\\same.txt";
        // The two paths differ only in case and still count as the same file. skipSelf only picks
        // the result, -1 or 0; the file stays either way, so 0 does not prove that the target was
        // removed.
        EXPECT_EQ(CheckOverwrite(app, op, target, "s:\\SAME.txt", skipSelf), skipSelf ? -1 : 0);
    }
    EXPECT_TRUE(std::filesystem::exists(tree.path() / "src/same.txt"));
}

TEST_F(ConflictTest, AReadOnlyTargetOutsideAnOperationIsAskedAbout) {
    // Whatever an earlier operation ran over, a command's own overwrite asks first.
    auto last = Operation("SecureDeleteI", {1});
    last->CopyDirType = {1, 1};
    app.RunningOperation = last;
    tree.write("dst/ro.txt", "keep me");
    // Without the attribute the second question would never come, and the checks below would prove
    // nothing.
    ASSERT_TRUE(platform::SetFileAttributes("D:\\ro.txt", platform::kAttrReadOnly));
    requester.Answers = {{kRequestOk, "D:\\ro.txt"}, {kRequestNo, ""}};
    app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<CopyFormWindow>(app));
    // No keeps the file: the caller is not to write over it either (root could).
    EXPECT_EQ(app.FileOps->CheckOverwrite("D:\\ro.txt"), -1);
    // Agreeing to overwrite (21) is not enough for a read-only file: a second question (23)
    // follows, and only Yes to that deletes it.
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{21, 23}));
    EXPECT_TRUE(std::filesystem::exists(tree.path() / "dst/ro.txt"));

    requester.Answers = {{kRequestOk, "D:\\ro.txt"}, {kRequestYes, ""}};
    EXPECT_EQ(app.FileOps->CheckOverwrite("D:\\ro.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(tree.path() / "dst/ro.txt"));
}

// A name's control characters show as their pictures in the read-only question and in the box
// of a changed name; the overwrite question's box keeps the name as it is, to be edited.
TEST_F(ConflictTest, QuestionsAndBoxesShowControlCharactersAsPictures) {
    // The escape ends before the o because o is not a hexadecimal digit; a letter from a to f
    // there would become part of the character code.
    tree.write("dst/r\x01o.txt", "keep me");
    ASSERT_TRUE(platform::SetFileAttributes("D:\\r\x01o.txt", platform::kAttrReadOnly));
    requester.Answers = {{kRequestOk, "D:\\r\x01o.txt"}, {kRequestNo, ""}};
    app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<CopyFormWindow>(app));
    EXPECT_EQ(app.FileOps->CheckOverwrite("D:\\r\x01o.txt"), -1);
    // The picture is the control code added to U+2400, so 0x01 shows as U+2401. Only the second
    // question, the read-only one, uses it.
    EXPECT_EQ(requester.Asked, (std::vector<std::string>{"D:\\r\x01o.txt", "D:\\r\u2401o.txt"}));
    // The returned name keeps the raw 0x02 byte and changes only the question mark; the pictures
    // appear in the box alone.
    EXPECT_EQ(MakeValidDosName(app, "a\x02?.txt"), "a\x02#.txt");
    ASSERT_FALSE(ws.MessageBoxes().empty());
    EXPECT_EQ(ws.MessageBoxes().back().Prompt, "a\u2402?.txt contained special chars !\rName will be a\u2402#.txt");
}

TEST_F(ConflictTest, ValidDosNames) {
    // A device name counts only when it is the whole part before the dot, in either case: aux.txt
    // gets an underscore, auxiliary.txt does not. Both repairs can apply at once, as com3.a|b
    // becomes _com3.a#b.
    const std::pair<std::string, std::string> cases[] = {{"aux.txt", "_aux.txt"},  {"LPT1", "_LPT1"},
                                                         {"auxiliary.txt", "auxiliary.txt"},
                                                         {"a?b*.txt", "a#b#.txt"}, {"com3.a|b", "_com3.a#b"}};
    for (const auto& [name, valid] : cases) EXPECT_EQ(MakeValidDosName(app, name), valid) << name;
    // Five names give four boxes, since auxiliary.txt is returned unchanged and reports nothing.
    ASSERT_EQ(ws.MessageBoxes().size(), 4u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "aux.txt contained special chars !\rName will be _aux.txt");
}

}  // namespace
}  // namespace zarvik::test
