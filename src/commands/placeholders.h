#pragma once
// The brace placeholders of external command lines: the scanner, the tokens, the one-shot
// name modifiers, and the marks that carry file arguments to the batch writer.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fileops/anchors.h"
#include "shared/marked_arguments.h"

namespace zarvik {

struct App;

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
    // The folder each work-list entry is reached from, and the result lines of the entries
    // left out because they changed since the list was made.
    std::optional<Anchors> Listed;
    // The way down to the folder of the last file looked at again: the next file's folder is
    // reached from the folders the two share.
    std::shared_ptr<platform::EntryBelow::Way> ListedWay = std::make_shared<platform::EntryBelow::Way>();
    std::vector<std::string> LeftOut;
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

// The next file of the work list from `CopyListCursor` on that is still what the list saw
// (the cursor is left on it), or -1 when none is left: an entry that changed since (a file now
// a link, a folder on its way now a link or gone) is passed over and its result line kept in
// `LeftOut`, so that no command is given it.
int32_t NextStandingFile(App& app, PlaceholderRun& run);
// The `Source` of a work-list entry; mode 1 cuts the active directory off.
std::string WorkListItemName(const App& app, int32_t item, int mode);
// The modifiers and the button's name flags applied to one file name.
std::string PrepareFileArgument(App& app, const PlaceholderRun& run, std::string_view name);
// One command line with its placeholders expanded, in marked form.
std::string ExpandBraces(App& app, PlaceholderRun& run, std::string_view line);

}  // namespace zarvik
