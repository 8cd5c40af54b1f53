#pragma once
// Each directory window keeps a ring of stored listings, so that a directory shown
// recently comes back with its entries, selection, position and sort settings without
// reading the disk again. Everything here acts on the active side.
#include <cstdint>
#include <string>
#include <vector>

#include "dirwindows/dirwindows_state.h"

namespace zarvik {

struct App;

// Both rings anew with `BufferCount` + 1 empty slots each; `CurrentBuffer` 0 on both sides.
void InitDirectoryBuffers(App& app);

// Stores the active listing in the current slot and advances the slot. An archive view,
// or any listing while buffering is disabled, is not stored (the log line is still written).
void StoreDirBuffer(App& app);

// Shows the active side's `CurrentPath` (already set by the caller) from the ring when a
// slot matches and can be restored, else by reading the directory.
void DirBufferChange(App& app);

// Puts a slot's listing into the active window without drawing it. False, with nothing
// changed, when the slot is empty, of another window mode, unreachable or buffering is
// disabled.
bool RestoreDirBuffer(App& app, int16_t slot);

// The "<" and ">" buttons of a window; the commands "*!PreviousBuffer" and "*!NextBuffer".
void PreviousBuffer(App& app, int side);
void NextBuffer(App& app, int side);

// The "C" button and "*!ClearBuffers": empties every slot of both rings.
void ClearBuffers(App& app);

// "*!ShowBuffers": lists the active side's slots in the output list.
void ShowBuffers(App& app);

// The output list no longer shows the ring: it was hidden, or a line of it was chosen.
void MarkBufferListHidden(App& app);

// A slot chosen from that list becomes the active side's current slot, and its listing is
// put into the window without drawing it (RestoreDirBuffer).
void ChooseBuffer(App& app, int16_t slot);

// The highest slot of the side's ring (`BufferCount` as the ring was made).
int16_t LastBufferSlot(App& app, int side);

// The lines "*!ShowBuffers" puts into the output list for the active side.
std::vector<std::string> BufferListLines(const App& app, int32_t listWidthChars);

}  // namespace zarvik
