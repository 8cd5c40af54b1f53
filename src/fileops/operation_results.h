#pragma once
// The results of a file operation: the state each routine leaves in an entry it could not
// finish cleanly, the lines that tell the user why, and the rows selected again afterwards.
#include <cstdint>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "fileops/fileops_state.h"
#include "platform/tree_walk.h"

namespace zarvik {

struct App;

// Result codes (the low byte of `State`) that the routines write.
inline constexpr int16_t kStateSkipped = 1;
inline constexpr int16_t kStateDestinationDeleted = 2;  // the delete start's mark for contents kept
inline constexpr int16_t kStateSourceMissing = 6;
inline constexpr int16_t kStateReadOnlySkipped = 8;
// A file's own access failed (the texts "Could not open source file" and its neighbours).
inline constexpr int16_t kStateSourceNotOpened = 20;
inline constexpr int16_t kStateSourceNotPositioned = 21;
inline constexpr int16_t kStateTargetNotOpened = 22;
// The entry, or a folder on its way, is not the kind the walk listed (a folder now a link, a
// file now a folder): it was not followed.
inline constexpr int16_t kStateChangedKind = 27;
// A folder the walk was already in further up (a bind mount leads back up): a loop, not
// entered.
inline constexpr int16_t kStateLoop = 29;
// A move's source (or a compared one) that is not the entry that was copied any more (another
// one was put in its place): it is left where it stands, not removed.
inline constexpr int16_t kStateChangedSinceCopied = 30;
// A folder this copy made for the entry's target is another one now (one was put in its
// place): nothing is written into it, and the folder is given no mode.
inline constexpr int16_t kStateTargetReplaced = 31;
// A move's source whose copy is not what the move wrote at its target any more (another
// program put its own entry there, or changed the copy): the source stays where it is, and
// both are named.
inline constexpr int16_t kStateCopyReplaced = 32;
// A file of a secure delete whose removal would have failed (its folder closed to the user, a
// flag that keeps it, a mount point): no zeros went over it, and it stays whole. `Target`
// names the error.
inline constexpr int16_t kStateNotRemoved = 33;
// A file of a secure delete that zeros went over and whose removal then failed: its bytes are
// gone, its name stays. `Target` names the error.
inline constexpr int16_t kStateOverwrittenNotRemoved = 34;
// The result code without the remark bits (every code is below 0x80).
inline constexpr int16_t kStateCodeMask = 0x7F;
// The remark bit of a defective destination that was deleted (0x100: kept, in form_copy.h).
inline constexpr int16_t kStateDefectiveDeletedBit = 0x80;
// The remark bit of an entry whose target the operation wrote and would have removed again,
// where another entry stands now (put there by another program): it stays, named.
inline constexpr int16_t kStateNotOwnLeftBit = 0x200;
// The remark bit of an entry whose copy stays at its target although the entry itself is not
// done (its source changed after its copy, a copy that could not be taken back): the copy
// is named, and counts among what was written.
inline constexpr int16_t kStateCopyStaysBit = 0x400;

// The state that names an entry a walk did not enter or could not act on.
int16_t MissedState(const platform::WalkMiss& missed);

// The entry's result line: its source, the reason for its code, and the remarks of its bits.
std::string ResultLine(const App& app, const CopyListEntry& entry);
// A result line cut to the output list's width: after the last comma within the width and
// continued behind "-", or, in a line without any comma, at the width and behind "- ".
std::vector<std::string> BreakResultLine(std::string line, int32_t width);

// Reports an operation that has ended: its statistics line goes to the output list, or, with
// failures, the user is offered them there. Listing them marks each selected directory that
// holds a failed entry as failed too, and sets `Failed` when any entry failed. A run that
// goes on, or did not start, reports nothing here.
void ShowOperationErrors(App& app, OperationOutcome& outcome);
// Selects the rows of the active side whose entries failed, and only those.
void ReselectUnprocessed(App& app, std::span<const CopyListEntry> entries);

}  // namespace zarvik
