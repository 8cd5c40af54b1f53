#pragma once
// What the dispatcher and the rows that choose between providers both look at: the kind of
// listing a side shows, and the steps around a command that works on the active side.
#include <cstdint>

namespace zarvik {

struct App;

bool IsArchiveView(const App& app, int side);
// An ISO or FCD listing.
bool IsImageView(const App& app, int side);

// Says on the status line that command `code` does not work inside an archive (the active
// side's, or with `otherSide` the one on the other side), naming the command that does the
// work there where one does.
void SayNotInArchive(App& app, int code, bool otherSide);

// Unselects every entry of the active side.
void UnselectActiveSide(App& app);
// Draws the active window from its top line.

}  // namespace zarvik
