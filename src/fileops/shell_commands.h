#pragma once
// The commands that act on the selection at once, without the progress window: the trash,
// opening with the associated program or another one, the file's properties, a link, a plain
// copy, a new file and a new directory path.
#include <cstdint>
#include <string>
#include <vector>

namespace zarvik {

struct App;

void InternalRecycle(App& app);                    // "*!Recycle"
void InternalProperty(App& app);                   // "*!Properties"
void InternalCreateLink(App& app);                 // "*!CreateLink"
void InternalCopyWithSystemcommand(App& app);      // "*!!CopyWithSystemcommand"
void InternalNewFile(App& app);                    // "*!NewFile"
void InternalMakeDir(App& app);                    // "*!MakeDir"
// "*!WinStandard", "*!AssociateProgram" (associate) and "*!WaitWinStandard" (wait).
void InternalWinStandard(App& app, int16_t button, bool associate, bool wait);
// Opens a host file with the desktop's program as "*!WinStandard" does: the desktop's opener,
// and when it cannot start or ends without a program, however late, a choice of the
// desktop's programs for its type, or the message that none opens it; with `wait` the
// desktop's program for the type, and the call ends when it has ended.
void OpenWithDesktop(App& app, const std::string& host, bool wait);

// The selected paths of the active side that go to the trash together: while the list of
// them (each followed by a NUL) is shorter than 32000 characters.
std::vector<std::string> RecycleList(const App& app);

}  // namespace zarvik
