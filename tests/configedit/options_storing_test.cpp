// What the options window stores when it is hidden, decided from the texts its boxes hold:
// limits, the drive list, the watch button, the row font, and the steps that apply them.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>

#include "configedit/options_storing.h"
#include "shared/options.h"

namespace zarvik {
namespace {

// The window as activation leaves it for the default settings.
OptionsFormFields Shown(const Options& o) {
    OptionsFormFields f;
    // This text comes from the settings, so a plan made without edits sees an unchanged buffer
    // count and asks nothing.
    f.NrOfBuffers = std::to_string(o.BufferCount);
    f.BankBars = BankGridOf(o);
    f.TimerInterval = "2500";
    f.DOSDelay = std::to_string(o.DOSDelay);
    f.WINDelay = std::to_string(o.WINDelay);
    f.DCTime = "500";
    f.WatchButton = "-1";
    f.Chunk = std::to_string(o.Chunk);
    f.DisplayWidth = {"25", "25"};
    f.LineFontName = o.DirFontName;
    f.LineFontSize = o.DirFontSize;
    // Twips are used at 15 to a line-height unit here, so a LineHeight of 14 is shown as 210 and
    // must come back as 14 when nothing is edited.
    f.LineHeightTwips = o.LineHeight * 15.0;
    f.TempPath = "C:\\tmp";
    return f;
}

// Each Plan call builds fresh form fields from settings, lets the test edit them and returns what
// PlanOptionsStoring decides. A test that needs other settings must therefore change them before
// calling Plan, because the fields and the comparison both start from there.
class Storing : public ::testing::Test {
protected:
    OptionsStoring Plan(const std::function<void(OptionsFormFields&)>& edit) {
        OptionsFormFields f = Shown(settings);
        edit(f);
        OptionsStoreContext ctx;
        ctx.Settings = &settings;
        // A path counts as reachable when it equals a member of the set exactly, letter case and
        // trailing backslash included. No disk is touched.
        ctx.Reachable = [this](std::string_view p) { return reachable.contains(std::string(p)); };
        ctx.SavedTempDir = "C:\\before";
        return PlanOptionsStoring(f, ctx);
    }
    static bool Has(const OptionsStoring& plan, OptionsStep step) {
        return std::find(plan.Steps.begin(), plan.Steps.end(), step) != plan.Steps.end();
    }

    Options settings;
    std::set<std::string> reachable{"C:\\tmp", "C:\\data"};
};

// A typed text and what one setting becomes of it.
struct Typed {
    const char* Text;
    // A double holds every 32-bit limit exactly as well as the fractions of a second used for the
    // double-click time, so one table can serve all the settings.
    double Stored;
};

TEST_F(Storing, NumbersAreLimitedToTheirStepsRanges) {
    struct Case {
        const char* Name;
        // Type puts the text into one field of the form, and Read takes the matching value out of
        // the finished plan, so a row tests the whole way from box to setting.
        std::function<void(OptionsFormFields&, const char*)> Type;
        std::function<double(const OptionsStoring&)> Read;
        std::vector<Typed> Rows;
    };
    constexpr double kMax32 = std::numeric_limits<int32_t>::max();
    constexpr double kMin32 = std::numeric_limits<int32_t>::min();
    // Text without a leading number counts as 0 and is then raised to the lower limit, so "abc"
    // buffers give 1. Blanks inside a number are skipped (" 2 5" is 25), and halves go to the even
    // neighbour: 12.5 gives 12, 13.5 gives 14. The double-click time is typed in milliseconds and
    // stored in seconds, so 5000 would be 5 and is cut to 4. The sort limit, speed limit and ISO
    // offset have no narrower range here than 32 bits.
    const std::vector<Case> cases = {
        {"buffers", [](auto& f, auto t) { f.NrOfBuffers = t; }, [](auto& p) { return p.NewBufferCount; },
         {{"150", 100}, {"0", 1}, {"abc", 1}, {" 2 5", 25}, {"12.5", 12}, {"13.5", 14}, {"1e30", 100}}},
        {"timer", [](auto& f, auto t) { f.TimerInterval = t; }, [](auto& p) { return p.Values.TimerInterval; },
         {{"50000", 32000}, {"0", 1}, {"-7", 1}, {"99999999999999", 32000}, {"1000", 1000}}},
        {"DOS delay", [](auto& f, auto t) { f.DOSDelay = t; }, [](auto& p) { return p.Values.DOSDelay; },
         {{"32001", 32000}, {"", 1}}},
        {"WIN delay", [](auto& f, auto t) { f.WINDelay = t; }, [](auto& p) { return p.Values.WINDelay; },
         {{"40000", 32000}, {"x1", 1}}},
        {"double-click time", [](auto& f, auto t) { f.DCTime = t; },
         [](auto& p) { return p.Values.DoubleClickTime; }, {{"5000", 4}, {"0", 0.001}, {"250", 0.25}, {"0.5", 0.001}}},
        {"chunk", [](auto& f, auto t) { f.Chunk = t; }, [](auto& p) { return p.Values.Chunk; },
         {{"512", 1024}, {"abc", 1024}, {"4096", 4096}, {"3000000000", 1500000000}}},
        {"sort limit", [](auto& f, auto t) { f.SortLimit = t; }, [](auto& p) { return p.Values.SortLimit; },
         {{"-3", -3}, {"99999999999", kMax32}}},
        {"speed limit", [](auto& f, auto t) { f.SpeedLimit = t; }, [](auto& p) { return p.Values.SpeedLimit; },
         {{"512", 512}, {"-99999999999", kMin32}}},
        {"ISO offset", [](auto& f, auto t) { f.ISOOffset = t; }, [](auto& p) { return p.Values.ISOOffset; },
         {{"-512", -512}, {"1e12", kMax32}}},
        {"ISO address", [](auto& f, auto t) { f.ISOAddress = t; }, [](auto& p) { return p.Values.ISOAddress; },
         {{"16", 16}}},
        {"left display width", [](auto& f, auto t) { f.DisplayWidth[0] = t; },
         [](auto& p) { return p.DisplayWidth[0]; }, {{"0", 1}, {"-5", 1}, {"40", 40}}},
        {"right display width", [](auto& f, auto t) { f.DisplayWidth[1] = t; },
         [](auto& p) { return p.DisplayWidth[1]; }, {{"", 1}, {"12", 12}}},
    };
    for (const Case& c : cases) {
        for (const Typed& row : c.Rows) {
            SCOPED_TRACE(std::string(c.Name) + " typed \"" + row.Text + "\"");
            // A new plan for each text keeps one row's edit from reaching the next.
            EXPECT_DOUBLE_EQ(c.Read(Plan([&](OptionsFormFields& f) { c.Type(f, row.Text); })), row.Stored);
        }
    }
}

// The box text is replaced when the typed wait is too long. A wait that is too short is raised in
// the stored value alone: "0" is stored as 1, yet TimerText stays empty.
TEST_F(Storing, AWaitAboveTheLongestRewritesItsBox) {
    const OptionsStoring plan = Plan([](OptionsFormFields& f) {
        f.TimerInterval = "50000";
        f.WINDelay = "32001";
    });
    EXPECT_EQ(plan.TimerText, "32000");
    EXPECT_EQ(plan.WINDelayText, "32000");
    EXPECT_FALSE(plan.DOSDelayText.has_value());
    EXPECT_FALSE(Plan([](OptionsFormFields& f) { f.TimerInterval = "0"; }).TimerText.has_value());
}

TEST_F(Storing, OnlyAChangedNumberOfBuffersAsksAndTheStepsKeepTheirOrder) {
    // The count is set before either plan is made, since the question depends on comparing the
    // typed number with this one.
    settings.BufferCount = 10;
    const OptionsStoring same = Plan([](OptionsFormFields& f) { f.NrOfBuffers = "10"; });
    EXPECT_EQ(same.Steps, (std::vector<OptionsStep>{OptionsStep::PopupMenu, OptionsStep::StorePaths,
                                                    OptionsStep::BankLayout, OptionsStep::StoreValues,
                                                    OptionsStep::StatusTimer}));
    // The text is limited before it is offered as the new count, so 150 becomes 100. That still
    // differs from 10, and the question takes its place between the pop-up menu and the paths.
    const OptionsStoring more = Plan([](OptionsFormFields& f) { f.NrOfBuffers = "150"; });
    EXPECT_EQ(more.Steps, (std::vector<OptionsStep>{OptionsStep::PopupMenu, OptionsStep::AskBufferCount,
                                                    OptionsStep::StorePaths, OptionsStep::BankLayout,
                                                    OptionsStep::StoreValues, OptionsStep::StatusTimer}));
    EXPECT_EQ(more.NewBufferCount, 100);
}

TEST_F(Storing, DriveRowsKeepRootsAndReachablePathsAndANameBelongsToTheLastRow) {
    const OptionsStoring plan = Plan([](OptionsFormFields& f) {
        f.DriveRows = {"Q:\\>[offline]", "C:\\data>Work", "C:\\gone>Old", "C:\\tmp>work", "Z:\\", "C:\\data"};
    });
    EXPECT_EQ(plan.Paths.DriveList, (std::vector<DriveEntry>{{"Q:\\", "[offline]"},
                                                             {"C:\\data", ""},
                                                             {"C:\\tmp", "work"},
                                                             {"Z:\\", ""},
                                                             {"C:\\data", ""}}));
}

TEST_F(Storing, TheDriveListTakesNoMoreRowsThanItHolds) {
    // A root passes without being reachable, so the limit is the sole reason for rows to be
    // missing from the result.
    const OptionsStoring plan = Plan([](OptionsFormFields& f) { f.DriveRows.assign(120, "C:\\"); });
    EXPECT_EQ(plan.Paths.DriveList.size(), static_cast<size_t>(kDriveListMax));
}

TEST_F(Storing, AnUnreachableTempDirectoryFallsBackToTheOneBefore) {
    EXPECT_EQ(Plan([](OptionsFormFields& f) { f.TempPath = "C:\\data"; }).Paths.TempDir, "C:\\data");
    // The directory from before is taken as it is: C:\before is not in the reachable set either,
    // and the plan still returns it.
    EXPECT_EQ(Plan([](OptionsFormFields& f) { f.TempPath = "C:\\nowhere"; }).Paths.TempDir, "C:\\before");
}

TEST_F(Storing, TheWatchButtonStaysOnOnlyForALayerWithExternalLines) {
    settings.ButtonCount = 95;
    // The table reaches well past the bank, so "97" is refused because of the bank's size and not
    // because the table has no such entry.
    settings.Buttons.resize(140);
    // Command 255 is what lets a ticked watch stay on. It is put on the second layer of button 3
    // and the first layer of button 5, while button 4 gets another command as the counterexample.
    settings.Buttons[3][1].Command = 255;
    settings.Buttons[4][1].Command = 12;
    settings.Buttons[5][0].Command = 255;
    struct Case {
        const char* Typed;
        int Ticked;
        const char* Stored;
        int16_t Enabled;
    };
    // The text is a button number, with ".5" for its second layer: "3.5" reads Buttons[3][1] and
    // "5" reads Buttons[5][0]. A refused text is stored as "-1" and switches the watch off. An
    // accepted text is kept even when the watch goes off, as "4.5" shows, where the command is 12.
    const Case cases[] = {
        {"3.5", 1, "3.5", 1},   {"4.5", 1, "4.5", 0},   {"5", 1, "5", 1},     {"5", 0, "5", 0},
        {"200", 1, "-1", 0},    {"-1", 1, "-1", 0},     {"-4", 1, "-1", 0},   {"3.8", 1, "-1", 0},
        {"3.2", 1, "3.2", 0},   {"0", 0, "0", 0},       {"96", 0, "96", 0},   {"97", 0, "-1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + (c.Ticked ? " ticked" : ""));
        const OptionsStoring plan = Plan([&](OptionsFormFields& f) {
            f.WatchButton = c.Typed;
            f.WatchTicked = c.Ticked;
        });
        EXPECT_EQ(plan.Values.WatchButton, c.Stored);
        EXPECT_EQ(plan.Values.WatchButtonEnable, c.Enabled);
    }
}

// The bank is laid out before the watch button is checked: a wider grid has more buttons.
TEST_F(Storing, TheWatchButtonIsCheckedAgainstTheBankAsItIsLaidOut) {
    settings.ButtonCount = 96;
    const OptionsStoring plan = Plan([](OptionsFormFields& f) {
        // The wider grid is in the form fields alone; settings still hold 96 buttons when the plan
        // is made.
        f.BankBars.Columns = 7;
        f.WatchButton = "97";
    });
    EXPECT_EQ(plan.Values.WatchButton, "97");
}

TEST_F(Storing, TheRowFontChangesOnlyWhenTheExampleLineDiffers) {
    const OptionsStoring same = Plan([](OptionsFormFields&) {});
    EXPECT_FALSE(same.Values.RowFont.has_value());

    // 300 twips divided by 15 give a line height of 20. The name is untouched, yet the plan
    // carries the whole font, not just the part that changed.
    const OptionsStoring taller = Plan([](OptionsFormFields& f) { f.LineHeightTwips = 300; });
    ASSERT_TRUE(taller.Values.RowFont.has_value());
    EXPECT_EQ(taller.Values.RowFont->LineHeight, 20);
    EXPECT_EQ(taller.Values.RowFont->Name, settings.DirFontName);
    EXPECT_EQ(taller.Steps.back(), OptionsStep::RowFont);

    const OptionsStoring bold = Plan([](OptionsFormFields& f) {
        f.LineFontName = "Courier New";
        f.LineFontSize = 11.6;
        f.LineFontBold = true;
    });
    ASSERT_TRUE(bold.Values.RowFont.has_value());
    // The size is rounded from 11.6 to 12, the untouched height comes back as 14, and a true Bold
    // is stored as -1, not 1.
    EXPECT_EQ(*bold.Values.RowFont, (RowFontValues{.Name = "Courier New", .Size = 12, .LineHeight = 14, .Bold = -1}));
}

TEST_F(Storing, ChoicesWithoutARowKeepTheirSettings) {
    // Shown selects no row in these two lists, and an empty optional in the plan means that the
    // present setting is left alone.
    const OptionsStoring none = Plan([](OptionsFormFields&) {});
    EXPECT_FALSE(none.Values.ThirdButtonAction.has_value());
    EXPECT_FALSE(none.Values.UseSliders.has_value());
    const OptionsStoring chosen = Plan([](OptionsFormFields& f) {
        f.ThirdButtonRow = 7;
        f.UseSlidersRow = 2;
    });
    // The row index itself is the stored value, so the order of the rows in these lists must match
    // the meaning of the numbers.
    EXPECT_EQ(chosen.Values.ThirdButtonAction, 7);
    EXPECT_EQ(chosen.Values.UseSliders, 2);
}

}  // namespace
}  // namespace zarvik
