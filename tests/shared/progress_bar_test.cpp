/*
 * Checks a progress bar that paints itself into a picture box. The fixture makes the box 200
 * pixels wide, so with the default range of 0 to 100 each step is two pixels. Nothing is read from
 * a screen: the tests replay the box's list of drawing operations into a row of pixels and look
 * where the bar's colour ends. The bar draws only what is new when its value rises, so tests that
 * need a clean picture ask for a redraw first.
 */
#include "shared/progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "ui/controls.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// The highlight colour moved by (value - 50) in each component, as the bar paints it.
ui::Color Shade(int value) {
    // At 50 the highlight colour is unchanged; 70 adds 20 to each component, stopping at 255.
    const ui::Color h = ui::ResolveColor(ui::kSysHighlight);
    auto c = [&](int base) { return std::clamp(base + value - 50, 0, 255); };
    return ui::RGB(c(ui::RedOf(h)), c(ui::GreenOf(h)), c(ui::BlueOf(h)));
}

class ProgressBar : public ::testing::Test {
protected:
    void SetUp() override {
        picture.SetBorderStyle(0);
        picture.Move(0, 0, 200 * 15, 12 * 15);  // 200 x 12 pixels
    }
    // The colour of each pixel of the bar's middle line after replaying the display list.
    std::vector<ui::Color> MiddleLine() const {
        // Boxes are applied in drawing order, so a later one covers an earlier one, and x2 itself
        // is not painted. Heights are ignored: every filled box is taken to cross the middle line.
        std::vector<ui::Color> px(200, picture.BackColor());
        for (const ui::DrawOp& op : picture.Draw.Ops()) {
            if (op.kind != ui::DrawOp::Kind::FilledBox) continue;
            const auto [a, b] = std::minmax(op.x1, op.x2);
            for (int x = std::max(0, static_cast<int>(a)); x < std::min(200, static_cast<int>(b)); ++x)
                px[static_cast<size_t>(x)] = op.fill;
        }
        return px;
    }
    // Where the bar ends: the first pixel that is not the bar colour c.
    int BarEnd(ui::Color c) const {
        const auto line = MiddleLine();
        // Gives 0 if the first pixel already differs and 200 if the whole line has the colour.
        return static_cast<int>(std::find_if(line.begin(), line.end(), [&](ui::Color p) { return p != c; }) - line.begin());
    }

    // The order matters: members are destroyed in reverse, so the bar goes before the picture it
    // points to, and the form and window system go last.
    ui::HeadlessWindowSystem ws;
    ui::Form form{ws, "FormCopy"};
    ui::PictureBox picture{form, "PictureBar"};
    ui::Label label{form, "Label1"};
    CProgressBar bar;
};

TEST_F(ProgressBar, ValuesAreClampedAndStoredWithoutACanvas) {
    struct Case {
        int value, expected;
    } cases[] = {{150, 100}, {-5, 0}, {40, 40}, {100, 100}};
    for (const Case& c : cases) {
        bar.SetValue(c.value);
        EXPECT_EQ(bar.Value(), c.expected) << c.value;
    }
    bar.SetForeColor(ui::RGB(255, 0, 0));
    bar.SetMax(300);
    EXPECT_EQ(bar.ForeColor(), ui::RGB(255, 0, 0));
    EXPECT_EQ(bar.Max(), 300);
    EXPECT_EQ(bar.Canvas(), nullptr);
}

TEST_F(ProgressBar, WrongEndsAndCanvasesRaiseTheirErrorsAndChangeNothing) {
    bar.SetCanvas(&picture);
    bar.SetValue(30);
    const size_t drawn = picture.Draw.Ops().size();
    struct Case {
        const char* what;
        // A pointer to the setter lets SetMin and SetMax share one loop.
        void (CProgressBar::*set)(int32_t);
        int32_t value;
        uint32_t number;
        const char* source;
    } cases[] = {
        {"Min = Max", &CProgressBar::SetMin, 100, kErrMinNotBelowMax, "CProgressBar.Min"},
        {"Min above Max", &CProgressBar::SetMin, 101, kErrMinNotBelowMax, "CProgressBar.Min"},
        {"Max = Min", &CProgressBar::SetMax, 0, kErrMaxNotAboveMin, "CProgressBar.Max"},
        {"Max below Min", &CProgressBar::SetMax, -1, kErrMaxNotAboveMin, "CProgressBar.Max"},
    };
    for (const Case& c : cases) {
        try {
            (bar.*c.set)(c.value);
            ADD_FAILURE() << c.what << " raised nothing";
        } catch (const ProgressBarError& e) {
            EXPECT_EQ(e.Number, c.number) << c.what;
            EXPECT_EQ(e.Source, c.source) << c.what;
        }
        EXPECT_EQ(bar.Min(), 0) << c.what;
        EXPECT_EQ(bar.Max(), 100) << c.what;
    }
    // A refused limit must not trigger a repaint either.
    EXPECT_EQ(picture.Draw.Ops().size(), drawn);

    // The casts give both entries one type, which the list needs. Null is refused like a label, so
    // a canvas cannot be detached this way.
    for (ui::Control* canvas : {static_cast<ui::Control*>(&label), static_cast<ui::Control*>(nullptr)}) {
        try {
            bar.SetCanvas(canvas);
            ADD_FAILURE() << "a canvas that is no picture box was taken";
        } catch (const ProgressBarError& e) {
            EXPECT_EQ(e.Number, kErrCanvasNotPictureBox);
            EXPECT_STREQ(e.what(), "Canvas property must be of type PictureBox.");
        }
        EXPECT_EQ(bar.Canvas(), &picture);
    }
}

TEST_F(ProgressBar, AttachingSwitchesToPixelsAndACompleteRedrawFillsTheRestWithTheBackColour) {
    bar.SetCanvas(&picture);
    EXPECT_EQ(picture.ScaleMode(), ui::ScaleMode::Pixels);
    EXPECT_EQ(picture.BackColor(), bar.BackColor());
    bar.FullRedraw();
    bar.SetValue(40);
    // 40 of 100 on 200 pixels ends at 80.
    EXPECT_EQ(BarEnd(Shade(40)), 80);
    const auto line = MiddleLine();
    EXPECT_TRUE(std::all_of(line.begin() + 80, line.end(), [&](ui::Color c) { return c == bar.BackColor(); }));
    // The strip leaves the top line and the two bottom lines alone.
    const auto& ops = picture.Draw.Ops();
    // Must stop the test here, since size() - 2 would wrap round on a shorter list.
    ASSERT_GE(ops.size(), 2u);
    for (const ui::DrawOp* strip : {&ops[ops.size() - 2], &ops.back()}) {
        EXPECT_EQ(strip->y1, 1);
        EXPECT_EQ(strip->y2, 10);
    }
}

TEST_F(ProgressBar, OnlyTheNewStripIsDrawnAndNothingWhenThePositionStays) {
    bar.SetCanvas(&picture);
    bar.SetMax(1000);
    bar.SetValue(400);
    const size_t drawn = picture.Draw.Ops().size();
    bar.SetValue(401);  // 80.2 pixels: the same position, although the colour would differ
    EXPECT_EQ(picture.Draw.Ops().size(), drawn);
    bar.SetValue(500);
    // 400 of 1000 ends at 80 pixels and 500 at 100, so one box covers the difference.
    ASSERT_EQ(picture.Draw.Ops().size(), drawn + 1);
    const ui::DrawOp& strip = picture.Draw.Ops().back();
    EXPECT_EQ(strip.x1, 80);
    EXPECT_EQ(strip.x2, 100);
    // The shade follows the raw value, not the percentage: 500 - 50 adds 450, which turns any
    // highlight colour white.
    EXPECT_EQ(strip.fill, ui::RGB(255, 255, 255));
}

// Ends further apart than 32 bits hold still give the bar's share of the width.
TEST_F(ProgressBar, TheWidestRangeIsReckonedWithoutOverflow) {
    bar.SetCanvas(&picture);
    bar.SetMin(INT32_MIN);
    bar.SetMax(INT32_MAX);
    struct Case {
        int32_t value;
        int end;
    };
    // The range spans 4294967295, more than an int32_t holds. Zero lies 2147483648 above the
    // minimum, which is half the width, or 100 pixels.
    for (const Case& c : {Case{INT32_MIN, 0}, Case{0, 100}, Case{INT32_MAX, 200}}) {
        SCOPED_TRACE(c.value);
        bar.SetValue(c.value);
        // Repaints the whole bar in one shade; otherwise strips from earlier values would keep
        // their own colours and BarEnd would stop too soon.
        bar.Resize();
        // Far ends make the shade saturate: a value past +-1000 shades as +-1000 does.
        const ui::Color colour = Shade(static_cast<int>(std::clamp<int64_t>(c.value, -1000, 1000)));
        EXPECT_EQ(BarEnd(colour), c.end);
    }
}

TEST_F(ProgressBar, AFallingValueKeepsTheLongerBarUntilResize) {
    bar.SetCanvas(&picture);
    bar.SetValue(60);
    bar.SetValue(20);
    const auto line = MiddleLine();
    // The bar for 20 ends at 40, so pixels 100 and 119 are left over from the value 60.
    EXPECT_NE(line[100], bar.BackColor());  // still painted up to 120
    EXPECT_NE(line[119], bar.BackColor());
    bar.Resize();
    EXPECT_EQ(BarEnd(Shade(20)), 40);
    EXPECT_EQ(MiddleLine()[40], bar.BackColor());
}

TEST_F(ProgressBar, TheForeColourGoesToTheCanvasButNotIntoTheBar) {
    bar.SetCanvas(&picture);
    bar.SetForeColor(ui::RGB(255, 0, 0));
    EXPECT_EQ(bar.ForeColor(), ui::RGB(255, 0, 0));
    bar.SetValue(70);
    EXPECT_EQ(BarEnd(Shade(70)), 140);
    // Painting sets the canvas's own fore colour to the shade, so red survives only in the bar's
    // property.
    EXPECT_EQ(picture.ForeColor(), Shade(70));
}

}  // namespace
}  // namespace zarvik
