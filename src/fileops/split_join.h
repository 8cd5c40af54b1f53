#pragma once
// Splitting a file into pieces of one size in the other directory, and joining the selected
// files, in list order, into one file there.
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

struct App;
class FormCopy;

void InternalSplit(App& app);  // "*!Split": the first selected file of the active side
void InternalJoin(App& app);   // "*!Join": the name of the joined file asked for, or the argument

// The operations "SPLIT" and "JOIN": with plain file access, and through the companion
// library's 64-bit files.
void SplitFile(FormCopy& window);
void SplitFileDLL(FormCopy& window);
void JoinFiles(FormCopy& window);
void JoinFilesDLL(FormCopy& window);

// The piece size a size text asks for: its leading number (blanks before it skipped) rounded
// half to even, times 1024 for a "K" or 1,048,576 for an "M" that is the text's very last
// character; 0 for a text without a number.
int64_t PieceSizeFromText(std::string_view text);
// The piece's name: the base and the number with at least three digits ("base001").
std::string PieceName(std::string_view base, int32_t number);

}  // namespace zarvik
