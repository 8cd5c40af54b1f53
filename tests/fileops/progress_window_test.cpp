/*
 * Checks the texts, flags and pauses of the progress window, mostly against exact strings. Tests
 * built on Run pass a body that plays the operation's routine: it calls ResetProgress, moves the
 * manual clock, reports progress and copies what the form shows into locals, which are compared
 * once the window has closed. The elapsed time is therefore exactly what the body advanced, and
 * each rate can be worked out by hand. The options belong to app and outlast a single Run, so a
 * test that loops sets the varying ones on each pass. The final test instead runs real commands on
 * files in a temporary tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fileops/delete_files.h"
#include "fileops/split_join.h"
#include "fileops/start_operation.h"
#include "shared/clock.h"
#include "operation_fixture.h"
#include "progress_fixture.h"

namespace zarvik::test {
namespace {

// Minutes are not folded into hours, so 3600 seconds read 60:00, and the seconds are padded to two
// digits.
TEST(FormatMinSec, MinutesAndTwoDigitSeconds) {
    const std::pair<int32_t, std::string> cases[] = {{75, "1:15"}, {5, "0:05"}, {3600, "60:00"}, {0, "0:00"}, {59, "0:59"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatMinSec(seconds), text) << seconds;
}

TEST(StatisticsLine, ShortRunsCountAsATenthOfASecondAndRatesFollowOnceSampled) {
    // 0.05 seconds count as 0.1, so 1000 bytes give 10,000 a second, while the time shown is still
    // 0:00. The -1 as lowest rate leaves out the range at the end.
    EXPECT_EQ(StatisticsLine(1000, 3, 0.05, -1, 0), "1,000 Bytes,3 Files, 0:00, 10,000 Bytes/Sec");
    // 2,048,000 bytes in 2 seconds are 1,024,000 a second; the sampled rates 900 and 1100 are
    // appended as they are, in K.
    EXPECT_EQ(StatisticsLine(2048000, 2, 2.0, 900, 1100),
              "2,048,000 Bytes,2 Files, 0:02, 1,024,000 Bytes/Sec,900K-1,100K");
}

// The progress asks the clock's cheap reading once per block: it counts on the scale of the
// exact one, never ahead of it and at most a tick or two behind.
TEST(ProgressClock, TheCoarseSecondsTrailTheExactOnesByLittle) {
    // This is the real clock, not the manual one. The coarse reading is taken between two exact
    // ones: it may not pass the later one, and may trail the earlier one by up to 0.05 seconds.
    const Clock clock;
    for (int i = 0; i < 100; ++i) {
        const double before = clock.Seconds();
        const double coarse = clock.CoarseSeconds();
        const double after = clock.Seconds();
        EXPECT_LE(coarse, after);
        EXPECT_GE(coarse, before - 0.05);
    }
}

TEST_F(ProgressTest, CaptionFollowsTheAccessVariant) {
    struct Case {
        std::string Name;
        int16_t PlainAccess;
        std::string Caption;
        int32_t SpeedLimitApplies;
    };
    // Only the copy run with plain access off gets the DLL prefix; Delete and ClearInWad stay
    // without it at the same setting. ISOCopy shares the caption of Copy, Clear has no space
    // behind it, and Delete alone is exempt from the speed limit.
    const Case cases[] = {{"Copy", 0, "DLLCopy ", 1},    {"Copy", 1, "Copy ", 1},
                          {"Delete", 0, "Delete ", 0},   {"Compare", 1, "Compare ", 1},
                          {"ISOCopy", 1, "Copy ", 1},    {"ClearInWad", 0, "Clear", 1}};
    for (const Case& c : cases) {
        app.Opt.DoNotUseDllToAccessFiles = c.PlainAccess;
        std::string seen;
        Run(c.Name, {1}, [&](FormCopy& w) { seen = w.Caption(); });
        EXPECT_EQ(seen, c.Caption) << c.Name;
        EXPECT_EQ(window.Form().SpeedLimitApplies, c.SpeedLimitApplies) << c.Name;
        EXPECT_FALSE(window.Form().Visible());
    }
}

TEST_F(ProgressTest, AnUnknownOperationClosesTheWindowAndSaysSo) {
    // The name is not registered in window.Routines, which is why this test calls Show itself: Run
    // would register any name it is given.
    std::string status;
    view->On.SetStatusText = [&](std::string_view t) { status = t; };
    auto op = Operation("Frobnicate", {10});
    window.Show(op);
    EXPECT_FALSE(window.Form().Visible());
    EXPECT_TRUE(IsSet(op->NotRun));
    EXPECT_NE(status.find("Frobnicate"), std::string::npos);
    EXPECT_FALSE(IsSet(app.CopyRunning) && IsSet(op->CopyMultitasking));
}

TEST_F(ProgressTest, ASecondActivationRunsNothingAndTheStatisticsLineIsWritten) {
    int runs = 0;
    Run("Copy", {1000, 0}, [&](FormCopy& w) {
        ++runs;
        w.ResetProgress();
        clock->Advance(0.05);
        // Activating from inside the running routine must not start it again; a second start would
        // call this body once more and raise runs to 2.
        w.Activate();
    });
    EXPECT_EQ(runs, 1);
    // The entry of 0 bytes still counts as a file, and the 0.05 seconds are rated as a tenth: 1000
    // / 0.1 = 10,000.
    EXPECT_EQ(app.RequestText2, "1,000 Bytes,2 Files, 0:00, 10,000 Bytes/Sec");
}

TEST_F(ProgressTest, CountLabelPercentAndErrors) {
    std::vector<std::string> counts;
    std::string percentAfterEmpty;
    Run("Copy", std::vector<double>(10, 1), [&](FormCopy& w) {
        w.Operation().CopyTotalBytes = 0;  // nothing selected: the whole counts as 1 byte
        w.ResetProgress();
        // The index counts from 0 and the label from 1, so 3 shows as 4. The 10 agrees with
        // RunningCopyListLast + 1, not with the list itself, which the fixture pads to 15 entries.
        w.CopyIndex = 3;
        w.ShowTotalProgress(-5);
        counts.push_back(w.LabelCopy[6].Caption());
        percentAfterEmpty = w.Label1[1].Caption();
        w.Operation().ErrorCount = 2;
        w.ShowTotalProgress(-6);
        counts.push_back(w.LabelCopy[6].Caption());
    });
    EXPECT_EQ(counts, (std::vector<std::string>{"4 /10", "4 /10  (2)"}));
    EXPECT_EQ(percentAfterEmpty, "100%");
}

TEST_F(ProgressTest, SizeLabelFollowsTheWholeWhenItChanges) {
    std::vector<std::string> sizes;
    Run("Copy", {1000, 1000}, [&](FormCopy& w) {
        w.ResetProgress();
        w.Operation().CopyTotalBytes = 2000;
        w.ShowTotalProgress(500);
        sizes.push_back(w.LabelCopy[5].Caption());
        // The whole changes in the middle of a run, with no time passing in between; the label has
        // to take up the new figure instead of keeping the text made for 2,000.
        w.Operation().CopyTotalBytes = 1234567;
        w.ShowTotalProgress(600);
        sizes.push_back(w.LabelCopy[5].Caption());
    });
    EXPECT_EQ(sizes, (std::vector<std::string>{" 500 /  2,000", " 600 /  1,234,567"}));
}

TEST_F(ProgressTest, RateInTheCaptionOnlyWhenShown) {
    for (int16_t shown : {0, 1}) {
        app.Opt.ShowBytesPerSec = shown;
        app.Opt.ShowDynamicRate = 0;
        std::string caption;
        app.Opt.DoNotUseDllToAccessFiles = 1;
        Run("Copy", {4000}, [&](FormCopy& w) {
            w.ResetProgress();
            clock->Advance(2);
            // 2000 bytes in 2 seconds are 1,000 a second; the 4000 of the whole need 4 seconds, of
            // which 2 are left. The last figure is the time elapsed.
            w.ShowFileProgress(2000, 4000);
            caption = w.Caption();
        });
        EXPECT_EQ(caption, shown ? "Copy  -1,000 B/Sec - Left:0:02 /0:04  (0:02)" : "Copy ") << shown;
    }
}

// The rate and the times are whole numbers of any size; more done than the whole (a file
// that grew meanwhile) leaves no time rather than a negative one.
TEST_F(ProgressTest, RateAndTimesInTheCaptionAreNeverNegativeNorCut) {
    app.Opt.ShowBytesPerSec = 1;
    app.Opt.ShowDynamicRate = 0;
    app.Opt.DoNotUseDllToAccessFiles = 1;
    struct Case {
        double total, done;
        const char* caption;
    };
    // The times are cut to whole seconds. First row: 4000 / 3000 gives 0:01 in all and nothing
    // left. Second row: a rate of 3e9 does not fit in 32 bits; 2.67 seconds in all show as 0:02,
    // and the 0.67 left as 0:00. Third row: 1e13 bytes at 1,000 a second take 1e10 seconds, which
    // are 166666666 minutes and 40 seconds, again beyond 32 bits.
    const Case cases[] = {
        {4000, 6000, "Copy  -3,000 B/Sec - Left:0:00 /0:01  (0:02)"},
        {8e9, 6e9, "Copy  -3,000,000,000 B/Sec - Left:0:00 /0:02  (0:02)"},
        {1e13, 2000, "Copy  -1,000 B/Sec - Left:166666666:38 /166666666:40  (0:02)"},
    };
    for (const Case& c : cases) {
        std::string caption;
        Run("Copy", {4000}, [&](FormCopy& w) {
            w.ResetProgress();
            w.Operation().CopyTotalBytes = c.total;
            clock->Advance(2);
            w.ShowTotalProgress(c.done);
            caption = w.Caption();
        });
        EXPECT_EQ(caption, c.caption) << c.total << " " << c.done;
    }
}

TEST_F(ProgressTest, SpeedLimitPausesAtMostFiveSecondsInPiecesWithEventsBetween) {
    app.Opt.ShowBytesPerSec = 1;
    app.Opt.ShowDynamicRate = 1;
    app.Opt.SpeedLimit = 100;
    double paused = 0;
    int events = 0;
    Run("Copy", {4 << 20}, [&](FormCopy& w) {
        w.ResetProgress();
        clock->Advance(1.5);
        const double before = clock->Seconds();
        // Counting is switched on for this one update only, so events that the window lets run at
        // its start or end do not add to the six.
        ws.OnDoEvents([&] { ++events; });
        // A mebibyte after 1.5 seconds is so far above the limit that the pause reaches its cap.
        // The pause is measured on the manual clock, so the test itself does not wait.
        w.ShowTotalProgress(1 << 20);
        ws.OnDoEvents(nullptr);
        paused = clock->Seconds() - before;
    });
    EXPECT_DOUBLE_EQ(paused, 5.0);
    EXPECT_EQ(events, 6);  // one after each of the five pieces, one at the end of the update
}

TEST_F(ProgressTest, DynamicRateFollowsTheLastSixUpdates) {
    app.Opt.ShowBytesPerSec = 1;
    app.Opt.ShowDynamicRate = 1;
    app.Opt.DoNotUseDllToAccessFiles = 1;
    std::vector<std::string> captions;
    int32_t lowest = 0;
    Run("Copy", {1024000}, [&](FormCopy& w) {
        w.ResetProgress();
        for (int k = 1; k <= 6; ++k) {
            clock->Advance(1);
            // Each update adds 102,400 bytes in one second, which is 100K, so the lowest, the
            // highest and the current rate are all 100.
            w.ShowTotalProgress(102400.0 * k);
            captions.push_back(w.Caption());
        }
        lowest = w.MinRateKB;
    });
    // Index 4 is the fifth update, still without a range; the sixth is the first to show one in
    // brackets. At 5 seconds 512,000 of 1,024,000 bytes are done, which leaves 5 of 10 seconds.
    EXPECT_EQ(captions[4], "Copy  -102,400 B/Sec - Left:0:05 /0:10  (0:05)");
    EXPECT_EQ(captions[5], "Copy  -102,400 B/Sec (100K:100-100) - Left:0:04 /0:10  (0:06)");
    EXPECT_EQ(lowest, 100);
    EXPECT_NE(app.RequestText2.find(",100K-100K"), std::string::npos);
}

TEST_F(ProgressTest, ModelessRunListsTheFirstFiftyFailures) {
    modeless = true;
    std::vector<ui::MessageBoxRequest> boxes;
    ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
        boxes.push_back(r);
        return ui::mb::OK;
    });
    auto op = Operation("Copy", std::vector<double>(60, 1));
    // The body is set by hand because RunFileOperation, not Run, shows the window here. A State
    // other than 0 marks an entry as failed, and all 60 are marked.
    Body() = [](FormCopy& w) {
        for (int32_t i = 0; i <= w.Operation().RunningCopyListLast; ++i)
            w.Operation().RunningCopyList[static_cast<size_t>(i)].State = 1;
    };
    window.Routines.Set("Copy", &Routine, &Routine);
    // The operation is moved out of op, so op must not be read after this call.
    const OperationOutcome outcome = RunFileOperation(app, window, std::move(*op));
    EXPECT_TRUE(outcome.Running);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].Prompt;
    EXPECT_EQ(text.rfind("Errors:\r", 0), 0u);
    // Names count from f0, so f49 is the fiftieth and f50 the first one left out. The carriage
    // return in the search text marks the end of the name.
    EXPECT_NE(text.find("S:\\f49\r"), std::string::npos);
    EXPECT_EQ(text.find("S:\\f50\r"), std::string::npos);
    EXPECT_FALSE(IsSet(app.CopyRunning));
}

TEST_F(ProgressTest, HandleResRecordsFailedCalls) {
    struct Case {
        int32_t Result, Status;
        int16_t State, Skip;
    };
    // A result of 0 or more counts as success even with an error status beside it, and leaves
    // state and skip at 0. On failure the status picks the state: the three named errors become
    // 23, 24 and 25, while a plain 3 is stored unchanged. A salvaged copy is recorded too, as
    // 0x107.
    const Case cases[] = {{0, kShortRead, 0, 0},          {5, kShortRead, 0, 0},
                          {kShortRead, kShortRead, 23, -1}, {-1, kShortWrite, 24, -1},
                          {-1, kDestinationUnreadable, 25, -1}, {-1, 3, 3, -1},
                          {kSalvagedCopy, kSalvagedCopy, 0x107, -1}};
    for (const Case& c : cases) {
        int16_t skip = 0;
        // A value no case expects, so a routine that never ran cannot pass for a state of 0.
        int16_t state = -99;
        Run("Copy", {1}, [&](FormCopy& w) {
            w.HandleRes(c.Result, 0, c.Status, skip);
            state = w.Operation().RunningCopyList[0].State;
        });
        EXPECT_EQ(state, c.State) << c.Status;
        EXPECT_EQ(skip, c.Skip) << c.Status;
    }
}

TEST_F(ProgressTest, CancelAndSkipButtonsSetTheFlagsOnYes) {
    ws.AnswerMessageBoxes(ui::mb::Yes);
    Flag cancel = kFalse;
    Run("Copy", {1}, [&](FormCopy& w) {
        w.ResetProgress();
        // While skipping is disabled a click has no effect, although any question would be
        // answered with Yes. The same click works once the flag is cleared.
        w.SkipDisabled = kTrue;
        w.CommandSkip.Click();
        EXPECT_FALSE(IsSet(app.SkipCurrent));
        w.SkipDisabled = kFalse;
        w.CommandSkip.Click();
        EXPECT_TRUE(IsSet(w.UserSkipped));
        EXPECT_TRUE(IsSet(app.SkipCurrent));
        w.CommandCopyCancel.Click();
        cancel = w.Operation().CancelAll;
    });
    EXPECT_TRUE(IsSet(cancel));
}

// A name that holds a control character shows it as its picture in the From and To lines, as
// the question about it shows it: the byte itself would draw as an empty box, or break the
// line. Each operation is followed at every event it lets run.
TEST_F(CommandTest, TheFromAndToLinesShowAControlCharacterAsItsPicture) {
    struct Case {
        const char* Name;
        void (*Command)(App&);
        std::vector<std::pair<int16_t, std::string>> Answers;
        bool ShowsTarget;
    };
    const Case cases[] = {
        {"copy", &InternalCopy, {}, true},
        {"move to another drive", &InternalMove, {}, true},
        {"delete", &InternalDelete, {{kRequestOk, ""}, {kRequestYes, ""}}, false},
        {"split", &InternalSplit, {{kRequestOk, "pi\x03" "ece"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Move and delete change the tree, so each case starts from freshly written folders.
        std::filesystem::remove_all(tree.path() / "src");
        std::filesystem::remove_all(tree.path() / "dst");
        // The literal is split because a hex escape takes in every hex digit that follows: with
        // the b attached it would be read as the single byte 0x3B. The i after \x01 is no hex
        // digit and needs no split.
        tree.write("src/d\x01ir/a\x03" "b.txt", std::string(3000, 'x'));
        tree.mkdir("dst");
        const bool split = c.Command == &InternalSplit;
        if (split) tree.write("src/a\x03" "b.txt", std::string(3000, 'x'));
        ShowBoth();
        Select({split ? "a\x03" "b.txt" : "d\x01ir"});
        requester.Answers = {c.Answers.begin(), c.Answers.end()};
        if (split) requester.UpperAnswers = {"1000"};
        std::vector<std::string> from, to;
        ws.OnDoEvents([&] {
            from.push_back(progress->Form().LabelCopy[0].Caption());
            to.push_back(progress->Form().LabelCopy[1].Caption());
        });
        c.Command(app);
        // The handler refers to from and to, which end with this pass of the loop, so it is
        // removed before they do.
        ws.OnDoEvents(nullptr);
        const auto shows = [](const std::vector<std::string>& lines, const std::string& text) {
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
        };
        // The cast matters where char is signed: the UTF-8 bytes of the pictures would be negative
        // there and count as control characters.
        const auto control = [](const std::vector<std::string>& lines) {
            return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return std::any_of(l.begin(), l.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
            });
        };
        // The picture of a control character is U+2400 plus its code, so 0x03 shows as U+2403. One
        // matching line is enough, since the lines of other events may show other names, but no
        // line at all may hold the raw byte.
        EXPECT_TRUE(shows(from, "a\u2403b.txt")) << testing::PrintToString(from);
        EXPECT_FALSE(control(from)) << testing::PrintToString(from);
        EXPECT_FALSE(control(to)) << testing::PrintToString(to);
        if (c.ShowsTarget) {
            EXPECT_TRUE(shows(to, split ? "pi\u2403ece" : "d\u2401ir")) << testing::PrintToString(to);
        }
    }
}

}  // namespace
}  // namespace zarvik::test
