#pragma once
// The selection of the active listing changed in one step: all, none, inverted, by a line
// of patterns, or the entries the other window lacks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;

// Cuts a pattern line into its tokens from the left: a token in double quotes runs to the
// next quote (or the end), any other to the next blank. A blank after a quoted token, or a
// second blank in a row, gives an empty token; an empty line gives one empty token.
std::vector<std::string> CutSelectLine(std::string_view line);

// Applies one token of the pattern language to the active listing: a wildcard name
// (select, or deselect after "!"), a size comparison with a number ("<", ">", "<<", ">>"),
// with the same-named entry of the other window ("<+", ">-", "<<+", ">>-" ... and a number),
// equal size with it ("=="), or the other window's selection ("=").
void SelectByPattern(App& app, std::string_view token);

// Every entry of the active listing gets the flag; the recount mark is set.
void SetAllSelected(App& app, int16_t value);

// Every entry of the active listing has its flag inverted.
void ToggleSelection(App& app);

// Selects the entries of the active listing whose names the other window lacks.
void SelectMissing(App& app);

}  // namespace zarvik
