#pragma once
// The state of the tools: the falling-blocks game that plays in a directory window's rows.
// Plain data.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/flag.h"

namespace zarvik {

// A falling piece: its shape in a 4 x 4 box pushed to the top left ("O" filled, blank empty),
// the box's place (pattern column j, 1 to 4, lies at character X + j of a row; pattern row 0
// on field row Y), its type 0 to 6 and its rotation 0 to 3.
struct TetrisPiece {
    std::array<std::string, 4> Pattern{"    ", "    ", "    ", "    "};
    int16_t X = 0;
    int16_t Y = 0;
    int16_t PieceType = 0;
    int16_t Rotation = 0;
};

struct TetrisState {
    // The rows of the game's window: the playing rows, then the floor. A cell is taken when
    // its character is "O".
    std::vector<std::string> Field;
    int16_t Wall = 0;                   // 1-based character of the right wall in each row
    TetrisPiece TetrisCurrent;          // the piece in its new place
    TetrisPiece TetrisPlaced;           // the piece as the field shows it
    int16_t TetrisSide = 0;             // the side the game plays on
    int16_t TetrisLines = 0;            // lines cleared
    int16_t TetrisPendingDrops = 0;     // drops the timer asked for while a key was handled
    Flag TetrisKeyBusy = kFalse;        // a key or a timer drop is being handled
    Flag TetrisStatusTimerState = kFalse;  // the status timer ran when the game started
    int32_t Interval = 1000;            // of the game's timer, milliseconds
    bool Playing = false;
    // Counts the games started: a landing that let events run sees whether its game still runs.
    int32_t Generation = 0;
};

struct ToolsState {
    TetrisState Tetris;
};

}  // namespace zarvik
