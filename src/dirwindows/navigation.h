#pragma once
// Moving a directory window to another directory and bringing windows up to date after
// changes: the parent, a named directory, the other window, re-reading, rebuilding a
// listing after an operation, and keeping both windows in step. Everything acts on the
// active side unless it says otherwise.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fileops/fileops_state.h"
#include "shared/flag.h"

namespace zarvik {

struct App;

// Shows the parent of path (the active side's `CurrentPath`) in the active window: from
// the ring or the disk; at a drive root the drive list or nothing, at a server the network.
void GoParent(App& app, std::string_view path);

// The "P" button of a side: its parent, without changing the active side.
void ReadParentOfSide(App& app, int side);

// "*!ChangeSide": the other side becomes active.
void ChangeSide(App& app);

// "*!GotoDir": reads the directory named by the command's argument or the button's first
// line into the active window. An unreachable path changes nothing.
void GotoDir(App& app, int16_t button);

// "*!DisplayDirInOtherWindow": the first selected directory is shown in the other window.
void DisplayDirInOtherWindow(App& app);

// Re-reads the active window, or the inactive one, from disk; a tree is rebuilt as a tree.
void ReReadCurrentWindow(App& app);
void ReReadOtherWindow(App& app);

// The active side's top line, clamped to the last full page, when forced or when
// `StickAtPosOnReread` is 1; the clamped value is written back and the side shown from it.
void KeepTopLine(App& app, int32_t& top, Flag& force);

// Re-reads every window that shows the directory in which the file lies.
void CheckAndReRead(App& app, std::string_view filePath);

// After an operation that removed entries: drops the entries it finished (those of its work
// list without a state) from the active listing instead of reading the disk again; re-reads
// when that is the safer way, and always after an operation that failed.
void ReBuildSource(App& app, std::span<const CopyListEntry> workList, bool failed);

// Copies the active listing to the other window when both show the same directory and
// the option "ReRead if same" is on.
void SyncOtherSideIfSame(App& app);

// The directory changed on disk: a command wrote, renamed or deleted there, or a side read it
// anew. Every other listing of it (a side's plain listing, a stored one in either ring, also
// the one under an archive view of the directory) is marked: a side that shows one reads it
// again, keeping its selection and place, and a stored one is read again when it comes back.
// The side `freshSide` (or none, -1) has just read it. Sides are read at once, or, while a
// command runs, when the outermost command has ended: its own steps may rely on the rows
// they found.
void AnnounceFolderChange(App& app, std::string_view folder, int freshSide = -1);

// Reads again each side whose plain listing a change was announced for; the dispatcher calls
// it as its outermost command ends.
void ReadChangedListings(App& app);

// Reads the side's directory again: the entries that are still there keep their selection,
// and the side its top line and cursor row as far as the new listing reaches.
void ReadAgainKeepingPlace(App& app, int side);


}  // namespace zarvik
