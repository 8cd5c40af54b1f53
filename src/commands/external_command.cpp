#include "commands/external_command.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "app/app.h"
#include "shared/button_def.h"
#include "commands/dispatch_steps.h"
#include "commands/placeholders.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/work_list.h"
#include "shared/debuglog.h"
#include "shared/network.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr size_t kMaxListLines = 30000;
constexpr int kUserAbortedText = 519;

// Cuts the first occurrence of a marker out of the text; true when there was one.
bool CutMarker(std::string& text, std::string_view marker) {
    const size_t at = text.find(marker);
    if (at == std::string::npos) return false;
    text.erase(at, marker.size());
    return true;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The output list of one run, kept in marked form beside the lines the user sees.
class RunList {
public:
    explicit RunList(App& app) : app_(app) {}
    void Add(std::string_view markedText) {
        for (std::string& line : SplitMarkedLines(markedText)) marked_.push_back(std::move(line));
    }
    size_t Size() const { return marked_.size(); }
    // Shows the lines in the output list and hands their marked form to the batch runner.
    void Publish() {
        std::vector<std::string> plain;
        plain.reserve(marked_.size());
        for (const std::string& line : marked_) plain.push_back(UnmarkedText(line));
        app_.ListArguments = marked_;
        app_.Main->ShowOutputList(plain);
    }
private:
    App& app_;
    std::vector<std::string> marked_;
};

// A requester line: the answer of its requester, or the one given in the first pass.
std::string RequesterAnswer(App& app, const ButtonDef& def, std::string_view line, std::string& lineResult) {
    if (!lineResult.empty()) {
        SetRequestText(app, lineResult);
        return app.RequestText;
    }
    app.CommandHasArgument = -1;
    app.RequesterInCommand = -1;
    // "*!REQUESTER " names the requester file; "*??*" marks a requester of the bank.
    app.CommandArgument = std::string(line.substr(std::min<size_t>(line.starts_with("*??*") ? 4 : 12, line.size())));
    if (!def.Lines[0].starts_with("*??*")) {
        ClearRequestText(app);
        app.RequesterDialogs->RunRequester(0);
        lineResult = app.RequestText;
    } else {
        lineResult = app.RequesterResult;
        SetRequestText(app, app.RequesterResult);
    }
    app.CommandHasArgument = 0;
    app.RequesterInCommand = 0;
    return app.RequestText;
}

}  // namespace

void ExecuteExternalCommand(App& app, int16_t button) {
    const size_t index = static_cast<size_t>(std::max<int16_t>(button, 0));
    if (index >= app.Opt.Buttons.size()) return;
    const ButtonDef def = app.Opt.Buttons[index][static_cast<size_t>(app.ExecBank & 1)];

    // 1. The state of the run.
    app.ExternalCommandRunning = -1;
    SetCancelAll(app, 0);
    PlaceholderRun run;
    run.Button = button;
    run.Flags = def.Flags;
    std::array<std::string, kButtonLines> lineResults;
    bool doAll = (def.Flags & kButtonDoAllFiles) != 0;
    Flag pause = (def.Flags & kButtonPause) != 0 ? kTrue : kFalse;
    bool dryRun = false;
    app.CmdDirectCalls = (def.Flags & kButtonDirectCalls) != 0 ? kTrue : kFalse;
    const int16_t savedShortNames = app.Opt.UseDOS83Names;
    UseShortNames(app.Opt, (def.Flags & kButtonShortNames) != 0 ? 1 : 0);
    run.Recursive = (def.Flags & kButtonRecursiveDirs) != 0;
    if (run.Recursive) {
        // The walk of the file operations: a link is a file of its own, never walked into,
        // and the ticked filter leaves out what it does not match.
        CollectSelectionForOperation(app);
        SetCopyListCursor(app, 0);
        run.Listed.emplace(ListedEntries(app.CopyList, app.CopyListLast));
        // The first pass starts on the first file, as every later one does: a pass that takes
        // its file without moving on is moved past it, and a cursor still on the folders before
        // it would give that file twice.
        NextStandingFile(app, run);
    }
    const bool listWasShown = app.Main->OutputListVisible();

    // 2. The header: drive and directory.
    RunList list(app);
    run.EmitLine = [&list](const std::string& line) { list.Add(line); };
    list.Add("echo off");
    const int16_t workSide = (def.Flags & kButtonCdDestination) != 0 ? static_cast<int16_t>(1 - app.ActiveSide)
                                                                     : app.ActiveSide;
    const std::string workDir = app.Sides[static_cast<size_t>(workSide)].CurrentPath;
    ChangeDirectory(workDir);
    std::string uncPath = workDir;
    std::string uncDrive = "  ";
    bool uncMapped = false;
    if (workDir.starts_with("\\\\")) uncMapped = MapNetworkDrive(app, uncPath, uncDrive, 0) != 0;
    if (uncMapped) {
        const std::string letter = UpperCase(uncDrive.substr(0, 1));
        list.Add(letter + ":");
        list.Add("cd " + MarkArgument(letter + ":\\" + (uncPath.starts_with("\\") ? uncPath.substr(1) : uncPath)));
    } else {
        list.Add(workDir.substr(0, 1) + ":");
        // One argument, so that no byte of the directory's name ends the line or runs.
        std::string shortDir = WithoutMarks(app.ExternalCommands->ShortPath(workDir));
        list.Add("CD " + MarkArgument(QuoteIfBlank(shortDir)));
    }

    // 3. The passes.
    const int watchButton = static_cast<int>(std::floor(NumberValue(app.Opt.WatchButton)));
    bool more = false;
    do {
        const int32_t firstSelected = FirstSelected(app, 0);
        const int32_t cursor = app.CopyListCursor;
        for (size_t n = 0; n < kButtonLines; ++n) {
            std::string line = def.Lines[n];
            if (watchButton == button && (StartsWithNoCase(line, "***FILTER:") || StartsWithNoCase(line, "***REMOTE")))
                line.clear();
            if (line.starts_with("*??*") || StartsWithNoCase(line, "*!REQUESTER")) {
                std::string answer = RequesterAnswer(app, def, line, lineResults[n]);
                if (CutMarker(answer, "*DOALLFILES*")) doAll = true;
                if (CutMarker(answer, "*PAUSE*")) pause = kTrue;
                if (CutMarker(answer, "*TESTMODE*")) dryRun = true;
                SetRequestText(app, answer);
                if (answer.empty()) SetUserAbort(app, -1);
                ReplaceAll(answer, "*!*", "\r\n");
                line = answer;
            }
            if (line.empty()) continue;
            list.Add(ResolvePath(app, ExpandBraces(app, run, line)));
        }
        if (run.FileMark) {
            if (run.Recursive) {
                if (app.CopyListCursor == cursor) SetCopyListCursor(app, cursor + 1);
            } else if (firstSelected >= 0 && FirstSelected(app, 0) == firstSelected) {
                SetEntrySelected(app, app.ActiveSide, firstSelected, 0);
                MarkSelectionChanged(app);
            }
        }
        // Events first: whatever they change is seen by the look for the next file.
        if (app.Windows != nullptr) app.Windows->DoEvents();
        more = (run.Recursive ? NextStandingFile(app, run) : FirstSelected(app, 0)) >= 0;
        if (list.Size() > kMaxListLines) {
            MessageBox(app, "Too many commands\rPlease repeat command after checking unprocessed files.\r"
                            "Sorry for inconvenience!");
            more = false;
        }
    } while (more && doAll && !IsSet(app.UserAbort) && run.FileMark);
    list.Publish();
    // What changed since the list was made is named, never given to the command.
    if (!run.LeftOut.empty()) {
        std::string named;
        for (const std::string& line : run.LeftOut) named += "\r" + ui::ControlPictures(line);
        MessageBox(app, "Left out:" + named, ui::mb::Exclamation);
    }

    const bool aborted = IsSet(app.UserAbort);
    bool batchRan = false;
    if (aborted) {
        // 4. An empty requester answer: nothing runs.
        app.Main->SetStatusText(app.Language.Text(kUserAbortedText));
        if (app.Windows != nullptr) app.Windows->DoEvents();
    } else {
        // 5. The windows show the changed selections.
        if (run.Recursive) UnselectActiveSide(app);
        // 6. Whether the runner waits.
        app.CommandWaits = (def.Flags & kButtonWait) != 0 ? kTrue : kFalse;
        if (IsArchiveView(app, app.ActiveSide) && app.Opt.KeepExtracted == 0) app.CommandWaits = kTrue;
        // 7. The run.
        if (!IsSet(app.CancelAll) && !dryRun) {
            if (app.Opt.TestMode == 1) {
                DebugLog(app, "Executing external command:", 0);
                for (const std::string& line : app.Main->OutputListLines()) DebugLog(app, line, 1);
            }
            // The list is the batch buffer, not a result to look at: while it is shown the
            // dispatcher refuses every command, the "*!" lines of the batch among them.
            if (!listWasShown) app.Main->HideOutputList();
            app.ExternalCommands->RunCommandBatch(button, pause);
            batchRan = true;
        }
        if (!dryRun && !listWasShown) app.Main->HideOutputList();
    }

    // 8. Options back; the windows re-read.
    UseShortNames(app.Opt, savedShortNames);
    if (!aborted) {
        if ((def.Flags & kButtonReReadSource) != 0) ReReadCurrentWindow(app);
        if ((def.Flags & kButtonReReadDestination) != 0) ReReadOtherWindow(app);
    }
    if (uncMapped && !batchRan) MapNetworkDrive(app, uncPath, uncDrive, 1);

    // 9.
    ChangeDirectory(ResolvePath(app, "ZARVIK:\\"));
    app.ExternalCommandRunning = 0;
}

namespace {

void ExternalCommandRow(App& app, int16_t index) { app.ExternalCommands->ExecuteExternalCommand(index); }

const CommandRow kExternalCommandRows[] = {
    CommandRow{.Code = kExternalCommandCode, .Name = "External Command", .NeedsSelection = false,
               .ExtractsMembers = true, .Provider = CommandProvider::ExternalCommands,
               .Handler = ExternalCommandRow},  // the button index
};

}  // namespace

bool RegisterExternalCommandRows(CommandRegistry& rows) { return rows.Register(kExternalCommandRows); }

}  // namespace zarvik
