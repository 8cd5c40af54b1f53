#include <gtest/gtest.h>

#include "dirwindows/navigation.h"
#include "mainwindow/cursor_row.h"
#include "mainwindow/draw_fixture.h"

namespace zarvik {
namespace {

using test::DrawFixture;
using test::RowSpec;

class CursorRow : public DrawFixture {
protected:
    // A listing of n files named f0, f1 ... on the left side, `rows` rows visible, the scroll
    // range as a reader sets it.
    void Listing(int n, int rows) {
        std::vector<RowSpec> specs;
        for (int i = 0; i < n; ++i) specs.push_back({"f" + std::to_string(i), false, false, 1});
        Fill(0, specs);
        app.VisibleRows = rows;
        app.ScrollSyncing = kTrue;
        form.VerticalScroll[0].SetMax(std::max(0, n - rows));
        form.VerticalScroll[0].SetValue(0);
        app.ScrollSyncing = kFalse;
    }
    int FramedRow(int side) {
        int framed = -1;
        for (int r = 0; r < 100; ++r)
            if (Row(side, r).BorderStyle() == 1) {
                EXPECT_EQ(framed, -1) << "two frames";
                framed = r;
            }
        return framed;
    }
};

// The top line a re-read keeps: clamped to the last full page, only when asked to; the window
// follows on its next pass.
TEST_F(CursorRow, AKeptTopLineIsClampedToTheLastFullPageOnlyWhenAskedTo) {
    Listing(50, 20);
    int32_t top = 45;
    Flag force = kFalse;
    app.Opt.StickAtPosOnReread = 0;
    KeepTopLine(app, top, force);
    ws.RunDeferred();
    EXPECT_EQ(app.Sides[0].TopLine, 0);
    EXPECT_EQ(Row(0, 0).Caption(), "");  // nothing was drawn

    force = kTrue;
    KeepTopLine(app, top, force);
    ws.RunDeferred();
    EXPECT_EQ(top, 30);
    EXPECT_EQ(app.Sides[0].TopLine, 30);
    EXPECT_EQ(form.VerticalScroll[0].Value(), 30);
    EXPECT_EQ(Row(0, 0).Caption().substr(0, 3), "f30");

    Listing(5, 20);
    top = 3;
    KeepTopLine(app, top, force);
    EXPECT_EQ(top, 0);
}

TEST_F(CursorRow, TopIndexToShowKeepsVisibleEntriesAndCentresTheOthers) {
    Listing(100, 20);
    app.Sides[0].TopLine = 10;
    EXPECT_EQ(TopIndexToShow(app, 29), 10);  // already in the last row
    EXPECT_EQ(TopIndexToShow(app, 50), 40);
    EXPECT_EQ(TopIndexToShow(app, 99), 80);  // the last entry in the last row
    EXPECT_EQ(TopIndexToShow(app, 3), 0);
}

TEST_F(CursorRow, TopAndBottomMoveTheWindowAndTheFrame) {
    Listing(100, 20);
    app.CommandBusy = kTrue;  // as the dispatcher runs them
    DirBottom(app);
    EXPECT_EQ(app.Sides[0].TopLine, 80);
    EXPECT_EQ(app.Sides[0].CursorRow, 19);
    EXPECT_EQ(FramedRow(0), 19);
    EXPECT_EQ(Row(0, 19).Caption().substr(0, 3), "f99");
    EXPECT_TRUE(IsSet(app.CommandBusy));

    DirTop(app);
    EXPECT_EQ(app.Sides[0].TopLine, 0);
    EXPECT_EQ(FramedRow(0), 0);
    EXPECT_EQ(Row(0, 0).Caption().substr(0, 2), "f0");

    Listing(5, 20);
    DirBottom(app);
    EXPECT_EQ(app.Sides[0].TopLine, 0);
    EXPECT_EQ(app.Sides[0].CursorRow, 4);
}

TEST_F(CursorRow, FirstSelectedScrollsTheEntryIntoView) {
    Listing(100, 20);
    app.CommandBusy = kTrue;
    app.Sides[0].TopLine = 7;
    app.Sides[0].CursorRow = 3;
    GotoFirstSelected(app);  // nothing selected: nothing moves
    EXPECT_EQ(app.Sides[0].TopLine, 7);
    EXPECT_EQ(app.Sides[0].CursorRow, 3);

    app.Sides[0].DirEntries[42].Selected = -1;
    GotoFirstSelected(app);
    EXPECT_EQ(app.Sides[0].TopLine, 42);
    EXPECT_EQ(app.Sides[0].CursorRow, 0);
    EXPECT_EQ(form.VerticalScroll[0].Value(), 42);
    EXPECT_EQ(Row(0, 0).Caption().substr(0, 3), "f42");

    // Near the end the last full page is shown with the frame on the entry.
    app.Sides[0].DirEntries[42].Selected = 0;
    app.Sides[0].DirEntries[95].Selected = -1;
    GotoFirstSelected(app);
    EXPECT_EQ(app.Sides[0].TopLine, 80);
    EXPECT_EQ(FramedRow(0), 15);
    EXPECT_EQ(Row(0, 15).Caption().substr(0, 3), "f95");
}

TEST_F(CursorRow, AnEmptySideGetsNoFrameButLosesAnOldOne) {
    Fill(1, {});
    Row(1, 0).SetBorderStyle(1);
    ShowCursorLine(app, 1);
    HideCursorLine(app, 1);
    EXPECT_EQ(FramedRow(1), -1);
    ShowCursorLine(app, 1);
    EXPECT_EQ(FramedRow(1), -1);
}

TEST_F(CursorRow, TheScrollBarMovesTheTopLineOfItsSide) {
    Listing(100, 20);
    app.ActiveSide = 1;
    form.VerticalScroll[0].UserScroll(12);
    EXPECT_EQ(app.ActiveSide, 0);
    EXPECT_EQ(app.Sides[0].TopLine, 12);
    EXPECT_EQ(Row(0, 0).Caption().substr(0, 3), "f12");
    // While a command runs the bar is left to the command.
    app.CommandBusy = kTrue;
    form.VerticalScroll[0].UserScroll(30);
    EXPECT_EQ(app.Sides[0].TopLine, 12);
}

}  // namespace
}  // namespace zarvik
