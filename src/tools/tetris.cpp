/*
 * Runs the game on a field of text rows in which "O" is a filled cell, "X" the wall and a blank is
 * free. A clock tick or a key ends in PlacePiece, which erases the piece, tests the wanted
 * position and draws it there or back where it was. A drop that fails is a landing: full rows are
 * cleared and the next piece is set. The view may run events during the clearing pause, in which
 * the game can be stopped or started again, so the callers compare Generation before they touch
 * the shared state again.
 */
#include "tools/tetris.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zarvik {

namespace {

using Shape = std::array<std::string_view, 4>;

// The pattern rows of each type and rotation, from the top; a rising rotation turns the
// shape counterclockwise.
constexpr std::array<std::array<Shape, 4>, 7> kShapes = {{
    {{{"OO", "OO"}, {"OO", "OO"}, {"OO", "OO"}, {"OO", "OO"}}},
    {{{"OOOO"}, {"O", "O", "O", "O"}, {"OOOO"}, {"O", "O", "O", "O"}}},
    {{{"O", "O", "OO"}, {"  O", "OOO"}, {"OO", " O", " O"}, {"OOO", "O"}}},
    {{{" O", " O", "OO"}, {"OOO", "  O"}, {"OO", "O", "O"}, {"O", "OOO"}}},
    {{{"O", "OO", " O"}, {" OO", "OO"}, {"O", "OO", " O"}, {" OO", "OO"}}},
    {{{" O", "OO", "O"}, {"OO", " OO"}, {" O", "OO", "O"}, {"OO", " OO"}}},
    {{{" O", "OOO"}, {" O", "OO", " O"}, {"OOO", " O"}, {"O", "OO", "O"}}},
}};

// The clock runs this much faster every ten lines, down to the fastest interval.
constexpr int32_t kSpeedUp = 50;
// From 1000 down in steps of 50, this interval is reached after 18 steps, at 180 lines.
constexpr int32_t kFastest = 100;
constexpr int32_t kFirstInterval = 1000;
// The last character a wall may take, so that the blank after it lets a row count as full.
constexpr int kLastWall = kTetrisRowLength - 1;

}  // namespace

// One correction by 4 is enough because Key turns by one step at a time: 3 + 1 becomes 0 and 0 - 1
// becomes 3. The rows are blanked first and then overwritten from the left, so each stays four
// characters long, as PlacePiece reads all sixteen cells.
void TetrisPieceShape(TetrisPiece& piece) {
    piece.Pattern.fill("    ");
    if (piece.Rotation > 3) piece.Rotation = static_cast<int16_t>(piece.Rotation - 4);
    if (piece.Rotation < 0) piece.Rotation = static_cast<int16_t>(piece.Rotation + 4);
    if (piece.PieceType < 0 || piece.PieceType > 6 || piece.Rotation < 0 || piece.Rotation > 3) return;
    const Shape& shape = kShapes[static_cast<size_t>(piece.PieceType)][static_cast<size_t>(piece.Rotation)];
    for (size_t i = 0; i < 4; ++i) piece.Pattern[i].replace(0, shape[i].size(), shape[i]);
}

// `wall` is a column counted from 1, so a wall of 10 puts the "X" at index 9.
std::string TetrisEmptyRow(int wall) {
    std::string row(kTetrisRowLength, ' ');
    if (wall >= 1 && wall <= kTetrisRowLength) row[static_cast<size_t>(wall - 1)] = 'X';
    return row;
}

void TetrisEngine::Start(int charsPerRow, int visibleRows, int16_t side) {
    s_.Wall = static_cast<int16_t>(std::clamp(charsPerRow, 1, kLastWall));
    s_.Field.assign(static_cast<size_t>(std::max(visibleRows, 0)), TetrisEmptyRow(s_.Wall));
    // The floor is an ordinary field row full of "O", so landing on it is the same collision as
    // landing on another piece.
    s_.Field.emplace_back(kTetrisFloorLength, 'O');
    TetrisPiece& p = s_.TetrisCurrent;
    p = TetrisPiece{};
    p.PieceType = view_.NextPieceType();
    // Half the width, a half going to the even neighbour.
    const int half = s_.Wall / 2;
    // A wall at 21 gives 10, one at 23 gives 12.
    p.X = static_cast<int16_t>(s_.Wall % 2 == 1 && half % 2 == 1 ? half + 1 : half);
    s_.TetrisLines = 0;
    s_.TetrisKeyBusy = kFalse;
    s_.TetrisPendingDrops = 0;
    s_.TetrisSide = side;
    TetrisPieceShape(p);
    s_.TetrisPlaced = p;
    s_.Interval = kFirstInterval;
    s_.Playing = true;
    // A new number makes any handler of an earlier game that is still waiting in the view fail its
    // Alive test.
    ++s_.Generation;
}

void TetrisEngine::Stop() {
    const int32_t generation = s_.Generation;
    s_ = TetrisState{};
    // If the count went back too, the next Start could give a number already used, and an old
    // handler would take the new game for its own.
    s_.Generation = generation;
}

// Columns outside the text read as blank, so this does not hold a piece in sideways; PlacePiece
// tests the wall and the left edge itself.
char TetrisEngine::Cell(int row, int column) const {
    if (row < 0 || static_cast<size_t>(row) >= s_.Field.size()) return 'O';
    const std::string& text = s_.Field[static_cast<size_t>(row)];
    if (column < 1 || static_cast<size_t>(column) > text.size()) return ' ';
    return text[static_cast<size_t>(column - 1)];
}

void TetrisEngine::SetCell(int row, int column, char c) {
    if (row < 0 || static_cast<size_t>(row) >= s_.Field.size()) return;
    std::string& text = s_.Field[static_cast<size_t>(row)];
    if (column >= 1 && static_cast<size_t>(column) <= text.size()) text[static_cast<size_t>(column - 1)] = c;
}

// The order matters: the old cells are erased before the test, since a piece moved by one cell
// would otherwise collide with itself. Pattern column j lands in field column X + j, with j from
// 1, so X = 0 is the leftmost place and X = -1 is refused.
bool TetrisEngine::PlacePiece() {
    TetrisPiece& current = s_.TetrisCurrent;
    TetrisPiece& placed = s_.TetrisPlaced;
    const int firstRow = std::min<int>(placed.Y, current.Y);
    auto cells = [](const TetrisPiece& p, auto each) {
        for (int i = 0; i < 4; ++i)
            for (int j = 1; j <= 4; ++j)
                if (p.Pattern[static_cast<size_t>(i)][static_cast<size_t>(j - 1)] == 'O') each(p.Y + i, p.X + j);
    };
    cells(placed, [this](int row, int column) { SetCell(row, column, ' '); });
    bool collides = current.X + 1 <= 0;  // the whole box lies right of the left edge
    cells(current, [&](int row, int column) { collides = collides || column >= s_.Wall || Cell(row, column) == 'O'; });
    if (collides) {
        // Taking back the whole piece undoes a turn as well as a move, pattern included.
        current = placed;
    } else {
        placed = current;
    }
    cells(placed, [this](int row, int column) { SetCell(row, column, 'O'); });
    // The range covers the old and the new place: a drop from row 5 to 6 reports rows 5 to 10, cut
    // at the floor row.
    const int lastRow = std::min(std::max<int>(placed.Y, firstRow) + 4, static_cast<int>(s_.Field.size()) - 1);
    if (std::max(firstRow, 0) <= lastRow) view_.RowsChanged(std::max(firstRow, 0), lastRow);
    return !collides;
}

// A row is full when its first blank lies behind the wall: with the wall at 10, nine "O" and the
// "X" put it at column 11. The floor has no blank and so never counts.
bool TetrisEngine::RowFull(int row) const {
    const std::string& text = s_.Field[static_cast<size_t>(row)];
    const size_t blank = text.find(' ');
    return blank != std::string::npos && static_cast<int>(blank) + 1 > s_.Wall;
}

// Going from the top down means the rows above r are already known not to be full, so what moves
// into r needs no second test. The clock stands still during the animation and is started again
// even when no row was full.
void TetrisEngine::ClearLines() {
    const int32_t generation = s_.Generation;
    view_.SetClock(false, s_.Interval);
    const int rows = static_cast<int>(s_.Field.size()) - 1;
    for (int r = 0; r < rows; ++r) {
        if (!RowFull(r)) continue;
        for (int k = r; k >= 1; --k) {
            s_.Field[static_cast<size_t>(k)] = s_.Field[static_cast<size_t>(k - 1)];
            // The row number is also the pause in milliseconds: clearing row 15 waits 15 + 14 +
            // ... + 1 = 120 in all.
            view_.RowsChanged(k, k);
            // The stop gave the window back: the rest of this landing is left undone.
            if (!view_.Pause(k) || !Alive(generation)) return;
        }
        s_.Field[0] = TetrisEmptyRow(s_.Wall);
        view_.RowsChanged(0, 0);
        ++s_.TetrisLines;
        if (s_.TetrisLines % 10 == 0) s_.Interval = std::max(kFastest, s_.Interval - kSpeedUp);
        view_.LinesChanged(s_.TetrisLines);
    }
    view_.SetClock(true, s_.Interval);
}

void TetrisEngine::NextPiece() {
    TetrisPiece& p = s_.TetrisCurrent;
    p = TetrisPiece{};
    p.PieceType = view_.NextPieceType();
    p.X = static_cast<int16_t>(s_.Wall / 2);
    TetrisPieceShape(p);
    // Nothing of the landed piece is to be erased.
    s_.TetrisPlaced = p;
    // With a blank pattern the first PlacePiece erases nothing, and if the new piece does not fit,
    // the blank one is put back and nothing is drawn over the field.
    s_.TetrisPlaced.Pattern.fill("    ");
}

// PlacePiece has already redrawn the landed piece in its last place when it returns false, so its
// cells simply stay in the field.
void TetrisEngine::DropStep() {
    const int32_t generation = s_.Generation;
    ++s_.TetrisCurrent.Y;
    if (PlacePiece()) return;
    ClearLines();
    if (!Alive(generation)) return;
    NextPiece();
    if (!PlacePiece()) view_.GameOver();
}

void TetrisEngine::Key(int keyCode) {
    if (!s_.Playing) return;
    const int32_t generation = s_.Generation;
    // While this is set, Tick counts its drops in TetrisPendingDrops instead of starting a second
    // move inside this one.
    s_.TetrisKeyBusy = kTrue;
    TetrisPiece& current = s_.TetrisCurrent;
    if (keyCode == kTetrisDown) {
        DropStep();
    } else {
        int corrections = 0;
        TetrisPiece turned;
        if (keyCode == kTetrisLeft) --current.X;
        if (keyCode == kTetrisRight) ++current.X;
        if (keyCode == kTetrisTurnClockwise || keyCode == kTetrisTurnCounterclockwise) {
            current.Rotation = static_cast<int16_t>(current.Rotation + (keyCode == kTetrisTurnClockwise ? -1 : 1));
            TetrisPieceShape(current);
            // A copy is needed because a failed PlacePiece puts `current` back to the unturned
            // piece. With the wall at 10, an upright bar at X = 8 turned flat fails at 8, 7 and 6
            // and fits at 5, the third correction.
            turned = current;
            corrections = 3;
        }
        // A turn that does not fit is tried up to three columns further left.
        for (bool fits = PlacePiece(); !fits && corrections > 0; --corrections) {
            --turned.X;
            current = turned;
            fits = PlacePiece();
        }
    }
    while (Alive(generation) && s_.TetrisPendingDrops > 0) {
        DropStep();
        // A stop during the drop has reset the counter, so it must not be lowered afterwards.
        if (!Alive(generation)) break;
        --s_.TetrisPendingDrops;
    }
    if (Alive(generation)) s_.TetrisKeyBusy = kFalse;
}

void TetrisEngine::Tick() {
    if (!s_.Playing) return;
    if (IsSet(s_.TetrisKeyBusy)) {
        ++s_.TetrisPendingDrops;
        return;
    }
    Key(kTetrisDown);
}

}  // namespace zarvik
