#pragma once
// The main window as the view of the two listings. It learns of every change from the
// listings' change events (dirwindows/listing_events.h), notes for each side what changed and
// draws each side once per pass of the event loop: its rows and cursor frame, its scroll
// bars, its path box and its status line follow the side's state. The window's own handlers
// (scrolling, clicks on rows, the layout) draw at once with RedrawSide and RedrawBothSides.
#include <cstdint>

namespace zarvik {

struct App;
class FormMain;

// The window subscribes to the change events as it is made, and ends that as it goes.
void WatchListings(App& app, FormMain& form);
void StopWatchingListings(App& app, FormMain& form);

// Draws the sides the change events left due, the inactive side first; the pass the window
// system runs once a handler is done calls it.
void DrawChangedSides(App& app);

// Whether a change of the side's path is noted but not drawn yet: its path box still shows
// the place before.
bool PathChangePending(const App& app, int side);

// Draws the active side now from entry top, with the changes that were due for it: the drive
// figures and a recount when the recount mark is set, the rows, the status line when counted,
// the path box and scroll bars when they changed, and an immediate repaint.
void RedrawSide(App& app, int32_t top);

// Both sides now at their top lines, the inactive one first, each with a recount. Without
// refreshRows the rows are not repainted at once: for a caller that refreshes the whole form
// right after, so that a pass paints the window once.
void RedrawBothSides(App& app, bool refreshRows = true);

}  // namespace zarvik
