#pragma once
// Requester lines inside a button's command lines: "*!REQUESTER file" or "*??*file" is
// answered by a requester once per run of the command-line interpreter, and the answer
// takes the line's place.
#include <array>
#include <string>
#include <string_view>

#include "shared/button_def.h"

namespace zarvik {

struct App;

// One run of the interpreter: the answers per line position, and the markers the answers
// carried.
struct RequesterLineRun {
    std::array<std::string, kButtonLines> Answers;
    bool DoAllFiles = false;  // "*DOALLFILES*": the per-file pass for every file
    bool Pause = false;       // "*PAUSE*": a pause at the end of the batch
    bool TestMode = false;    // "*TESTMODE*": the lines are expanded, not run
};

bool IsRequesterLine(std::string_view line);

// The text that takes the place of requester line `position` of button `button` (layer
// `ExecBank`): its answer without markers, every "*!*" a line break. An empty answer sets
// `UserAbort`, so that the command does not run.
std::string AnswerRequesterLine(App& app, RequesterLineRun& run, int position, std::string_view line, int16_t button);

}  // namespace zarvik
