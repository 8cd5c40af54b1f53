#pragma once
// What the dispatcher and the rows that choose between providers both look at: the kind of
// listing a side shows, and the steps around a command that works on the active side.
#include <cstdint>

namespace zarvik {

struct App;

bool IsArchiveView(const App& app, int side);
// An ISO or FCD listing.
bool IsImageView(const App& app, int side);

// Unselects every entry of the active side.
void UnselectActiveSide(App& app);
// Draws the active window from its top line.

}  // namespace zarvik
