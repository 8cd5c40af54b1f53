#pragma once
// The falling-blocks game as rules over the rows of a field of texts: pieces fall, move and
// turn; a landed piece stays, full rows go. What the rows show, the clock, the pauses of the
// clearing animation and the random pieces are its window's (TetrisView).
#include <cstdint>
#include <functional>
#include <string>

#include "tools/tools_state.h"

namespace zarvik {

// Key codes of the game.
inline constexpr int kTetrisLeft = 37;
inline constexpr int kTetrisRight = 39;
inline constexpr int kTetrisDown = 40;
inline constexpr int kTetrisTurnClockwise = 75;       // K
inline constexpr int kTetrisTurnCounterclockwise = 76;  // L
// A playing row is this long; the floor row is longer than any row the window shows.
inline constexpr int kTetrisRowLength = 100;
inline constexpr int kTetrisFloorLength = 126;

// Brings `Rotation` into 0..3 and fills `Pattern` from `PieceType` and `Rotation`; an unknown
// type gets a blank pattern.
void TetrisPieceShape(TetrisPiece& piece);

// A playing row with nothing in it: blanks and the wall "X".
std::string TetrisEmptyRow(int wall);

class TetrisView {
public:
    virtual ~TetrisView() = default;
    // Field rows first..last changed.
    virtual void RowsChanged(int first, int last) = 0;
    // After one step of the clearing animation: lets the window's events run and waits the
    // milliseconds. False when the game was stopped meanwhile.
    virtual bool Pause(int milliseconds) = 0;
    // The game's clock runs (or not) with the interval.
    virtual void SetClock(bool enabled, int32_t interval) = 0;
    virtual void LinesChanged(int16_t lines) = 0;
    // A new piece does not fit: the game is over and the view stops it.
    virtual void GameOver() = 0;
    // The type of the next piece, 0 to 6, each as likely.
    virtual int16_t NextPieceType() = 0;
};

class TetrisEngine {
public:
    TetrisEngine(TetrisState& state, TetrisView& view) : s_(state), view_(view) {}

    // An empty field for a window of that many characters per row and playing rows, and the
    // first piece, not drawn yet. The wall stands at the row's last visible character, at
    // most at the row text's last but one, so that a row can fill up.
    void Start(int charsPerRow, int visibleRows, int16_t side);
    // The game is over: nothing of it is kept but the count of games.
    void Stop();
    bool Running() const { return s_.Playing; }

    // `TetrisKey`: one key of the game; the clock gives Down.
    void Key(int keyCode);
    // `TetrisTimer` Timer: a drop, or one more for the key being handled to do.
    void Tick();

    // `TetrisPlacePiece`: moves the piece as drawn to where `TetrisCurrent` says; false (and
    // the move undone) when it does not fit there.
    bool PlacePiece();
    // `TetrisDropStep`: one row down, or the piece lands and the next one comes.
    void DropStep();
    // `TetrisClearLines`: every full row goes, the rows above move down.
    void ClearLines();

private:
    // The character of a field cell; rows outside the field count as full.
    char Cell(int row, int column) const;
    void SetCell(int row, int column, char c);
    bool RowFull(int row) const;
    void NextPiece();
    bool Alive(int32_t generation) const { return s_.Playing && s_.Generation == generation; }

    TetrisState& s_;
    TetrisView& view_;
};

}  // namespace zarvik
