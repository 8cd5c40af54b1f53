#pragma once
// The running program's own executable: its name, its process and starting another copy of it.
#include <string>
#include <string_view>
#include <vector>

namespace zarvik::platform {

// The executable's file name without its directory ("zarvik").
std::string ExecutableName();
void SetExecutableName(std::string_view name);  // tests; empty restores the real one
long CurrentProcessId();

// Starts a host program (argv[0] a host path) as a process of its own that outlives this one,
// without waiting for it. False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv);

}  // namespace zarvik::platform
