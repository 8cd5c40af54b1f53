#pragma once
// The top-level windows of an X server as another client sees them: their names, and the end
// of the client that owns one (as a window manager's "kill" ends it).
#include <string>
#include <vector>

namespace zarvik::test {

// Whether a client can connect to the X server that `display` names.
bool ServerAnswers(const std::string& display);
// The names (WM_NAME) of the shown windows that are children of the root window of the X server
// that `display` names; empty when it cannot be reached.
std::vector<std::string> ShownWindowNames(const std::string& display);
// Gives the keyboard's focus to the shown window of that name (an empty name: to the first
// shown window), as a person's click on it does: true when there is one.
bool FocusWindow(const std::string& display, const std::string& name);
// Ends the connection of the client that owns the shown window of that name: true when there
// was one.
bool KillClientOfWindow(const std::string& display, const std::string& name);

}  // namespace zarvik::test
