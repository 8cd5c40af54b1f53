#include "commands/dispatcher.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/extraction_folder.h"
#include "dirwindows/listing_access.h"
#include "app/app.h"
#include "shared/debuglog.h"
#include "shared/language.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/set_option.h"
#include "shared/settings_file.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

// Button flag "Delay extract": the external command runs without extracting first.
constexpr int32_t kButtonDelayExtract = 0x2000;

// When a command does nothing because of what the sides show.
enum class Guard {
    None,
    NotInArchive,         // nothing when the active side is an archive view
    NeitherSide,          // nothing when either side is an archive view
    OtherNotArchive,      // nothing when the other side is an archive view
    PlainDirectory,       // only when the active side lists a plain directory
    NoArchiveNorNetwork,  // nothing when either side is an archive view or a network list
    Move,                 // not in an archive view; into one only with an argument
};

Guard GuardOf(int code) {
    switch (code) {
        case 3: case 8: case 9: case 10: case 12: case 13: case 15: case 17: case 20:
        case 40: case 42: case 50: case 54: case 61: case 67: case 73: case 75: case 76:
        case 90: case 102: case 108: case 110: case 111: case 112: case 126:
            return Guard::NotInArchive;
        case 33: case 36: case 39: case 43: case 52: case 53: case 124: case 125:
        case 127: case 128: case 133:
            return Guard::NeitherSide;
        case 4: case 32: case 41:
            return Guard::OtherNotArchive;
        case 74: case 97:
            return Guard::PlainDirectory;
        case 99:
            return Guard::NoArchiveNorNetwork;
        case 7:
            return Guard::Move;
        default:
            return Guard::None;
    }
}

// The main window's own control handlers return at once while a command runs, so the
// dispatcher clears `CommandBusy` before it calls them.
bool RunsFree(int code) {
    switch (code) {
        case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 28: case 29:
        case 44: case 47: case 88: case 109:
            return true;
        default:
            return false;
    }
}

int OtherSide(const App& app) { return 1 - app.ActiveSide; }

bool IsArchiveView(const App& app, int side) {
    return app.Sides[static_cast<size_t>(side)].DirType == kDirTypeArchive;
}

bool IsImageView(const App& app, int side) {
    const SideState& s = app.Sides[static_cast<size_t>(side)];
    return s.DirType == kDirTypeArchive && (s.ArchiveType == "ISO" || s.ArchiveType == "FCD");
}

SideState& Active(App& app) { return app.Sides[static_cast<size_t>(app.ActiveSide)]; }

bool GuardAllows(const App& app, Guard guard) {
    const int a = app.ActiveSide;
    const int o = 1 - a;
    switch (guard) {
        case Guard::None:
            return true;
        case Guard::NotInArchive:
            return !IsArchiveView(app, a);
        case Guard::NeitherSide:
            return !IsArchiveView(app, a) && !IsArchiveView(app, o);
        case Guard::OtherNotArchive:
            return !IsArchiveView(app, o);
        case Guard::PlainDirectory:
            return app.Sides[static_cast<size_t>(a)].DirType == kDirTypeDirectory;
        case Guard::NoArchiveNorNetwork:
            for (int s : {a, o}) {
                const int16_t t = app.Sides[static_cast<size_t>(s)].DirType;
                if (t == kDirTypeArchive || t == kDirTypeNetworkList) return false;
            }
            return true;
        case Guard::Move:
            if (IsArchiveView(app, a)) return false;
            return !IsArchiveView(app, o) || IsSet(app.CommandHasArgument);
    }
    return true;
}

void ShowStatus(App& app, const std::string& text) {
    if (app.Host) app.Host->SetStatusText(text);
}

// Runs a command's procedure, or says in the status line that it is not available.
template <class F, class... Args>
void RunOr(App& app, int code, const F& f, Args&&... args) {
    if (f)
        f(app, std::forward<Args>(args)...);
    else
        ShowStatus(app, CommandNotAvailableText(app, code));
}

// Calls a helper step when it is there; a missing one is skipped.
template <class F, class... Args>
void CallIf(App& app, const F& f, Args&&... args) {
    if (f) f(app, std::forward<Args>(args)...);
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

// Draws the active window from its top line.
void Redraw(App& app) {
    app.Main->RedrawSide(Active(app).TopLine);
}

void UnselectAll(App& app) {
    SideState& s = Active(app);
    const auto last = std::min<size_t>(static_cast<size_t>(std::max(s.LastEntry, 0)) + 1, s.DirEntries.size());
    for (size_t i = 0; i < last; ++i) s.DirEntries[i].Selected = kFalse;
    app.SelectionChanged = kTrue;
}

// "*!Compare" and "*!Copy" in an ISO or FCD listing read the image itself.
void RunImageOperation(App& app, int code, bool copy) {
    const CommandProcedures& p = app.Procs;
    if (!p.CollectImageSelection || !p.ShowCopyForm) {
        ShowStatus(app, CommandNotAvailableText(app, code));
        return;
    }
    p.CollectImageSelection(app, app.Sides[static_cast<size_t>(OtherSide(app))].CurrentPath, copy);
    if (!IsSet(app.CancelAll)) {
        app.CopyCommand = copy ? "ISOCopy" : "ISOCompare";
        p.ShowCopyForm(app);
        CallIf(app, p.ShowOperationErrors);
    }
    CallIf(app, p.ReReadOtherWindow);
    UnselectAll(app);
    Redraw(app);
}

void RunCopyChoice(App& app) {
    const CommandProcedures& p = app.Procs;
    const int other = OtherSide(app);
    if (IsArchiveView(app, other)) {
        const std::string& type = app.Sides[static_cast<size_t>(other)].ArchiveType;
        if (type == "ARJ" || type == "JAR" || type == "ZIP" || type == "RAR" || type == "ZZZ" ||
            type == "LHA" || type == "ACE") {
            RunOr(app, 6, p.AddToArchiveOnOtherSide);
        } else if (type == "WAD" || type == "TCF") {
            if (!p.ExtractContainerEntries) {
                ShowStatus(app, CommandNotAvailableText(app, 6));
                return;
            }
            const int16_t before = app.ActiveSide;
            app.ActiveSide = static_cast<int16_t>(other);
            p.ExtractContainerEntries(app, false);
            app.ActiveSide = before;
        }
        return;
    }
    if (IsImageView(app, app.ActiveSide)) {
        RunImageOperation(app, 6, true);
        return;
    }
    if (IsSet(app.ExtractToDestination)) {
        CallIf(app, p.ReReadOtherWindow);
        return;
    }
    RunOr(app, 6, p.InternalCopy);
}

void RunRequesterDesigner(App& app) {
    const CommandProcedures& p = app.Procs;
    if (!p.ShowRequesterDesign) {
        ShowStatus(app, CommandNotAvailableText(app, 116));
        return;
    }
    std::string name;
    const int32_t first = FirstSelected(app, kTrue);
    if (first >= 0) {
        name = Active(app).DirEntries[static_cast<size_t>(first)].Name;
    } else {
        ShowRequester(app, 8);
        name = app.RequestText;
    }
    if (name.empty()) return;
    app.RequestText = JoinPath(Active(app).CurrentPath, name);
    p.ShowRequesterDesign(app);
}

void RunHandler(App& app, int code, int16_t index) {
    const CommandProcedures& p = app.Procs;
    const int a = app.ActiveSide;
    if (!GuardAllows(app, GuardOf(code))) return;
    if (RunsFree(code)) app.CommandBusy = kFalse;

    switch (code) {
        case 1: RunOr(app, code, p.ShowSelectDialog); break;
        case 2:
            if (IsArchiveView(app, a)) {
                if (IsImageView(app, a)) RunOr(app, code, p.CollectImageSelection, Active(app).CurrentPath, false);
            } else {
                RunOr(app, code, p.ByteCount);
            }
            break;
        case 3: RunOr(app, code, p.InternalMakeDir); break;
        case 4:
            if (IsImageView(app, a))
                RunImageOperation(app, code, false);
            else
                RunOr(app, code, p.InternalCompare);
            break;
        case 5:
            if (IsArchiveView(app, a))
                RunOr(app, code, p.RenameInsideArchive);
            else
                RunOr(app, code, p.InternalRename);
            break;
        case 6: RunCopyChoice(app); break;
        case 7:
            if (!p.InternalMove) {
                ShowStatus(app, CommandNotAvailableText(app, code));
                break;
            }
            app.CopyCommand = "Move";
            p.InternalMove(app);
            break;
        case 8: RunOr(app, code, p.InternalDelete); break;
        case 9: RunOr(app, code, p.InternalClone); break;
        case 10: RunOr(app, code, p.InternalAttributes); break;
        case 11: RunOr(app, code, p.ViewOrEditFile, 1); break;
        case 12: RunOr(app, code, p.ViewOrEditFile, 0); break;
        case 13: RunOr(app, code, p.InternalNewFile); break;
        case 14: RunOr(app, code, p.ViewOrEditFile, 3); break;
        case 15: RunOr(app, code, p.ViewOrEditFile, 2); break;
        case 16: RunOr(app, code, p.InvokeArchiveRequester); break;
        case 17: RunOr(app, code, p.VirusScan); break;
        case 18: RunOr(app, code, p.DriveChange); break;
        case 19: RunOr(app, code, p.ClearBuffers); break;
        case 20: RunOr(app, code, p.CommandSideCopy); break;
        case 21: RunOr(app, code, p.CommandReRead, a); break;
        case 22: RunOr(app, code, p.LabelParentMouseUp, a, 1, 0, 0.0f, 0.0f); break;
        case 23: RunOr(app, code, p.CommandRoot, a); break;
        case 24: RunOr(app, code, p.PreviousBuffer, a); break;
        case 25: RunOr(app, code, p.NextBuffer, a); break;
        case 26: RunOr(app, code, p.ChangeSide); break;
        case 27: RunOr(app, code, p.RefreshDriveDir); break;
        case 28: RunOr(app, code, p.CommandMenuLine, 1); break;
        case 29: RunOr(app, code, p.CommandMenuLine, 2); break;
        case 30: RunOr(app, code, p.DirTop); break;
        case 31: RunOr(app, code, p.DirBottom); break;
        case 32: RunOr(app, code, p.InternalCopyAs); break;
        case 33: RunOr(app, code, p.InternalMoveAs); break;
        case 34: RunOr(app, code, p.HuntPattern); break;
        case 35: RunOr(app, code, p.InternalSearch); break;
        case 36: RunOr(app, code, p.InternalFindMissing); break;
        case 37: RunOr(app, code, p.ReviewList); break;
        case 38: RunOr(app, code, p.GotoFirstSelected); break;
        case 39: RunOr(app, code, p.InternalMultiCopy); break;
        case 40: RunOr(app, code, p.ShowFileInfo); break;
        case 41: RunOr(app, code, p.InternalJoin); break;
        case 42: RunOr(app, code, p.RelabelDrive); break;
        case 43: RunOr(app, code, p.InternalSplit); break;
        case 44: RunOr(app, code, p.CommandMenuLine, 6); break;
        case 45: RunOr(app, code, p.InternalWinStandard, index, false, false); break;
        case 46: RunOr(app, code, p.FilterDisplay, index); break;
        case 47: RunOr(app, code, p.CommandMenuLine, 4); break;
        case 48: RunOr(app, code, p.NetworkConnect); break;
        case 49: RunOr(app, code, p.NetworkDisconnect); break;
        case 50: RunOr(app, code, p.InternalTouch); break;
        case 51: RunOr(app, code, p.SaveOutputList, index); break;
        case 52: RunOr(app, code, p.ConvertISOFCDCommand, std::string(".iso")); break;
        case 53: RunOr(app, code, p.ConvertISOFCDCommand, std::string(".fcd")); break;
        case 54: RunOr(app, code, p.ExtractReplace); break;
        case 55: RunOr(app, code, p.GotoDir, index); break;
        case 56: RunOr(app, code, p.AsciiSort); break;
        case 57: RunOr(app, code, p.ShowBuffers); break;
        case 58: RunOr(app, code, p.QuickView); break;
        case 59: RunOr(app, code, p.ShowDezHex); break;
        case 60: RunOr(app, code, p.DisplayDirInOtherWindow); break;
        case 61: LoadLanguageFileCommand(app); break;
        case 62: case 63: case 64: case 65: case 66:
            app.PresetAction = static_cast<int16_t>(code - 61);
            if (!IsArchiveView(app, a)) RunOr(app, code, p.InvokeArchiveRequester);
            break;
        case 67: RunOr(app, code, p.BatchSelect, index); break;
        case 68: case 69: case 70: case 71: case 72:
            app.PresetAction = static_cast<int16_t>(code - 67);
            RunOr(app, code, p.ShowSelectDialog);
            break;
        case 73: RunOr(app, code, p.EnterCommandline); break;
        case 74: RunOr(app, code, p.ShowTree); break;
        case 75: RunOr(app, code, p.BytesOccupiedAndCRCSearch, 1); break;
        case 76: RunOr(app, code, p.PathToDrivelist); break;
        case 77: RunOr(app, code, p.MessageCommand); break;
        case 78: RunOr(app, code, p.RunRequester, index); break;
        case 79: RunOr(app, code, p.InternalDeEnCode); break;
        case 80: RunOr(app, code, p.FindLongNames); break;
        case 81: RunOr(app, code, p.InternalDeleteSecure); break;
        case 82: RunOr(app, code, p.InternalDeleteSecureFast); break;
        case 83: RunOr(app, code, p.ASCIIFileFilter, index); break;
        case 84:
            if (app.Host) app.Host->HideOutputList();
            break;
        case 85: RunOr(app, code, p.CopyToISOCommand); break;
        case 86: SetOption(app, index); break;
        case 87: RunOr(app, code, p.ToggleTetris); break;
        case 88:
            RunOr(app, code, p.CommandMenuLine, 3);
            app.CommandBusy = kTrue;
            break;
        case 89: RunOr(app, code, p.SimulateDoubleClick); break;
        case 90: RunOr(app, code, p.ShowFileInfoColumn, 1); break;
        case 91:
            LoadConfigCommand(app, IsSet(app.CommandHasArgument)
                                       ? std::optional<std::string_view>(app.CommandArgument)
                                       : std::nullopt);
            // Maximizing and restoring lays the window out anew with the loaded settings.
            if (app.Host && app.Host->WindowState() == MainWindowState::Normal) {
                app.Host->SetWindowState(MainWindowState::Maximized);
                app.Host->SetWindowState(MainWindowState::Normal);
            }
            break;
        case 92: RunOr(app, code, p.InternalProperty); break;
        case 93: RunOr(app, code, p.InternalRecycle); break;
        case 94: RunOr(app, code, p.ExtractIcons); break;
        case 95: RunOr(app, code, p.InternalCreateLink); break;
        case 96: RunOr(app, code, p.ShowNetwork, 0); break;
        case 97: RunOr(app, code, p.ToggleExplorerTreeNode, Active(app).CurrentPath); break;
        case 98: RunOr(app, code, p.InternalWinStandard, index, true, false); break;
        case 99: RunOr(app, code, p.InternalCopyWithSystemcommand); break;
        case 100: RunOr(app, code, p.InternalWinStandard, index, false, true); break;
        case 101:
            if (app.Host) app.Host->ShowPathLogWindow(!app.Host->PathLogWindowVisible());
            break;
        case 102: RunOr(app, code, p.CopyMainExe); break;
        case 103: RunOr(app, code, p.ConvertDMS2ADF); break;
        case 104: RunOr(app, code, p.ConvertASCII2Bin); break;
        case 105: RunOr(app, code, p.InternalLoggg); break;
        case 106: RunOr(app, code, p.InternalReplacePattern); break;
        case 107: RunOr(app, code, p.InternalSpeedTest); break;
        case 108: RunOr(app, code, p.ShowFileInfoColumn, 2); break;
        case 109:
            RunOr(app, code, p.CommandMenuLine, 8);
            app.CommandBusy = kTrue;
            break;
        case 110: RunOr(app, code, p.ShowFileInfoColumn, 3); break;
        case 111: RunOr(app, code, p.BytesOccupiedAndCRCSearch, 2); break;
        case 112: RunOr(app, code, p.BytesOccupiedAndCRCSearch, 3); break;
        case 113:
            if (app.Host) app.Host->ShowDriveWindow();
            break;
        case 114:
            if (Active(app).ArchiveType == "WAD")
                RunOr(app, code, p.ExtractContainerEntries, true);
            else
                RunOr(app, code, p.InternalNullifyFilesInISO);
            break;
        case 115: RunOr(app, code, p.InternalBringToRoot, app.CommandArgument); break;
        case 116: RunRequesterDesigner(app); break;
        case 117: RunOr(app, code, p.VerifyMameRoms); break;
        case 118: RunOr(app, code, p.InternalCompareDelete); break;
        case 119: RunOr(app, code, p.VOBCopy); break;
        case 120: RunOr(app, code, p.InternalDeleteQuick); break;
        case 123: RunOr(app, code, p.InternalCompareCopy); break;
        case 124: RunOr(app, code, p.ConvertISONRGCommand, std::string(".iso")); break;
        case 125: RunOr(app, code, p.ConvertISONRGCommand, std::string(".nrg")); break;
        case 126: RunOr(app, code, p.ShowFileInfoColumn, 5); break;
        case 127: RunOr(app, code, p.PDFDestream); break;
        case 128: RunOr(app, code, p.CDXAConvert); break;
        case 129: RunOr(app, code, p.InternalClearHD); break;
        case 130: RunOr(app, code, p.InternalReadFiles); break;
        case 131: RunOr(app, code, p.ExportArchiveContents); break;
        case 132: RunOr(app, code, p.InternalInflate); break;
        case 133: RunOr(app, code, p.InternalDeleteMissing); break;
        case 134: RunOr(app, code, p.ClearDriveCacheOfPath, Active(app).CurrentPath, false); break;
        case 135: RunOr(app, code, p.SpecialCRC32Check, app.CommandArgument); break;
        case kExternalCommandCode: RunOr(app, code, p.ExecuteExternalCommand, index); break;
        case kFileTypeActionCode: RunOr(app, code, p.RunFileTypeProgram); break;
        default: break;  // reserved and unknown codes: nothing
    }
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
    app.UserAbort = kFalse;
    app.OverwriteAll = kFalse;
    app.DeleteAllReadOnly = kFalse;
    app.SkipAllReadOnly = kFalse;
    app.PresetAction = 0;
    app.ArchiveStatusPrefix.clear();
    app.ListBasePath.clear();
    app.ErrorCount = 0;
    // The "*!" lines inside one external command share one delete confirmation and one
    // answer to ignore archiver errors.
    if (!IsSet(app.ExternalCommandRunning)) {
        app.DeleteConfirmed = kFalse;
        app.IgnoreArchiverErrors = kFalse;
    }
}

// The members this call extracted, and where.
struct Extraction {
    Flag ExtractedBefore = kFalse;  // `ArchiveMembersExtracted` when the call began
    std::string Folder;     // the folder made for this command; "" when none
    bool Handled = false;   // deleted or deliberately kept
    bool Skipped = false;   // extraction needed but impossible: the handler must not run
};

// Whether the procedure that would work on the extracted members is there; without it
// extracting would be wasted work (the handler step then says what is missing).
bool ExtractedMembersHaveAUser(const App& app, int code, bool direct) {
    const CommandProcedures& p = app.Procs;
    switch (code) {
        case 4: return static_cast<bool>(p.InternalCompare);
        case 6: return direct || IsArchiveView(app, OtherSide(app)) || static_cast<bool>(p.InternalCopy);
        case 11: case 14: return static_cast<bool>(p.ViewOrEditFile);
        case 16: return static_cast<bool>(p.InvokeArchiveRequester);
        case 32: return static_cast<bool>(p.InternalCopyAs);
        case 35: return static_cast<bool>(p.InternalSearch);
        case 41: return static_cast<bool>(p.InternalJoin);
        case 45: return static_cast<bool>(p.InternalWinStandard);
        case 56: return static_cast<bool>(p.AsciiSort);
        case 58: return static_cast<bool>(p.QuickView);
        case 83: return static_cast<bool>(p.ASCIIFileFilter);
        case kExternalCommandCode: return static_cast<bool>(p.ExecuteExternalCommand);
        case kFileTypeActionCode: return static_cast<bool>(p.RunFileTypeProgram);
        default: return false;
    }
}

void ExtractFirst(App& app, int code, int16_t index, Extraction& ex) {
    const int a = app.ActiveSide;
    if (!IsArchiveView(app, a) || FirstSelected(app, kFalse) < 0) return;
    app.ExtractToDestination = kFalse;
    if (!CommandExtractsMembers(code)) return;
    if (code == kExternalCommandCode) {
        const auto& buttons = app.Opt.Buttons;
        const int layer = app.ExecBank == 1 ? 1 : 0;
        if (index >= 0 && static_cast<size_t>(index) < buttons.size() &&
            (buttons[static_cast<size_t>(index)][static_cast<size_t>(layer)].Flags & kButtonDelayExtract))
            return;
    }
    if ((code == 4 || code == 6) && IsImageView(app, a)) return;
    const bool direct = code == 6 && app.Opt.DirectExtract == 1;
    if (!GuardAllows(app, GuardOf(code)) || !ExtractedMembersHaveAUser(app, code, direct)) {
        app.ArchiveMembersExtracted = ex.ExtractedBefore;  // an outer command's copies stay its own
        return;
    }

    if (!app.Procs.ExtractSelectedFromArchive) {
        ShowStatus(app, CommandNotAvailableText(app, code));
        ex.Skipped = true;
        app.ArchiveMembersExtracted = ex.ExtractedBefore;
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
    app.Procs.ExtractSelectedFromArchive(app, base);
    app.ArchiveMembersExtracted = kTrue;
}

// Deletes this call's extracted copies unless they are to be kept.
void DeleteExtracted(App& app, Extraction& ex, bool keepCopies) {
    if (ex.Folder.empty() || ex.Handled) return;
    ex.Handled = true;
    if (app.Opt.KeepExtracted == 1 || keepCopies) return;
    DeleteExtractionFolder(ex.Folder);
}

void PutArchiveListingBack(App& app, int code, Extraction& ex) {
    const int a = app.ActiveSide;
    SideState& s = Active(app);
    app.ArchiveMembersExtracted = kFalse;
    if (app.Opt.KeepExtracted != 1) {
        const CommandProcedures& p = app.Procs;
        // The copies stay when the other side shows them (a handler may have gone there).
        const bool keepCopies = code != kFileTypeActionCode && !ex.Folder.empty() &&
                                PathWithinFolder(app.Sides[static_cast<size_t>(1 - a)].CurrentPath, ex.Folder);
        const auto count = std::min<size_t>(static_cast<size_t>(std::max(s.LastEntry, 0)) + 1, s.DirEntries.size());
        std::vector<DirEntry> listing(s.DirEntries.begin(), s.DirEntries.begin() + static_cast<std::ptrdiff_t>(count));
        if (code == kExternalCommandCode) {
            if (app.Host) app.Host->Pause(500);  // the batch may still hold the files
            CallIf(app, p.ReselectRememberedNames);
        }
        if (code == kFileTypeActionCode) app.BatchMode = kTrue;
        if (CommandExtractsMembers(code) && !((code == 4 || code == 6) && IsImageView(app, a)))
            DeleteExtracted(app, ex, keepCopies);
        std::copy(listing.begin(), listing.end(), s.DirEntries.begin());
        if (code == kFileTypeActionCode) {
            CallIf(app, p.ReselectRememberedNames);
            if (app.OpenedEntry >= 0 && app.OpenedEntry <= s.LastEntry &&
                static_cast<size_t>(app.OpenedEntry) < s.DirEntries.size()) {
                s.DirEntries[static_cast<size_t>(app.OpenedEntry)].Selected = kFalse;
                app.SelectionChanged = kTrue;
            }
        }
        Redraw(app);
    }
    s.CurrentPath = app.SavedPath;
    if (app.Host) app.Host->SetPathBoxText(a, s.CurrentPath);
}

void SyncScrollBars(App& app) {
    if (!app.Host) return;
    const int16_t active = app.ActiveSide;
    for (int side = 0; side < 2; ++side) {
        const SideState& s = app.Sides[static_cast<size_t>(side)];
        const ScrollBarState v = app.Host->VerticalScroll(side);
        if (s.TopLine < v.Max && s.TopLine != v.Value) app.Host->SetVerticalScrollValue(side, s.TopLine);
        const ScrollBarState h = app.Host->HorizontalScroll(side);
        if (s.HScrollPos < h.Max && s.HScrollPos != h.Value) app.Host->SetHorizontalScrollValue(side, s.HScrollPos);
    }
    app.ActiveSide = active;
}

bool PathBoxDiffers(const App& app, int side) {
    return UpperCase(app.Sides[static_cast<size_t>(side)].CurrentPath) != UpperCase(app.Host->PathBoxText(side));
}

void CheckPaths(App& app, int code) {
    if (!app.Host) return;
    const bool differs = PathBoxDiffers(app, 0) || PathBoxDiffers(app, 1);
    if (!differs) return;
    if (IsSet(app.Opt.TestMode) && app.CommandDepth == 0) {
        app.Host->ShowMessage("Path problem with command " + IndexText(code) + "\r" + app.Sides[0].CurrentPath +
                              " :(Left Path)<>(Left Display): " + app.Host->PathBoxText(0) + "\r" +
                              app.Sides[1].CurrentPath + " :(Right Path)<>(RightDisplay): " +
                              app.Host->PathBoxText(1));
    }
    CallIf(app, app.Procs.ReReadCurrentWindow);
    CallIf(app, app.Procs.ReReadOtherWindow);
}

}  // namespace

bool CommandExtractsMembers(int code) {
    switch (code) {
        case 4: case 6: case 11: case 14: case 16: case 32: case 35: case 41: case 45: case 56:
        case 58: case 83: case kExternalCommandCode: case kFileTypeActionCode:
            return true;
        default:
            return false;
    }
}

std::string CommandNotAvailableText(const App& app, int code) {
    std::string what;
    if (code == kExternalCommandCode)
        what = "External Command";
    else if (code == kFileTypeActionCode)
        what = "Filetype";
    else if (code >= 0 && code < kCommandNameSlots && !app.CommandNames[static_cast<size_t>(code)].empty())
        what = app.CommandNames[static_cast<size_t>(code)];
    else
        what = "Command" + IndexText(code);
    return what + " is not available in this version";
}

void ExecuteCommand(App& app, int16_t code, int16_t index) {
    // 1. Refusal.
    if (IsSet(app.TetrisRunning)) return;
    if (code != 84 && ((app.Host && app.Host->OutputListVisible()) || IsSet(app.CommandBusy))) return;

    // 2. Start.
    app.ClustersNeeded = {0, 0};
    ++app.CommandDepth;
    app.ExtractToDestination = kFalse;
    if (IsSet(app.Opt.TestMode)) LogStart(app, code, index);
    app.RequestText.clear();
    app.CommandBusy = kTrue;
    ResetPerCommandState(app);
    if (code != 44) RememberSelection(app);
    Extraction ex;
    ex.ExtractedBefore = app.ArchiveMembersExtracted;
    if (code == kFileTypeActionCode && IsArchiveView(app, app.ActiveSide) && app.Procs.RunFileTypeProgram) {
        // The file-type action works on the opened member alone.
        app.ArchiveMembersExtracted = kTrue;
        UnselectAll(app);
        SideState& s = Active(app);
        if (app.OpenedEntry >= 0 && static_cast<size_t>(app.OpenedEntry) < s.DirEntries.size())
            s.DirEntries[static_cast<size_t>(app.OpenedEntry)].Selected = kTrue;
    }

    // 3. Extraction first.
    ExtractFirst(app, code, index, ex);

    // 4. The handler.
    app.LastCommandCode = code;
    if (!ex.Skipped) RunHandler(app, code, index);

    // 5. Putting an archive listing back.
    if (IsArchiveView(app, app.ActiveSide) && IsSet(app.ArchiveMembersExtracted) && !IsSet(app.ExtractToDestination))
        PutArchiveListingBack(app, code, ex);

    // 6. The members went straight to the destination.
    if (IsSet(app.ExtractToDestination)) {
        Active(app).CurrentPath = app.SavedPath;
        if (app.Host) app.Host->SetPathBoxText(app.ActiveSide, app.SavedPath);
    }
    // Copies this call made are never left behind when the listing was not put back here.
    DeleteExtracted(app, ex, false);

    // 7. Closing.
    app.ScrollSyncing = kTrue;
    app.BatchMode = kFalse;
    app.DialogShown = kFalse;
    SyncScrollBars(app);
    app.ScrollSyncing = kFalse;
    if (!IsSet(app.TetrisRunning)) app.CommandBusy = kFalse;
    if (app.Host) app.Host->KeepWindowInBack();
    if (IsSet(app.Opt.TestMode)) LogEnd(app, code, index);
    app.RequestText.clear();
    app.CommandArgument.clear();
    app.CommandHasArgument = kFalse;
    --app.CommandDepth;
    CheckPaths(app, code);
}

}  // namespace zarvik
