// The rules of the falling-blocks game over a field of texts: where pieces start, how they
// move and turn against the walls, landing, full rows and the clock's speed, and the end.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "tools/tetris.h"

namespace zarvik {
namespace {

class Game : public ::testing::Test, public TetrisView {
protected:
    void RowsChanged(int, int) override {}
    bool Pause(int milliseconds) override {
        pauses.push_back(milliseconds);
        if (stopDuringPause) engine.Stop();
        return engine.Running();
    }
    void SetClock(bool enabled, int32_t interval) override {
        clockOn = enabled;
        clockInterval = interval;
    }
    void LinesChanged(int16_t lines) override { shownLines = lines; }
    void GameOver() override {
        ++gamesOver;
        engine.Stop();
    }
    int16_t NextPieceType() override {
        if (pieces.empty()) return 0;
        const int16_t type = pieces.front();
        pieces.pop_front();
        return type;
    }

    void Start(std::deque<int16_t> types, int chars = 35, int rows = 20) {
        pieces = std::move(types);
        engine.Start(chars, rows, 0);
    }
    void Keys(int key, int times) {
        for (int i = 0; i < times; ++i) engine.Key(key);
    }
    // The field's row with the cells of the columns (1-based) taken.
    void FillRow(int row, int from, int to) {
        for (int c = from; c <= to; ++c) state.Field[static_cast<size_t>(row)][static_cast<size_t>(c - 1)] = 'O';
    }
    // Columns (1-based) taken in a row.
    std::vector<int> Taken(int row) const {
        std::vector<int> columns;
        const std::string& text = state.Field[static_cast<size_t>(row)];
        for (size_t c = 0; c < text.size(); ++c)
            if (text[c] == 'O') columns.push_back(static_cast<int>(c) + 1);
        return columns;
    }
    const TetrisPiece& Current() const { return state.TetrisCurrent; }

    TetrisState state;
    TetrisEngine engine{state, *this};
    std::deque<int16_t> pieces;
    std::vector<int> pauses;
    bool stopDuringPause = false;
    bool clockOn = false;
    int32_t clockInterval = 0;
    int16_t shownLines = 0;
    int gamesOver = 0;
};

TEST(TetrisShapes, FollowTheTableAndTurnWithinFourRotations) {
    auto shape = [](int type, int rotation) {
        TetrisPiece p;
        p.PieceType = static_cast<int16_t>(type);
        p.Rotation = static_cast<int16_t>(rotation);
        TetrisPieceShape(p);
        return p;
    };
    using Rows = std::array<std::string, 4>;
    EXPECT_EQ(shape(1, 0).Pattern, (Rows{"OOOO", "    ", "    ", "    "}));
    EXPECT_EQ(shape(2, 1).Pattern, (Rows{"  O ", "OOO ", "    ", "    "}));
    EXPECT_EQ(shape(3, 3).Pattern, (Rows{"O   ", "OOO ", "    ", "    "}));
    EXPECT_EQ(shape(6, 1).Pattern, (Rows{" O  ", "OO  ", " O  ", "    "}));
    // Out of range rotations come back into 0..3 and are stored so.
    EXPECT_EQ(shape(6, -1).Rotation, 3);
    EXPECT_EQ(shape(6, 4).Rotation, 0);
    EXPECT_EQ(shape(6, -1).Pattern, shape(6, 3).Pattern);
    // The square looks the same every way; the bar and the two S shapes have two looks, the
    // others four.
    for (int type = 0; type < 7; ++type) {
        std::set<Rows> looks;
        for (int r = 0; r < 4; ++r) looks.insert(shape(type, r).Pattern);
        const size_t expected = type == 0 ? 1 : (type == 1 || type == 4 || type == 5) ? 2 : 4;
        EXPECT_EQ(looks.size(), expected) << "type " << type;
    }
}

TEST_F(Game, TheFirstPieceStartsMidwayWithHalvesToEvenAndLaterOnesRoundedDown) {
    struct Case {
        int chars;
        int first, later;
    };
    for (const Case c : {Case{35, 18, 17}, Case{33, 16, 16}, Case{40, 20, 20}}) {
        SCOPED_TRACE(c.chars);
        Start({0, 0}, c.chars, 6);
        EXPECT_EQ(Current().X, c.first);
        EXPECT_TRUE(Taken(0).empty());  // not drawn before the first key
        Keys(kTetrisDown, 5);            // down four rows, then it lands on the floor
        EXPECT_EQ(Current().X, c.later);
        EXPECT_EQ(Current().Y, 0);
        EXPECT_EQ(gamesOver, 0);
    }
}

TEST_F(Game, PiecesStopAtTheLeftEdgeAndAtTheWall) {
    Start({1});  // the bar, lying
    Keys(kTetrisLeft, 18);
    EXPECT_EQ(Current().X, 0);
    EXPECT_EQ(Taken(0), (std::vector<int>{1, 2, 3, 4}));
    const TetrisState before = state;
    engine.Key(kTetrisLeft);
    EXPECT_EQ(Current().X, 0);
    EXPECT_EQ(state.Field, before.Field);

    Keys(kTetrisRight, 50);
    EXPECT_EQ(Taken(0), (std::vector<int>{31, 32, 33, 34}));  // up to CharsPerRow - 1
    EXPECT_EQ(state.Field[0][34], 'X');
}

TEST_F(Game, ATurnNextToTheWallIsTriedFurtherLeftAndUndoneWhenNothingFits) {
    Start({1});
    engine.Key(kTetrisTurnCounterclockwise);  // upright
    Keys(kTetrisRight, 50);
    ASSERT_EQ(Current().X, 33);
    engine.Key(kTetrisTurnCounterclockwise);  // lying again: fits three columns further left
    EXPECT_EQ(Current().Rotation, 2);
    EXPECT_EQ(Current().X, 30);
    EXPECT_EQ(Taken(0), (std::vector<int>{31, 32, 33, 34}));

    Start({1});
    engine.Key(kTetrisTurnClockwise);
    EXPECT_EQ(Current().Rotation, 3);
    Keys(kTetrisRight, 50);
    FillRow(0, 31, 31);  // in the way at the one place the wall leaves the turn
    engine.Key(kTetrisTurnClockwise);
    EXPECT_EQ(Current().Rotation, 3);
    EXPECT_EQ(Current().X, 33);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Taken(row).back(), 34);
}

TEST_F(Game, TwoFullRowsGoInOneLandingAndTheTopRowsComeEmpty) {
    Start({0, 1}, 35, 6);  // a square, then a lying bar
    // The two lowest rows full but for columns 1 and 2, and a mark on the row above them.
    FillRow(4, 3, 34);
    FillRow(5, 3, 34);
    FillRow(3, 10, 10);
    Keys(kTetrisLeft, 18);
    Keys(kTetrisDown, 5);  // the square falls into the gap and lands
    EXPECT_EQ(state.TetrisLines, 2);
    EXPECT_EQ(shownLines, 2);
    EXPECT_EQ(Taken(5), (std::vector<int>{10}));
    for (int row : {1, 2, 3, 4}) EXPECT_TRUE(Taken(row).empty()) << row;
    EXPECT_EQ(Taken(0), (std::vector<int>{18, 19, 20, 21}));  // the next piece
    // Each row moved waits its row number in milliseconds; the clock stops meanwhile.
    EXPECT_EQ(pauses, (std::vector<int>{4, 3, 2, 1, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(clockOn);
}

TEST_F(Game, TheClockSpeedsUpEveryTenLinesDownToATenthOfASecond) {
    Start({0}, 35, 10);
    const struct {
        int lines;
        int32_t interval;
    } expected[] = {{10, 950}, {20, 900}, {170, 150}, {180, 100}, {190, 100}};
    size_t next = 0;
    for (int cleared = 10; cleared <= 190; cleared += 10) {
        for (int r = 0; r < 10; ++r) FillRow(r, 1, 34);
        engine.ClearLines();
        ASSERT_EQ(state.TetrisLines, cleared);
        if (next < std::size(expected) && expected[next].lines == cleared) {
            EXPECT_EQ(clockInterval, expected[next].interval) << cleared << " lines";
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(expected));
}

TEST_F(Game, AWideWindowKeepsItsWallInsideTheRowSoThatRowsCanFill) {
    Start({0}, 150, 4);
    EXPECT_EQ(state.Wall, 99);
    EXPECT_EQ(state.Field[0][98], 'X');
    FillRow(3, 1, 98);
    engine.ClearLines();
    EXPECT_EQ(state.TetrisLines, 1);
}

TEST_F(Game, ANewPieceThatCannotMoveEndsTheGame) {
    Start({0, 0}, 35, 4);
    Keys(kTetrisLeft, 18);
    FillRow(0, 16, 20);  // where the next piece appears
    Keys(kTetrisDown, 10);
    EXPECT_EQ(gamesOver, 1);
    EXPECT_FALSE(engine.Running());
    engine.Key(kTetrisDown);  // nothing after the end
    EXPECT_EQ(gamesOver, 1);
}

TEST_F(Game, RowsOutsideTheFieldCountAsFull) {
    Start({1}, 35, 0);  // no playing row: the piece cannot even drop
    engine.Key(kTetrisDown);
    EXPECT_EQ(gamesOver, 1);
}

TEST_F(Game, AStopDuringTheClearingLeavesTheRestOfTheLandingUndone) {
    Start({0, 0}, 35, 6);
    FillRow(5, 3, 34);
    FillRow(4, 3, 34);
    Keys(kTetrisLeft, 18);
    stopDuringPause = true;
    Keys(kTetrisDown, 6);  // lands at the fifth
    EXPECT_EQ(pauses.size(), 1u);
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(gamesOver, 0);
    EXPECT_EQ(state.TetrisKeyBusy, kFalse);
}

TEST_F(Game, TicksDuringAKeyAreDropsTheKeyWorksOff) {
    Start({0}, 35, 20);
    engine.Key(kTetrisRight);
    state.TetrisKeyBusy = kTrue;
    engine.Tick();
    engine.Tick();
    EXPECT_EQ(state.TetrisPendingDrops, 2);
    EXPECT_EQ(Current().Y, 0);
    state.TetrisKeyBusy = kFalse;
    engine.Key(kTetrisLeft);
    EXPECT_EQ(state.TetrisPendingDrops, 0);
    EXPECT_EQ(Current().Y, 2);
    engine.Tick();
    EXPECT_EQ(Current().Y, 3);
}

}  // namespace
}  // namespace zarvik
