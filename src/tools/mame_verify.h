#pragma once
// Checking the arcade emulator's ROM sets: the emulator lists its sets, verifies each one
// that an earlier run did not find good, and every result goes into the output list and into
// a results file in the temporary directory that the next run reads back.
#include <string_view>

namespace zarvik {

struct App;

// "*!VerifyMameRoms": the argument is the emulator's path, optionally followed by " QUICK"
// (sets found best available before are then skipped as well).
void VerifyMameRoms(App& app);

// Appends the text and a line end to the file, creating it when missing; errors are
// passed over.
void AppendLineToFile(std::string_view path, std::string_view text);

}  // namespace zarvik
