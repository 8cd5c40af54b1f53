#pragma once
// Members of listings that know where each member's bytes lie (game containers, TAR, Xbox and
// tape images, TCF archives), extracted by copying that byte range out in the progress
// window, one run per member; and game-container members cleared in place.
#include <string>
#include <string_view>

namespace zarvik {

struct App;

// The file a member becomes below `base`: its inner folders subdirectories (folders that are
// empty, "." or ".." dropped, so that nothing lands outside `base`), "<" and ">" written as
// "(" and ")", ":" and control characters as "_".
std::string ContainerDestination(std::string_view base, std::string_view memberName);

// `ExtractContainerEntries`: every member of a selected row of the active side into the
// side's `CurrentPath`, or with `clear` overwritten with zeros inside the container after the
// user confirmed it.
void ExtractContainerEntries(App& app, bool clear);

}  // namespace zarvik
