/*
 * Turns the states a file operation leaves in its list entries into lines of text and shows them.
 * ShowOperationErrors asks first, then builds a line for each failed entry with ResultLine, cuts
 * it to the list's width with BreakResultLine and rewrites the entry states as it goes.
 * ReselectUnprocessed reads such states to select again what was not done. MissedState gives the
 * state for an entry that a walk passed over.
 */
#include "fileops/operation_results.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "fileops/form_copy.h"
#include "fileops/start_operation.h"
#include "platform/filesystem.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"

namespace zarvik {

namespace {

struct CodeText {
    int16_t Code;
    int Number;            // language text, or 0
    std::string_view Fixed;  // the text when there is no language text
    bool WithTarget;
    // Added even in a row without a target; a row that leaves it out adds nothing.
    std::string_view AfterTarget = {};
};

constexpr CodeText kCodeTexts[] = {
    {1, 52, "", false},
    {2, 53, "", false},
    {3, 54, "", true},
    {4, 55, "", true},
    {5, 56, "", false},
    {6, 57, "", false},
    {7, 71, "", false},
    {8, 438, "", false},
    {9, 522, "", false},
    {10, 539, "", true},
    {11, 540, "", false},
    {20, 0, ": Could not open source file", false},
    {21, 0, ": Could not seek required position in source file", false},
    {22, 0, ": Could not open destination file ", true},
    {23, 0, ": Could not read from source file", false},
    {24, 0, ": Could not write to destination file ", true},
    {25, 0, ": Could not read from destination file ", true},
    {kStateReadBackDiffers, 0, ": reads back other than it was written: ", true},
    {kStateChangedKind, 0, ": Changed since it was listed (another entry, a link or another kind now), not followed", false},
    {kStateLoop, 0, ": A folder the walk was already in (a loop through a mount), not entered", false},
    {kStateChangedSinceCopied, 0, ": Changed since it was copied, left in place", false},
    {kStateTargetReplaced, 0, ": Its target folder was replaced while the copy ran, nothing written into it", false},
    {kStateCopyReplaced, 0, ": Source kept, what stands at ", true, " now is not what this operation wrote there"},
    {kStateNotRemoved, 0, ": Could not be removed, left whole (no zeros written over it): ", true},
    {kStateOverwrittenNotRemoved, 0, ": Overwritten with zeros, but could not be removed: ", true},
    {98, 58, "", false},
    {99, 59, "", true},
};

// Bytes of the first `chars` characters of a UTF-8 text.
size_t PrefixBytes(std::string_view text, int32_t chars) {
    size_t bytes = 0;
    for (int32_t n = 0; bytes < text.size() && n < chars; ++n) {
        // Steps over a lead byte and then its continuation bytes (10xxxxxx), so a cut never falls
        // inside a character: one character of "éa" gives 2 bytes.
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    return bytes;
}

// The directory entry holds the other entry: its path followed by a separator. A plain
// prefix would take "C:\dir" for the parent of "C:\dir2\x".
bool Holds(std::string_view directory, std::string_view path) {
    // The size test comes first and keeps the index inside the path. A root such as "C:\" already
    // ends in the separator, so the byte after it in "C:\x" is a name's and the second test
    // accepts it.
    return path.size() > directory.size() && path.starts_with(directory) &&
           (path[directory.size()] == '\\' || directory.ends_with('\\'));
}

}  // namespace

int16_t MissedState(const platform::WalkMiss& missed) {
    switch (missed.Why) {
        case platform::WalkMissReason::Loop: return kStateLoop;
        case platform::WalkMissReason::ChangedKind: return kStateChangedKind;
        case platform::WalkMissReason::NotCopied: return kStateChangedSinceCopied;
        case platform::WalkMissReason::CopyReplaced: return kStateCopyReplaced;
        // Any other reason is reported as a source that could not be opened.
        default: return kStateSourceNotOpened;
    }
}

std::string ResultLine(const App& app, const CopyListEntry& entry) {
    // The line has to begin with the whole source path: ShowOperationErrors cuts off that many
    // bytes to put another name there.
    std::string line = entry.Source;
    const auto code = static_cast<int16_t>(entry.State & kStateCodeMask);
    // The search does not stop at a match, so a code must stand in the table only once. A code
    // without a row adds no text, and the line is then the path and whatever the flag bits add.
    for (const CodeText& c : kCodeTexts) {
        if (c.Code != code) continue;
        line += c.Number != 0 ? app.Language.Text(c.Number) : std::string(c.Fixed);
        if (c.WithTarget) line += entry.Target;
        line += c.AfterTarget;
    }
    if ((entry.State & kStateDefectiveDeletedBit) != 0) line += ", destination file deleted";
    if ((entry.State & kStateDefectiveKeptBit) != 0) line += ", destination file defective, kept on demand";
    if ((entry.State & kStateNotOwnLeftBit) != 0)
        line += ", what stands at " + entry.Target.Path() + " now is not what this operation wrote there: left in place";
    if ((entry.State & kStateCopyStaysBit) != 0) line += ", its copy stays at " + entry.Target.Path();
    return line;
}

// Widths count characters, not bytes. At width 30, "a.txt, destination file deleted" (31
// characters) becomes "a.txt," and "- destination file deleted".
std::vector<std::string> BreakResultLine(std::string line, int32_t width) {
    std::vector<std::string> lines;
    // A width of two or less would never shorten a line that each cut continues behind "- ".
    while (width > 2 && PrefixBytes(line, width) < line.size()) {
        const size_t cut = PrefixBytes(line, width);
        std::string rest;
        if (line.find(',') == std::string::npos) {
            lines.push_back(line.substr(0, cut));
            rest = "- " + line.substr(cut);
        } else {
            // Looks for the last comma within the width, which stays at the end of its line. The
            // space that usually follows it makes the "-" below read as "- "; with no comma in
            // reach the line is cut at the full width.
            const size_t comma = line.rfind(',', cut - 1);
            const size_t end = comma == std::string::npos ? cut : comma + 1;
            lines.push_back(line.substr(0, end));
            rest = "-" + line.substr(end);
        }
        line = std::move(rest);
    }
    lines.push_back(std::move(line));
    return lines;
}

void ShowOperationErrors(App& app, OperationOutcome& outcome) {
    // A modeless run is still going: it keeps its results and reports them itself.
    if (outcome.Running || outcome.Refused) return;
    if (outcome.ErrorCount <= 0) {
        std::vector<std::string> lines = app.Main->OutputListLines();
        lines.push_back(outcome.Statistics);
        // Read before the list is shown, so that a list the user had hidden is hidden again once
        // it holds the new line.
        const bool shown = app.Main->OutputListVisible();
        app.Main->ShowOutputList(lines);
        if (!shown) app.Main->HideOutputList();
        return;
    }
    // A cancelled run is no complete one: its statistics line says so instead of the first
    // line of the question.
    std::string_view asked = app.Language.Text(4);
    if (outcome.Cancelled && outcome.Statistics.starts_with(kCancelledLine) && asked.find('\r') != std::string_view::npos)
        asked.remove_prefix(asked.find('\r') + 1);
    const std::string question =
        outcome.Statistics + "\r" + std::string(asked) + "\r(" + std::to_string(outcome.ErrorCount) + " items !)";
    // Anything but OK leaves the outcome as it came, its entry states still with their flag bits.
    if (MessageBox(app, question, ui::mb::OKCancel | ui::mb::Critical, app.Language.Text(5)) != ui::mb::OK) return;

    SetBusyPointer(app, true);
    std::vector<std::string> lines{outcome.Statistics};
    // Worked out anew from the entries: a single state other than 0 sets it again.
    outcome.Failed = false;
    std::vector<CopyListEntry>& entries = outcome.Entries;
    for (CopyListEntry& entry : entries) {
        if (entry.State == 0) continue;
        if (entry.TopLevel == 0) {
            // The selected directory that holds a failed entry is not finished either.
            for (CopyListEntry& top : entries) {
                // A top entry that stands before the failed one has already been passed by the
                // outer loop, so its state changes without a line of its own.
                if (IsSet(top.TopLevel) && Holds(top.Source.Path(), entry.Source.Path())) top.State = kStateSkipped;
            }
        }
        outcome.Failed = true;
        std::string line = ResultLine(app, entry);
        // A member extracted for the command is named by its place in the archive, not by
        // the temporary folder's path it was copied from.
        const std::string shown = SourceAsShown(outcome.ExtractedMembersFolder, outcome.ExtractedMembersShownAs, entry.Source);
        if (shown != entry.Source) line = shown + line.substr(entry.Source.size());
        // The flag bits may go only now, after ResultLine has read them.
        entry.State = static_cast<int16_t>(entry.State & kStateCodeMask);
        for (std::string& piece : BreakResultLine(ui::ControlPictures(std::move(line)), app.ListWidthChars))
            lines.push_back(std::move(piece));
    }
    SetBusyPointer(app, false);
    app.Main->ShowOutputList(lines);
}

void ReselectUnprocessed(App& app, std::span<const CopyListEntry> entries) {
    const SideState& side = app.Sides[static_cast<size_t>(app.ActiveSide)];
    // Everything is deselected first, so that only entries with a state other than 0 end up
    // selected. The window indexes count in the active side's listing, which must still be the one
    // they were taken from.
    SetEntriesSelected(app, app.ActiveSide, 0, static_cast<int32_t>(side.DirEntries.size()) - 1, kFalse);
    for (const CopyListEntry& entry : entries) {
        // A negative index marks an entry with no place in the window, such as has nothing to
        // select.
        if (entry.WindowIndex < 0 || entry.State == 0) continue;
        SetEntrySelected(app, app.ActiveSide, entry.WindowIndex, kTrue);
    }
    MarkSelectionChanged(app);
}

}  // namespace zarvik
