#pragma once
// The state of the tools: what a tool keeps between its uses (the falling-blocks game that
// plays in a directory window's rows, the byte pattern of the search inside files as the search
// window leaves it for the progress window, the byte-block editor's second file). Plain data.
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
    std::array<int16_t, 101> SearchPattern{};  // the pattern values (0..255) from slot 1 on
    int16_t SearchPatternLength = 1;           // the number of values + 1; 1 (or 0) none
    int16_t SearchMaxDistance = 100;           // the most bytes a wildcard passes over, 1..500
    // The byte-block editor's second file, the one a block is extracted into or inserted
    // from, with its size when it was last read and the count of bytes a job takes from it.
    std::string SourceDestFile;
    int64_t SourceDestSize = 0;
    double SourceDestCount = 0;
};

}  // namespace zarvik
