#pragma once
// The brace placeholders of external command lines: the scanner, the tokens, the one-shot
// name modifiers, and the marks that carry file arguments to the batch writer.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvik {

struct App;

// ---- File arguments -------------------------------------------------------------------
// A name taken from a directory or an archive may hold anything its maker chose. Such a
// name travels inside the expanded line as a marked argument, so that the batch writer
// passes it to the shell as one quoted word; everything else in the line stays the user's
// shell code. The argument is held hex-encoded between the marks, so no byte of a name can
// end its mark early.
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

// ---- Helpers of the placeholder language ----------------------------------------------
// The token at the start of text: up to the brace that balances the first one, or "{}"
// when none does.
std::string NextBraceToken(std::string_view text);
// Double quotes round a text with a blank that does not begin with a quote; the argument
// itself changes too.
std::string QuoteIfBlank(std::string& text);

// The state of one run of the interpreter that the placeholders read and change.
struct PlaceholderRun {
    int16_t Button = 0;
    int32_t Flags = 0;
    bool Recursive = false;  // the name tokens walk the work list from `CopyListCursor` on
    std::array<std::pair<std::string, std::string>, 11> Answers;  // question token, answer
    size_t AnswerRows = 0;
    bool FileMark = false;
    bool DestinationMark = false;
    // One-shot modifiers.
    bool NoExtension = false;
    bool ExtensionOnly = false;
    bool Short83 = false;
    // Lines that a long "{F}" or "{O}" finished before the line ends (marked form).
    std::function<void(const std::string&)> EmitLine;
};

// The `Source` of a work-list entry; mode 1 cuts the active directory off.
std::string WorkListItemName(const App& app, int32_t item, int mode);
// The modifiers and the button's name flags applied to one file name.
std::string PrepareFileArgument(App& app, const PlaceholderRun& run, std::string_view name);
// One command line with its placeholders expanded, in marked form.
std::string ExpandBraces(App& app, PlaceholderRun& run, std::string_view line);

}  // namespace zarvik
