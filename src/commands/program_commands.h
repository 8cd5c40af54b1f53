#pragma once
// The internal commands that start outside programs or ask the user (viewers and editors,
// the virus scanner, a typed command line, a question, a double click), and the commands
// that show, fill and save the output list.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "shared/command_row.h"

namespace zarvik {

struct App;

// A path as one word of shell code for an outside program.
std::string HostArgument(std::string_view path);

// A program text (placeholders allowed) for a command line: a path of the program's own
// form that exists becomes the host's, quoted; anything else (a name on the search path,
// with its options) is taken as written.
std::string HostProgram(App& app, std::string_view program);

// Adds the rows of these commands; false when one is registered already.
bool RegisterProgramCommands(CommandRegistry& rows);

// Appends the text to the output list's lines: broken after a line feed that lies inside the
// first `width` characters (the piece ends in a blank instead), otherwise cut after
// `width` - 1 characters while more than `width` are left. `count` goes up by one for every
// line added but the last. A width below 2 is taken as 2. Once `count` has passed `limit`
// the rest of the text is left out: a list has no room for a whole file without a break.
void AddWrappedTextToList(std::vector<std::string>& list, std::string_view text, int32_t width, int32_t& count,
                          int32_t limit = std::numeric_limits<int32_t>::max());

// The typed command line word by word, each followed by one blank; a word beginning with
// "!" names a file of the directory and becomes that file's path as one shell word.
std::string RebuildCommandLine(std::string_view line, std::string_view directory);

}  // namespace zarvik
