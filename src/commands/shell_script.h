#pragma once
// The batch file as the command interpreter (a POSIX shell) runs it.
//
// Every value a placeholder put into a line (a file name, a path, an archive member) enters
// the script once, single-quoted, as a variable assigned at its top; the line refers to that
// variable in the form that suits the place where the value stands (a word of its own,
// inside the user's double or single quotes, inside a command substitution or a
// here-document). A variable's value is never parsed again, so no byte of a name can become
// shell code, whatever quoting the line around it uses or gets wrong. The rest of a line is
// the user's shell code and passes unchanged, but for the lines the batch scheme writes
// itself ("echo off", the drive line, "CD", "PAUSE", "attrib -h"), which become their shell
// forms.
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

// What a "PAUSE" line asks, the script's own words.
inline constexpr std::string_view kPausePrompt = "Press Enter to continue . . .";

// The whole script: a preamble, the values, and the translated lines, each ended by a line
// feed. The marker that an "attrib -h" line un-hides is un-hidden too however the script
// ends (a syntax error, an exit, a signal), so that nobody waits for a batch that is over.
std::string BatchScriptOf(const std::vector<std::string>& markedLines);

// A value as the script hands it over: its quotes dropped, a full path on its drive, a
// relative name with "/" between its parts; a name that begins with "-" is given as
// "./-..." so that no program reads it as an option, but after a "--" of its command, which
// ends the options already (an archive member keeps its own name there).
std::string HostValue(std::string_view value, bool afterOptions = false);

}  // namespace zarvik
