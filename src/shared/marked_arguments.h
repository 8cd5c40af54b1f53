#pragma once
// File arguments inside command lines. A name taken from a directory or an archive may hold
// anything its maker chose; it travels inside a line as a marked argument, so that the batch
// writer passes it to the shell as one quoted word, while the rest of the line stays shell code.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

// The argument is held hex-encoded between the marks, so no byte of a name can end its mark
// early.
inline constexpr char kArgumentBegin = '\x1e';
inline constexpr char kArgumentEnd = '\x1f';
// Ends a line that a long "{F}" or "{O}" broke before the rest of its command line: the
// batch closes the quotes it opened, as the command interpreter ends every line.
inline constexpr char kLineBroken = '\x1d';

// The argument as it is held inside a marked line.
std::string MarkArgument(std::string_view argument);
// Walks a marked line as plain text and arguments.
void ForEachSegment(std::string_view marked, const std::function<void(std::string_view, bool argument)>& visit);
// The line as the user sees it: the arguments in their own text.
std::string UnmarkedText(std::string_view marked);
// A marked text split into lines at each carriage return of its plain text (the character
// after it goes too), as the output list splits a text; a return inside an argument is part
// of the name and ends no line.
std::vector<std::string> SplitMarkedLines(std::string_view marked);
// Removes the mark characters from text that is no argument.
std::string WithoutMarks(std::string_view text);

}  // namespace zarvik
