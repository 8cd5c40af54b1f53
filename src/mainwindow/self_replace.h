#pragma once
// Replacing the program's own executable (and the companion library beside it) with the
// copies in the active directory: a script does it once the program has ended.
#include <string>

namespace zarvik {

struct App;

// What the replacing script works on; directories are host paths.
struct SelfReplaceJob {
    std::string ProgramDir;
    std::string NewDir;
    std::string ExeName;
    bool WithCompanion = false;
    long WaitForPid = 0;  // the running program, which must have ended first
};

// The script for /bin/sh. It stops at the first failing step, and each file is copied to a
// name beside the old one and only then renamed over it, so a failed copy keeps the old program.
std::string SelfReplaceScript(const SelfReplaceJob& job);

// "*!!CopyMainExe": checks, asks, writes the script into the temporary directory, starts it and
// quits without the save question.
void CopyMainExe(App& app);

}  // namespace zarvik
