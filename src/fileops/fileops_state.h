#pragma once
// The state of the file operations: the work list that the starters build from the
// selection, and the operation that runs over a copy of it. Plain data.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fileops/listed_path.h"
#include "platform/taken_entry.h"
#include "shared/flag.h"

namespace zarvik {

class OpenerWatch;
class ProgressWindow;

// The record's spare text, which stays empty.
struct EmptySpare {};

// One job of a file operation.
struct CopyListEntry {
    // Full path the job reads (some operations: another operand); an entry found below a
    // selected folder keeps its folder once for all the entries in it.
    ListedPath Source;
    ListedPath Target;        // full path of the destination, or a result text
    double Size = 0;          // bytes; -1 a directory; -2 left out; or an operation's parameter
    int16_t State = 0;        // 0 open or done; low byte the result code, 0x80 and 0x100 remarks
    // A text every entry keeps empty and no operation reads or writes: it takes no room in
    // a list of tens of thousands of entries.
    [[no_unique_address]] EmptySpare Spare;
    int16_t TopLevel = 0;     // -1 made from a selected row, 0 found below one
    int32_t WindowIndex = -1; // the listing row the entry comes from; -1 none
    int16_t Found = 0;        // what the walk that listed it found (kFound...); 0 not known
    // A folder's permission bits as the walk listed it, with kModeListed; 0 not known. A copy
    // gives the folder it made this mode, whatever stands at the source's place at its end.
    uint16_t Mode = 0;
    // The time a member of an image keeps (a FILETIME): its source is no file of its own
    // to take it from. 0 none.
    uint64_t MemberTime = 0;
    // The device and inode of the entry when the walk listed it (0: not known): an operation
    // acts on the entry it reaches again only while it is still this one.
    platform::EntryId Id{};
};

// `State` of an entry whose bytes, written into an archive or image in place, read back
// other than they were written (the other result codes: operation_results.h). The commands
// that start such writes name it with the member.
inline constexpr int16_t kStateReadBackDiffers = 26;

// `Found` of an entry: a file its owner may write to, one its owner may not, a symbolic
// link, or a device, pipe or socket, as the walk that made the list saw it.
inline constexpr int16_t kFoundWritable = 1;
inline constexpr int16_t kFoundReadOnly = 2;
inline constexpr int16_t kFoundLink = 3;
inline constexpr int16_t kFoundSpecial = 4;

// `Mode` of an entry whose permission bits the walk read.
inline constexpr uint16_t kModeListed = 0x8000;

// `Size` of a directory entry.
inline constexpr double kDirectorySize = -1;
// `Size` of an entry the operation leaves out.
inline constexpr double kLeftOutSize = -2;

// The answers the user gave that hold for the rest of one command: they go into each
// operation the command runs and come back in its outcome.
struct CommandAnswers {
    Flag OverwriteAll = kFalse;
    Flag DeleteAllReadOnly = kFalse;
    Flag SkipAllReadOnly = kFalse;
    Flag DeleteConfirmed = kFalse;
    // The user was told that a file system keeps no hidden, system or archive bits.
    Flag AttributesNotKeptTold = kFalse;
};

// One operation as a value. The command handler builds it (its name, the work list, the
// paths and listing it starts from, the answers so far and what the command gives it to
// work with) and hands it to the progress window, which runs it on its own copy: a command
// started while a modeless operation runs cannot change the running one's list, answers or
// counters. The routine writes its results into the value (each entry's state, the errors
// counted, the user's cancel and answers), and the starter returns them to the handler as
// an `OperationOutcome`; nothing travels back through the App. A modeless run hands its
// outcome to the completion the starter gave the window, when the window ends.
struct FileOperation {
    std::string CopyCommand{};                 // the operation's name
    std::vector<CopyListEntry> RunningCopyList{};  // entries 0..RunningCopyListLast and five empty
    int32_t RunningCopyListLast = -1;
    // The active side as the operation started.
    std::string CopyImagePath{};
    Flag CopyImageRaw = kFalse;                // the image's sectors are larger than 2048 bytes
    int32_t CopyImageSectorSize = 2048;
    std::array<int16_t, 2> CopyDirType{};
    std::string CopySourcePath{};
    std::string CopyDestPath{};
    double CopyTotalBytes = 0;                 // the selected bytes, the overall progress's whole
    Flag CopyMultitasking = kFalse;            // the window runs modeless
    int16_t CopyModalChoice = 0;               // "Copy in Multitasking" at the start
    Flag CopyFormActivated = kFalse;           // the window has started the operation
    // What the command gave the operation to work with.
    std::string EncodeKey{};                   // "ENCODE": the key of this run
    std::array<int16_t, 4> AttribModes{};      // "ATTRIB": keep, set or clear R, H, S, A
    uint64_t TouchTime = 0;                    // "TOUCH": the time every file gets (FILETIME, UTC)
    // "EXTRACT": the folder the member is written below, each part of its place reached from
    // the folder without following a link; "" writes the target by its path.
    std::string ExtractionBase{};
    int64_t ImageMember = -1;                  // "COPYTOISO": the member of the other side's image replaced
    std::vector<int64_t> ImageRecords{};       // "COPYTOISO": the positions of every record of that member
    // "COPYTOISO": the member is one of a disc image (its bytes in the image's sectors, its
    // size in its directory records), not one run of a container's bytes.
    bool ImageIsDisc = true;
    std::string PieceBase{};                   // "SPLIT": the pieces' name before their number
    int64_t PieceSize = 0;                     // "SPLIT": the bytes of each piece
    std::vector<uint8_t> SearchValues{};       // "SEARCH": the pattern's values
    int64_t SearchFlags = 0;                   // "SEARCH": ignore case 1, wildcards 2, typed as text 4
    int32_t SearchMaxDistance = 100;           // "SEARCH": the most bytes a wildcard passes over
    std::string SearchShown{};                 // "SEARCH": the pattern as the search window shows it
    double SourceFreeBytes = 0;                // the free bytes of the active side's drive
    // "SECUREDELETE...": the files deleted without zeros over them, since another name (a
    // hard link) keeps their data; the user is told which.
    std::vector<std::string> KeptByOtherNames{};
    // Members of an archive extracted for the command lie below this folder: a question
    // names each by the archive's folder shown (`ExtractedMembersShownAs`) and its place below.
    std::string ExtractedMembersFolder{};
    std::string ExtractedMembersShownAs{};
    // The modes the extracted members are to have where they are copied to, where they are not
    // those of their extracted copies (kept open to their owner to be read back): by the device
    // and inode of each copy.
    std::map<platform::EntryId, uint32_t> ExtractedMembersModes{};
    // The files the extraction wrote there, by device and inode: only these are copied on,
    // another put in the place of one is named. None where the extraction's road keeps none.
    std::optional<std::set<platform::EntryId>> ExtractedMembersFiles{};
    // What each entry was when the operation copied or compared it, by the entry's index: the
    // removal that follows takes it only while it still is (platform::RemovalGuard). Kept
    // beside the list, so that only an operation that takes what it removes pays for it.
    std::vector<platform::TakenEntry> Taken{};
    void Take(int32_t entry, const platform::TakenEntry& taken) {
        if (entry < 0 || !taken.Known()) return;
        if (Taken.size() <= static_cast<size_t>(entry)) Taken.resize(RunningCopyList.size());
        if (static_cast<size_t>(entry) < Taken.size()) Taken[static_cast<size_t>(entry)] = taken;
    }
    // Null where the entry was not taken.
    const platform::TakenEntry* TakenAt(int32_t entry) const {
        if (entry < 0 || static_cast<size_t>(entry) >= Taken.size() || !Taken[static_cast<size_t>(entry)].Known()) return nullptr;
        return &Taken[static_cast<size_t>(entry)];
    }
    // Answers remembered for the rest of the operation, and its counters.
    Flag CancelAll = kFalse;
    CommandAnswers Answers{};
    Flag BatchMode = kFalse;
    int32_t ErrorCount = 0;
    // What the window leaves besides the entries' states: no routine could run the
    // operation, and the line that sums the run up.
    Flag NotRun = kFalse;
    std::string Statistics{};
};

// What an operation hands back to the handler that started it.
struct OperationOutcome {
    // Nothing was carried out: there is no progress window or no routine for the operation.
    // After the failures were listed (ShowOperationErrors): whether any entry failed.
    bool Failed = false;
    bool Running = false;    // modeless: the run goes on and reports its own failures at its end
    bool Refused = false;    // another operation was running: this one did not start
    bool Cancelled = false;  // the user cancelled it; the rest of the command is left undone
    // The work list with the state each entry was left in (as handed over when nothing ran).
    std::vector<CopyListEntry> Entries{};
    int32_t ErrorCount = 0;
    CommandAnswers Answers{};  // the answers for the rest of the command
    std::string Statistics{};  // the line that sums the run up; "" when nothing ran
    // The operation's ExtractedMembersFolder and ExtractedMembersShownAs: its report names a
    // member extracted for the command by its place in the archive.
    std::string ExtractedMembersFolder{};
    std::string ExtractedMembersShownAs{};
};

struct FileOpsState {
    Flag CopyRunning = kFalse;   // a file operation runs
    Flag SkipCurrent = kFalse;   // skip the current file of a file operation
    // The work list: entries 0..CopyListLast, indexes up to CopyListCapacity readable.
    std::vector<CopyListEntry> CopyList;
    int32_t CopyListCapacity = 0;
    int32_t CopyListLast = -1;   // while collecting: where the next entry goes
    int32_t CopyListCursor = 0;  // the entry the external-command interpreter works on
    Flag CollectIntoCopyList = kFalse;  // counting a directory also fills the work list
    std::string ListBasePath;           // explorer tree: the parent of the directory being collected, targets are named from it
    // The folders of the paths the list takes as they come, each kept once.
    ListedPaths CopyListSources;
    ListedPaths CopyListTargets;
    std::array<double, 2> ClustersNeeded{};  // clusters the jobs take on each side's drive
    // Answers remembered for the rest of one command; cleared when a command starts.
    CommandAnswers Answers;
    // The bytes the speed test writes per pass; tests make it small.
    double SpeedTestSize = 50000000;
    // The threads a copy hands its small files to, ahead of its walk: -1 as many as the machine
    // offers (a few), 0 none (every file takes the walk's own road). Tests choose.
    int32_t CopiesAheadThreads = -1;
    // The operation the progress window runs, shared with the window while it runs.
    std::shared_ptr<FileOperation> RunningOperation;
    // The window the operations run in, while a provider holds one.
    ProgressWindow* OperationWindow = nullptr;
    // The desktop's openers followed to their end, made on first use.
    std::shared_ptr<OpenerWatch> Openers;
};

}  // namespace zarvik
