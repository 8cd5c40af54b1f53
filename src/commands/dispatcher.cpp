#include "commands/dispatcher.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "archives/archive_view.h"
#include "archives/readers/registry.h"
#include "commands/dispatch_steps.h"
#include "archives/extract_members.h"
#include "commands/extraction_folder.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/conflicts.h"
#include "app/app.h"
#include "shared/button_def.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/window_services.h"
#include "shared/debuglog.h"
#include "shared/form_placement.h"
#include "shared/language.h"
#include "shared/paths.h"
#include "shared/ports/port.h"
#include "shared/stand_ins.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

bool GuardAllows(const App& app, CommandGuard guard) {
    const int a = app.ActiveSide;
    const int o = 1 - a;
    switch (guard) {
        case CommandGuard::None:
            return true;
        case CommandGuard::NotInArchive:
            return !IsArchiveView(app, a);
        case CommandGuard::NeitherSide:
            return !IsArchiveView(app, a) && !IsArchiveView(app, o);
        case CommandGuard::OtherNotArchive:
            return !IsArchiveView(app, o);
        case CommandGuard::PlainDirectory:
            return app.Sides[static_cast<size_t>(a)].DirType == kDirTypeDirectory;
        case CommandGuard::NoArchiveNorNetwork:
            for (int s : {a, o}) {
                const int16_t t = app.Sides[static_cast<size_t>(s)].DirType;
                if (t == kDirTypeArchive || t == kDirTypeNetworkList) return false;
            }
            return true;
        case CommandGuard::Move:
            if (IsArchiveView(app, a)) return false;
            return !IsArchiveView(app, o) || IsSet(app.CommandHasArgument);
    }
    return true;
}

void ShowStatus(App& app, const std::string& text) {
    app.Main->SetStatusText(text);
}

// The guards that keep a command from an archive view on the active side, and from one on
// the other side; the others keep it from trees and network lists, of which nothing is said.
bool RefusesArchiveHere(CommandGuard guard) {
    return guard != CommandGuard::None && guard != CommandGuard::OtherNotArchive;
}
bool RefusesArchiveThere(const App& app, CommandGuard guard) {
    return guard == CommandGuard::NeitherSide || guard == CommandGuard::OtherNotArchive ||
           guard == CommandGuard::NoArchiveNorNetwork || (guard == CommandGuard::Move && !IsSet(app.CommandHasArgument));
}

// A refused command is told why where an archive view is the reason.
void SayWhyRefused(App& app, const CommandRow& row) {
    const int a = app.ActiveSide;
    if (IsArchiveView(app, a) && RefusesArchiveHere(row.Guard))
        SayNotInArchive(app, row.Code, false);
    else if (IsArchiveView(app, 1 - a) && RefusesArchiveThere(app, row.Guard))
        SayNotInArchive(app, row.Code, true);
}

// The command that does the work of one kept from archive views: copying takes members out of
// an archive and adds files to one, and the archive requester opens on the selected members.
struct ArchiveAlternative {
    int Code;
    int Inside;     // the command for an archive on the active side; 0 none
    int OtherSide;  // for an archive on the other side; 0 none
};
constexpr ArchiveAlternative kArchiveAlternatives[] = {
    {7, 6, 6}, {33, 32, 0}, {62, 16, 0}, {63, 16, 0}, {64, 16, 0}, {65, 16, 0}, {66, 16, 0},
};

}  // namespace

bool ProviderBuilt(const App& app, CommandProvider provider) {
    return provider != CommandProvider::FileOperations || app.FileOps->ProgressWindowBuilt();
}

namespace {

// The row would run something real.
bool RowRuns(const App& app, const CommandRow* row) {
    return row != nullptr && row->Handler != nullptr && ProviderBuilt(app, row->Provider);
}

bool Extracts(const CommandRow* row) { return row != nullptr && row->ExtractsMembers; }

// Whether something would work on the extracted members; without it extracting would be
// wasted work (the handler step then says what is missing). "*!Copy" has a use for them
// without a copy operation: a direct extraction is the copy, and into an archive on the
// other side they are added.
bool ExtractedMembersHaveAUser(const App& app, const CommandRow& row, bool direct) {
    if (row.Code == 6 && (direct || IsArchiveView(app, Other(app)))) return true;
    return RowRuns(app, &row);
}

void RunHandler(App& app, const CommandRow* row, int16_t index) {
    if (row == nullptr) return;  // reserved and unknown codes: nothing
    if (!GuardAllows(app, row->Guard)) {
        SayWhyRefused(app, *row);
        return;
    }
    if (row->RunsFree) SetCommandBusy(app, kFalse);
    if (row->Handler == nullptr) {
        NotBuiltYet(app, row->Name);
        return;
    }
    row->Handler(app, index);
}

// The index as log lines and messages write numbers: decimal with one leading blank.
std::string IndexText(int value) { return NumberText(static_cast<int64_t>(value)); }

std::string Description(const App& app, int code) { return app.Language.Description(code); }

void LogStart(App& app, int code, int16_t index) {
    std::string line;
    if (code == kExternalCommandCode)
        line = "Executing command: External Command  Index is " + IndexText(index);
    else if (code == kFileTypeActionCode)
        line = "Executing command: Filetype  Index is " + IndexText(index);
    else
        line = "Executing command: " + Description(app, code) + "  Index is " + IndexText(index);
    DebugLog(app, line + "  Execution started ...", 0);
    if (IsSet(app.CommandHasArgument))
        DebugLog(app, "Additional command-string is " + app.CommandArgument, 0);
    if (!app.RequestText.empty())
        DebugLog(app, "More additional information passed to command (removed) " + app.RequestText, 0);
    DebugLog(app, "", 3);
}

void LogEnd(App& app, int code, int16_t index) {
    std::string line;
    if (code == kExternalCommandCode)
        line = "Execute of command: External Command with Index " + IndexText(index) +
               "  Execution ended ....";
    else if (code == kFileTypeActionCode)
        line = "Execute of command: Filetype  with Index " + IndexText(index) + "  Execution ended ....";
    else
        line = "Execute of command " + Description(app, code) + " with Index " + IndexText(index) +
               ":  Execution ended ....";
    DebugLog(app, line, 0);
    if (IsSet(app.CommandHasArgument))
        DebugLog(app, "Additional information (removed) " + app.CommandArgument, 0);
    if (!app.RequestText.empty())
        DebugLog(app, "More additional information left (removed) " + app.RequestText, 0);
}

void RememberSelection(App& app) {
    const SideState& s = Active(app);
    app.ReselectNames.clear();
    const int32_t last = std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
    if (!IsSet(s.SideEmpty)) {
        for (int32_t i = 0; i <= last; ++i)
            if (IsSet(s.DirEntries[static_cast<size_t>(i)].Selected)) app.ReselectNames.push_back(EntryName(app, i));
    }
    app.ReselectCount = static_cast<int32_t>(app.ReselectNames.size());
}

void ResetPerCommandState(App& app) {
    SetUserAbort(app, kFalse);
    SetPresetAction(app, 0);
    app.ArchiveStatusPrefix.clear();
    // The "*!" lines inside one external command share one delete confirmation and one
    // answer to ignore archiver errors.
    ForgetCommandAnswers(app, IsSet(app.ExternalCommandRunning));
    if (!IsSet(app.ExternalCommandRunning)) ForgetArchiverErrorAnswer(app);
}

// The members this call extracted, and where.
struct Extraction {
    Flag ExtractedBefore = kFalse;  // `ArchiveMembersExtracted` when the call began
    std::string Folder;     // the folder made for this command; "" when none
    bool Handled = false;   // deleted or deliberately kept
    bool Skipped = false;   // extraction needed but impossible: the handler must not run
    // The rows' names before the extraction, which may give a row the name its member was
    // written as; the listing put back shows them again.
    std::vector<std::string> Names;
};

void ExtractFirst(App& app, const CommandRow* row, int16_t index, Extraction& ex) {
    const int a = app.ActiveSide;
    if (!IsArchiveView(app, a) || FirstSelected(app, kFalse) < 0) return;
    app.ExtractToDestination = kFalse;
    if (!Extracts(row)) return;
    const int code = row->Code;
    if (code == kExternalCommandCode) {
        const auto& buttons = app.Opt.Buttons;
        const int layer = app.ExecBank == 1 ? 1 : 0;
        if (index >= 0 && static_cast<size_t>(index) < buttons.size() &&
            (buttons[static_cast<size_t>(index)][static_cast<size_t>(layer)].Flags & kButtonDelayExtract))
            return;
    }
    if ((code == 4 || code == 6) && IsImageView(app, a)) return;
    const bool direct = code == 6 && app.Opt.DirectExtract == 1;
    if (!GuardAllows(app, row->Guard) || !ExtractedMembersHaveAUser(app, *row, direct)) {
        app.ArchiveMembersExtracted = ex.ExtractedBefore;  // an outer command's copies stay its own
        return;
    }

    std::string base;
    if (direct) {
        base = app.Sides[static_cast<size_t>(1 - a)].CurrentPath;
    } else {
        ex.Folder = MakeExtractionFolder(app.Opt.TempDir);
        if (ex.Folder.empty()) {
            ShowStatus(app, "Cannot create a folder for the extracted files in " + app.Opt.TempDir);
            ex.Skipped = true;
            app.ArchiveMembersExtracted = ex.ExtractedBefore;
            return;
        }
        base = ex.Folder;
    }
    if (direct) app.ExtractToDestination = kTrue;
    // The path goes back here when the command ends.
    app.SavedPath = Active(app).CurrentPath;
    for (const DirEntry& e : Active(app).DirEntries) ex.Names.push_back(e.Name);
    if (!app.Archives->ExtractSelectedFromArchive(base, direct)) {
        // Without its members the handler would work on files that are not there: a copy
        // would make empty folders at the target and report a finished operation.
        ex.Skipped = true;
        app.ExtractToDestination = kFalse;
        app.ArchiveMembersExtracted = ex.ExtractedBefore;
        return;
    }
    app.ArchiveMembersExtracted = kTrue;
}

// Whether an archive view or a nesting level reads from a copy in the folder: an inner
// archive opened from a listing is shown from its extracted copy, and the levels below it
// name the copies they go back to.
bool FolderInUse(const App& app, std::string_view folder) {
    for (int side = 0; side < 2; ++side) {
        const auto s = static_cast<size_t>(side);
        if (IsArchiveView(app, side) && PathWithinFolder(app.ArchiveListings[s].ArchiveFile, folder)) return true;
        for (const ArchiveNestingLevel& level : app.NestedArchives[s])
            if (PathWithinFolder(level.ArchiveFile, folder) || PathWithinFolder(level.ExtractedPath, folder))
                return true;
    }
    return false;
}

// The copy an inner archive is shown from belongs to the view from now on: the nesting level
// it was opened on deletes that copy when the view is left, not a file of the same name
// elsewhere in the temporary directory.
void HandCopyToNesting(App& app, const Extraction& ex) {
    for (int side = 0; side < 2; ++side) {
        const auto s = static_cast<size_t>(side);
        const ArchiveListing& v = app.ArchiveListings[s];
        if (!IsArchiveView(app, side) || !PathWithinFolder(v.ArchiveFile, ex.Folder)) continue;
        if (app.NestedArchives[s].empty()) continue;
        const ArchiveNestingLevel top = app.NestedArchives[s].back();
        if (PathWithinFolder(top.ExtractedPath, ex.Folder)) continue;
        app.Archives->CallArchiveNestingStack(side, 2, v.ArchiveFile, top.ArchiveFile, top.PathInside, v.ArchiveType);
    }
}

// Deletes this call's extracted copies unless they are to be kept.
void DeleteExtracted(App& app, Extraction& ex, bool keepCopies) {
    if (ex.Folder.empty() || ex.Handled) return;
    ex.Handled = true;
    if (app.Opt.KeepExtracted == 1 || keepCopies) return;
    if (FolderInUse(app, ex.Folder)) {
        HandCopyToNesting(app, ex);
        app.KeptExtractionFolders.push_back(ex.Folder);
        return;
    }
    DeleteExtractionFolder(ex.Folder);
}

// Folders kept for a view that has been left since.
void DeleteUnusedKeptFolders(App& app) {
    std::erase_if(app.KeptExtractionFolders, [&app](const std::string& folder) {
        if (FolderInUse(app, folder)) return false;
        DeleteExtractionFolder(folder);
        return true;
    });
}

void PutArchiveListingBack(App& app, int code, bool extracts, Extraction& ex) {
    const int a = app.ActiveSide;
    const SideState& s = Active(app);
    app.ArchiveMembersExtracted = kFalse;
    const auto count = std::min<size_t>(static_cast<size_t>(std::max(s.LastEntry, 0)) + 1, s.DirEntries.size());
    std::vector<DirEntry> listing(s.DirEntries.begin(), s.DirEntries.begin() + static_cast<std::ptrdiff_t>(count));
    bool renamed = false;
    for (size_t i = 0; i < listing.size() && i < ex.Names.size(); ++i) {
        renamed = renamed || listing[i].Name != ex.Names[i];
        listing[i].Rename(ex.Names[i]);
    }
    if (app.Opt.KeepExtracted == 1 && renamed) RestoreEntries(app, a, listing);
    if (app.Opt.KeepExtracted != 1) {
        // The copies stay when the other side shows them (a handler may have gone there).
        const bool keepCopies = code != kFileTypeActionCode && !ex.Folder.empty() &&
                                PathWithinFolder(app.Sides[static_cast<size_t>(1 - a)].CurrentPath, ex.Folder);
        if (code == kExternalCommandCode) {
            PauseWithEvents(app, 500);  // the batch may still hold the files
            app.Selection->ReselectRememberedNames();
        }
        if (code == kFileTypeActionCode) app.BatchMode = kTrue;
        if (extracts && !((code == 4 || code == 6) && IsImageView(app, a)))
            DeleteExtracted(app, ex, keepCopies);
        RestoreEntries(app, a, listing);
        if (code == kFileTypeActionCode) {
            app.Selection->ReselectRememberedNames();
            if (app.OpenedEntry >= 0 && app.OpenedEntry <= s.LastEntry &&
                static_cast<size_t>(app.OpenedEntry) < s.DirEntries.size()) {
                SetEntrySelected(app, a, app.OpenedEntry, kFalse);
                MarkSelectionChanged(app);
            }
        }
    }
    SetCurrentPath(app, a, app.SavedPath);
    ShowPath(app, a);
}

// A side whose place is no longer the one its path box shows was left by a command that
// moved it without showing a listing there; a side that never showed one is left alone.
bool PathBoxDiffers(const App& app, int side) {
    const SideState& s = app.Sides[static_cast<size_t>(side)];
    return !s.PathShown.empty() && UpperCase(s.CurrentPath) != UpperCase(s.PathShown);
}

void CheckPaths(App& app, int code) {
    const bool differs = PathBoxDiffers(app, 0) || PathBoxDiffers(app, 1);
    if (!differs) return;
    if (IsSet(app.Opt.TestMode) && app.CommandDepth == 0) {
        MessageBox(app, "Path problem with command " + IndexText(code) + "\r" + app.Sides[0].CurrentPath +
                            " :(Left Path)<>(Left Display): " + app.Sides[0].PathShown + "\r" +
                            app.Sides[1].CurrentPath + " :(Right Path)<>(RightDisplay): " + app.Sides[1].PathShown);
    }
    ReReadCurrentWindow(app);
    ReReadOtherWindow(app);
}

}  // namespace

bool IsArchiveView(const App& app, int side) {
    return app.Sides[static_cast<size_t>(side)].DirType == kDirTypeArchive;
}

bool IsImageView(const App& app, int side) {
    const std::string& type = app.ArchiveListings[static_cast<size_t>(side)].ArchiveType;
    return IsArchiveView(app, side) && FormatOf(type).IsDiscImage();
}

void SayNotInArchive(App& app, int code, bool otherSide) {
    std::string text = "\"" + app.Language.Description(code) + "\" does not work " +
                       (otherSide ? "with an archive on the other side" : "inside an archive");
    for (const ArchiveAlternative& alt : kArchiveAlternatives)
        if (const int instead = otherSide ? alt.OtherSide : alt.Inside; alt.Code == code && instead != 0)
            text += "; \"" + app.Language.Description(instead) + "\" does";
    ShowStatusNote(app, text + ".");
}

void UnselectActiveSide(App& app) {
    SetEntriesSelected(app, app.ActiveSide, 0, std::max(Active(app).LastEntry, 0), kFalse);
    MarkSelectionChanged(app);
}

void ExecuteCommand(App& app, int16_t code, int16_t index) {
    // 1. Refusal.
    if (IsSet(app.TetrisRunning)) return;
    if (code != 84 && (app.Main->OutputListVisible() || IsSet(app.CommandBusy))) return;

    // 2. Start.
    ++app.CommandDepth;
    app.ExtractToDestination = kFalse;
    if (IsSet(app.Opt.TestMode)) LogStart(app, code, index);
    ClearRequestText(app);
    SetCommandBusy(app, kTrue);
    ResetPerCommandState(app);
    if (code != 44) RememberSelection(app);
    // A copy: a handler that registered rows would move them.
    std::optional<CommandRow> found;
    if (const CommandRow* r = app.CommandRows.Find(code)) found = *r;
    const CommandRow* row = found ? &*found : nullptr;
    Extraction ex;
    ex.ExtractedBefore = app.ArchiveMembersExtracted;
    if (code == kFileTypeActionCode && IsArchiveView(app, app.ActiveSide) && RowRuns(app, row)) {
        // The file-type action works on the opened member alone.
        app.ArchiveMembersExtracted = kTrue;
        UnselectActiveSide(app);
        SetEntrySelected(app, app.ActiveSide, app.OpenedEntry, kTrue);
    }

    // 3. Extraction first.
    ExtractFirst(app, row, index, ex);

    // 4. The handler.
    app.LastCommandCode = code;
    if (!ex.Skipped) RunHandler(app, row, index);

    // 5. Putting an archive listing back.
    if (IsArchiveView(app, app.ActiveSide) && IsSet(app.ArchiveMembersExtracted) && !IsSet(app.ExtractToDestination))
        PutArchiveListingBack(app, code, Extracts(row), ex);

    // 6. The members went straight to the destination.
    if (IsSet(app.ExtractToDestination)) {
        SetCurrentPath(app, app.ActiveSide, app.SavedPath);
        ShowPath(app, app.ActiveSide);
    }
    // Copies this call made are never left behind when the listing was not put back here.
    DeleteExtracted(app, ex, false);
    DeleteUnusedKeptFolders(app);

    // 7. Closing.
    app.BatchMode = kFalse;
    ClearDialogShown(app);
    if (!IsSet(app.TetrisRunning)) SetCommandBusy(app, kFalse);
    app.WindowOrder->KeepWindowInBack();
    if (IsSet(app.Opt.TestMode)) LogEnd(app, code, index);
    ClearRequestText(app);
    app.CommandArgument.clear();
    app.CommandHasArgument = kFalse;
    --app.CommandDepth;
    CheckPaths(app, code);
    // The listings of the directories the command changed, now that its steps are done.
    if (app.CommandDepth == 0) ReadChangedListings(app);
}

void ExecuteCommandWithArgument(App& app, int16_t code, std::string_view argument) {
    SetCommandArgument(app, argument);
    ExecuteCommand(app, code, 0);
    ClearCommandArgument(app);
}

void SetCommandArgument(App& app, std::string_view argument) {
    app.CommandArgument = argument;
    app.CommandHasArgument = kTrue;
}

void ClearCommandArgument(App& app) {
    app.CommandArgument.clear();
    app.CommandHasArgument = kFalse;
}

void ExecuteCommandInLayer(App& app, int16_t code, int16_t index, int16_t layer) {
    const int16_t before = app.ExecBank;
    app.ExecBank = layer;
    ExecuteCommand(app, code, index);
    app.ExecBank = before;
}

void ExecuteButton(App& app, int button, int layer) {
    app.ExecBank = static_cast<int16_t>(layer);
    int16_t code = 0;
    if (button >= 0 && static_cast<size_t>(button) < app.Opt.Buttons.size() && (layer == 0 || layer == 1))
        code = app.Opt.Buttons[static_cast<size_t>(button)][static_cast<size_t>(layer)].Command;
    ExecuteCommand(app, code, static_cast<int16_t>(button));
}

void StartClickedCommand(App& app) {
    app.SavedPath = Active(app).CurrentPath;
    ClearRequestText(app);
    ClearCommandArgument(app);
}

}  // namespace zarvik
