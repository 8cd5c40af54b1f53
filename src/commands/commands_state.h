#pragma once
// The state of the command dispatcher between and during commands. Plain data.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/command_row.h"
#include "shared/flag.h"

namespace zarvik {

// Cells of the bank: room for the largest grid, 20 columns by 30 rows.
inline constexpr int kButtonCellCount = 612;

struct CommandsState {
    CommandRegistry CommandRows;                // one row per code; filled once at start-up
    std::string CommandArgument;                // text after a command's name
    Flag CommandHasArgument = kFalse;
    int32_t CommandDepth = 0;                   // running `ExecuteCommand` calls
    int32_t LastCommandCode = 0;
    std::vector<std::string> ReselectNames;     // selected when the previous command started
    int32_t ReselectCount = 0;
    Flag ArchiveMembersExtracted = kFalse;      // the running command works on extracted members
    Flag ExtractToDestination = kFalse;         // "*!Copy" extracts straight into the other side
    std::string SavedPath;                      // the archive side's path before the extraction
    // Extraction folders kept after their command because an archive view reads from a copy
    // in them; deleted once no view or nesting level uses them.
    std::vector<std::string> KeptExtractionFolders;
    int16_t ExecBank = 0;                       // layer of the button whose command runs
    Flag ExternalCommandRunning = kFalse;       // the "*!" lines of one external command run
    Flag BatchMode = kFalse;                    // file-operation errors are ignored
    int16_t OpenedEntry = 0;                    // the entry opened by a double click or Enter
    int16_t FileTypeAction = 99;                // click kind of the opening, 99 none
    int16_t MatchedFileType = -1;               // the file type of the entry being opened; -1 none
    Flag FileTypeCommandIsInternal = kFalse;    // its action begins "*!" or "#"
    // Answers remembered for the rest of one command are cleared when a command starts (the
    // file operations keep theirs in FileOpsState, the archive extraction in ArchivesState).
    std::string ArchiveStatusPrefix;
    // Batch files and program runs.
    Flag CommandWaits = kFalse;                 // the batch runner waits for the batch's marker
    // Set while the command-line interpreter asks a requester line: "*!Requester" then only
    // shows the requester and leaves the answer in `RequestText`.
    Flag RequesterInCommand = kFalse;
    std::string WaitForFile;                    // an output file the batch wait looks out for
    uint32_t BatchCounter = 0;                  // batches made by this run of the program
    // ---- the button bank between redraws
    int16_t FirstVisibleButton = 0;             // label k shows button FirstVisibleButton + k + 1
    int32_t EmbeddedRequesterCount = 0;         // requesters loaded into bank cells
    std::array<Flag, kButtonCellCount> CellHasRequester{};  // an embedded requester is loaded on the cell
    int16_t HoveredButton = -1;                 // bank label with the hover border; -1 none
    int16_t ButtonPicturesShown = 0;            // 1 while the cells showed their pictures
    Flag BankScrollRedraw = kFalse;             // the bank is redrawn because a slider moved
    Flag BankScrolling = kFalse;                // a slider's thumb is being dragged
    Flag SlidersSynced = kFalse;                // both sliders agree since the last redraw
    int16_t ButtonPressed = 0;                  // mouse button of the last press on a bank label
    int32_t CmdDirectCalls = 0;                 // the running button's "start programs directly" bit
    // External commands.
    std::vector<std::string> ListArguments;     // the output list with its file arguments marked
};

}  // namespace zarvik
