// The mouse wheel, drags on the rows and drags passing over them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/row_input_fixture.h"

namespace zarvik {
namespace {

// The fixture's time of day; the pauses are recorded instead of waited.
class PausingClock final : public Clock {
public:
    PausingClock(const double& now, std::vector<int>& pauses) : now_(now), pauses_(pauses) {}
    double TimeOfDay() const override { return now_; }
    double Seconds() const override { return now_; }
    void Sleep(int milliseconds) override { pauses_.push_back(milliseconds); }

private:
    const double& now_;
    std::vector<int>& pauses_;
};

class RowScroll : public test::RowInputFixture {
protected:
    static constexpr double kRowPx = 16;
    RowScroll() {
        app.Clock = std::make_unique<PausingClock>(now, pauses);
        form.LRLine[0].SetHeight(kRowPx);
        FillCount(0, 100);
        FillCount(1, 100);
    }
    int32_t ScrollValue(int side) { return form.VerticalScroll[side].Value(); }
    // Twips of the given number of rows.
    double Rows(double n) const { return n * kRowPx * app.TwipsPerPixelY; }
    bool AnySelectedPastTheEnd(int side) const {
        const SideState& s = app.Sides[side];
        for (size_t i = static_cast<size_t>(s.LastEntry) + 1; i < s.DirEntries.size(); ++i)
            if (s.DirEntries[i].Selected != 0) return true;
        return false;
    }
    std::vector<int> pauses;
};

struct WheelCase {
    const char* what;
    int side;
    int32_t start;
    bool up;
    std::vector<double> gaps;      // seconds before each notch
    std::vector<int32_t> values;  // the scroll bar after each notch
};

TEST_F(RowScroll, WheelStepsGrowWithQuickNotches) {
    const WheelCase cases[] = {
        {"after a side change", 1, 0, false, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
         {1, 2, 3, 5, 8, 11, 15, 19, 24}},
        {"after a pause of more than two seconds", 0, 0, false, {0.1, 0.1, 0.1}, {2, 4, 7}},
        {"a pause starts slow again", 1, 0, false, {0.1, 0.1, 2.5, 0.1}, {1, 2, 4, 6}},
        {"up stops at the top", 0, 3, true, {3, 0.1}, {1, 0}},
        {"down stops at the last page", 0, 94, false, {3}, {95}},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.what);
        app.Input = {};
        app.ActiveSide = static_cast<int16_t>(c.side);
        form.VerticalScroll[c.side].SetValue(c.start);
        app.ActiveSide = static_cast<int16_t>(c.side);
        std::vector<int32_t> values;
        for (double gap : c.gaps) {
            now += gap;
            MouseWheelRolled(app, c.up);
            values.push_back(ScrollValue(c.side));
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(app.Sides[c.side].TopLine, c.values.back());
    }
}

TEST_F(RowScroll, WheelMovesTheShownOutputListInstead) {
    for (int i = 0; i < 10; ++i) form.List.AddItem("line " + std::to_string(i));
    form.List.SetVisible(true);
    form.List.SetListIndex(8);
    MouseWheelRolled(app, false);  // the first notch scrolls two lines
    EXPECT_EQ(form.List.ListIndex(), 9);
    now += 3;
    form.List.SetListIndex(1);
    MouseWheelRolled(app, true);
    EXPECT_EQ(form.List.ListIndex(), 0);
    EXPECT_EQ(ScrollValue(0), 0);
}

struct DragCase {
    const char* what;
    int count;                  // entries of the listing
    int32_t top;
    int row;                    // start row of the drag
    std::vector<int> selected;  // before
    int mode;                   // 1 left, 2 right
    double rowsAway;            // pointer below (negative: above) the start row's top, in rows
    std::vector<int> wantSelected;
    int32_t wantTop;
};

TEST_F(RowScroll, DragsPaintOrScroll) {
    const DragCase cases[] = {
        {"left down over three rows selects them", 20, 0, 1, {}, 1, 2.5, {1, 2, 3}, 0},
        {"left from a selected entry deselects", 20, 0, 1, {1, 2, 3, 7}, 1, 2.5, {7}, 0},
        {"left upwards paints the rows above", 20, 0, 3, {}, 1, -1.5, {1, 2}, 0},
        {"left below the last row scrolls 1, 2 ... and selects to the bottom", 20, 0, 3, {}, 1, 3.5,
         {3, 4, 5, 6, 7}, 3},
        {"left above the top row scrolls up and selects to the top", 20, 10, 2, {}, 1, -3.5,
         {7, 8, 9, 10, 11, 12}, 7},
        {"painting a short listing marks nothing past its end", 3, 0, 1, {}, 1, 3.5, {1, 2}, 0},
        {"never past the last page", 8, 0, 4, {}, 1, 5.5, {4, 5, 6, 7}, 3},
        {"right scrolls down without selecting", 30, 0, 4, {2}, 2, 3.5, {2}, 4},
        {"right scrolls up", 30, 10, 0, {}, 2, -2.5, {}, 8},
        {"right within the start row does nothing", 30, 5, 2, {}, 2, 0.5, {}, 5},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.what);
        FillCount(0, c.count);
        for (int e : c.selected) app.Sides[0].DirEntries[static_cast<size_t>(e)].Selected = -1;
        Place(0, c.top, 0);
        app.Input.SelectAnchor[0] = -1;
        app.Input = {};
        pauses.clear();
        LRLineMouseMove(app, c.row, 0, 0, 300, 60);  // over the rows with no button: armed
        if (c.mode == 2) {
            LRLineMouseDown(app, c.row, ui::kRightButton, 0, 300, 60);
            now += 2;  // held long enough to open the pop-up menu on release
        }
        LRLineMouseMove(app, c.row, c.mode, 0, 300, Rows(c.rowsAway));
        EXPECT_EQ(SelectedEntries(0), c.wantSelected);
        EXPECT_FALSE(AnySelectedPastTheEnd(0));
        EXPECT_EQ(app.Sides[0].TopLine, c.wantTop);
        EXPECT_EQ(ScrollValue(0), c.wantTop);
        if (c.mode == 1) {
            // The first scrolling steps pause so that the rows do not fly past.
            EXPECT_EQ(pauses, c.wantTop != c.top ? std::vector<int>{40} : std::vector<int>{});
            if (c.rowsAway > 0) {
                EXPECT_EQ(app.Input.SelectAnchor[0], c.top + c.row);
            }
        } else {
            EXPECT_EQ(pauses, std::vector<int>{100});
            int i = c.row;
            int b = ui::kRightButton;
            LRLineMouseUp(app, i, b, 0, 300, 60);
            EXPECT_EQ(popups, c.wantTop != c.top ? 0 : 1);
            popups = 0;
        }
    }
}

// A drag of files passing over the first or last three rows scrolls the window under it,
// farther over the outer rows.
TEST_F(RowScroll, DragOverTheEdgeRowsScrolls) {
    app.VisibleRows = 20;
    FillCount(1, 200);
    const std::vector<std::pair<int, int32_t>> cases = {{0, 46}, {1, 48}, {2, 49}, {3, 50},
                                                        {16, 50}, {18, 51}, {19, 52}};
    for (const auto& [row, top] : cases) {
        SCOPED_TRACE(row);
        Place(1, 50, 0);
        app.ActiveSide = 0;
        form.LRLine[100 + row].UserDragOver(300, 60);
        EXPECT_EQ(app.Sides[1].TopLine, top);
        EXPECT_EQ(app.ActiveSide, 1);
    }
    EXPECT_TRUE(SelectedEntries(1).empty());
}

}  // namespace
}  // namespace zarvik
