#include "commands/batch_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "app/app.h"
#include "shared/button_def.h"
#include "commands/command_table.h"
#include "commands/dispatch_steps.h"
#include "commands/external_command.h"
#include "commands/placeholders.h"
#include "commands/form_force.h"
#include "commands/shell_script.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "shared/form_placement.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int32_t kBatchNumbers = 100000;

std::string_view TrimCommand(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string MarkerPath(const App& app, std::string_view name) {
    return JoinPath(app.Opt.TempDir, std::string(name) + ".ind");
}
std::string BatchPath(const App& app, std::string_view name) {
    return JoinPath(app.Opt.TempDir, std::string(name) + ".bat");
}
// What a batch without a window printed, standard error with it.
std::string OutputPath(const App& app, std::string_view name) {
    return JoinPath(app.Opt.TempDir, std::string(name) + ".out");
}
// Taken by the shell that runs the batch, with its process id: a batch runs once, and its
// start shows.
std::string StartMarkPath(const App& app, std::string_view name) {
    return JoinPath(app.Opt.TempDir, std::string(name) + ".run");
}

// What a terminal runs ("$1" the start mark, "$2" the shell, "$3" the batch): the start
// mark is taken, and the batch's shell started in this shell's place, so that the mark holds
// its process id. A start that finds the mark taken, or the batch gone (it has run), ends
// without running anything.
constexpr std::string_view kTakeStartMark =
    "[ -e \"$3\" ] || exit 0; set -C; { echo $$ > \"$1\"; } 2>/dev/null || exit 0; shift; exec \"$@\"";
// How often the start in a terminal is looked for.
constexpr int kStartPollMs = 20;
// How a report names a batch whose commands it does not know.
constexpr std::string_view kTheBatch = "The batch";

bool IsHidden(std::string_view path, bool& exists) {
    const auto attributes = platform::GetFileAttributes(path);
    exists = attributes.has_value();
    return exists && (*attributes & platform::kAttrHidden) != 0;
}

bool NonEmptyFile(std::string_view path) {
    const auto info = platform::GetFileInfo(path);
    return info && !(info->Attributes & platform::kAttrDirectory) && info->Size > 0;
}

// The first word of a command line as the shell reads it: its quotes dropped, and the
// character after a backslash taken as it stands (a quoted path holding a "'" goes on as
// "'\''").
std::string FirstWord(std::string_view command) {
    std::string word;
    char quote = 0;
    const std::string_view text = TrimCommand(command);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool escapes = c == '\\' && i + 1 < text.size() && quote != '\'' &&
                             (quote == 0 || std::string_view("\"\\$`").find(text[i + 1]) != std::string_view::npos);
        if (escapes) {
            word += text[++i];
        } else if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ' ' || c == '\t') {
            break;
        } else {
            word += c;
        }
    }
    return word;
}

// How a report names the batch of these command lines: by the one whose exit status the
// batch ends with.
std::string CommandsNamed(const std::vector<std::string>& lines) {
    if (lines.empty()) return std::string(kTheBatch);
    const std::string last = UnmarkedText(lines.back());
    return lines.size() == 1 ? "The command \"" + last + "\"" : "The batch ending in \"" + last + "\"";
}

}  // namespace

std::string BatchNotWritten(const App& app, std::string_view name) {
    return "The batch file " + BatchPath(app, name) + " could not be written";
}

int32_t BatchNumberAt(double timeOfDay) {
    const double day = timeOfDay / 86400.0 * 10.0;
    return static_cast<int32_t>((day - std::floor(day)) * kBatchNumbers) % kBatchNumbers;
}

std::vector<BatchStep> SplitCommandList(const std::vector<std::string>& list) {
    std::vector<BatchStep> steps;
    for (size_t i = 3; i < list.size(); ++i) {
        const bool internal = list[i].starts_with("*!");
        if (internal || steps.empty() || steps.back().Internal) steps.push_back({internal, {}});
        steps.back().Lines.push_back(list[i]);
    }
    return steps;
}

ExternalCommandsProvider::ExternalCommandsProvider(App& app) : ExternalCommandsPort(app) {}
ExternalCommandsProvider::~ExternalCommandsProvider() = default;

// The host keeps long names only: the path is its own short form.
std::string ExternalCommandsProvider::ShortPath(std::string_view path) { return std::string(path); }

void ExternalCommandsProvider::CleanTempBatchFiles() {
    std::vector<platform::FindData> found;
    if (!platform::FindFiles(app_.Opt.TempDir, "ZRV*.ind", found, false)) return;
    for (const platform::FindData& f : found) {
        if (f.Attributes & platform::kAttrHidden) continue;  // still running
        const std::string name = f.Name.substr(0, f.Name.size() - 4);
        platform::DeleteFile(JoinPath(app_.Opt.TempDir, f.Name));
        platform::DeleteFile(BatchPath(app_, name));
        platform::DeleteFile(JoinPath(app_.Opt.TempDir, name + ".pif"));
        platform::DeleteFile(StartMarkPath(app_, name));
    }
    // The output of a batch without a window whose end this run no longer follows (it ended
    // before this run did): its batch file has gone with it.
    found.clear();
    if (!platform::FindFiles(app_.Opt.TempDir, "ZRV*.out", found, false)) return;
    for (const platform::FindData& f : found) {
        const std::string name = f.Name.substr(0, f.Name.size() - 4);
        const bool followed = std::any_of(followed_.begin(), followed_.end(),
                                          [&](const FollowedBatch& b) { return EqualsNoCase(b.Name, name); });
        if (!followed && !platform::PathExists(BatchPath(app_, name))) platform::DeleteFile(JoinPath(app_.Opt.TempDir, f.Name));
    }
}

// The name follows the time of day; this run's own count keeps two batches of one second
// apart, and a name whose marker or batch exists is passed over, so that a running batch is
// never written over.
std::string ExternalCommandsProvider::CreateTempBatchFile() {
    CleanTempBatchFiles();
    const int32_t start = BatchNumberAt(app_.Clock->TimeOfDay()) + static_cast<int32_t>(app_.BatchCounter++);
    for (int32_t i = 0; i < kBatchNumbers; ++i) {
        const std::string name = "ZRV" + std::to_string((start + i) % kBatchNumbers);
        platform::File marker;
        if (!marker.Open(MarkerPath(app_, name), platform::File::Mode::CreateNew, platform::File::Links::Refuse))
            continue;
        marker.Close();
        platform::File batch;
        if (!batch.Open(BatchPath(app_, name), platform::File::Mode::CreateNew, platform::File::Links::Refuse)) {
            platform::DeleteFile(MarkerPath(app_, name));
            continue;
        }
        platform::SetFileAttributes(MarkerPath(app_, name), platform::kAttrHidden);
        platform::DeleteFile(StartMarkPath(app_, name));  // left by a batch that was killed
        return name;
    }
    return {};
}

bool ExternalCommandsProvider::WriteTempBatchFile(std::string_view name, const std::vector<std::string>& lines) {
    platform::File batch;
    if (!batch.Open(BatchPath(app_, name), platform::File::Mode::CreateAlways, platform::File::Links::Refuse))
        return false;
    const std::string script = BatchScriptOf(lines);
    if (batch.Write(script.data(), script.size()) == static_cast<int64_t>(script.size())) return true;
    // A batch the disk took only in part would run its first lines without the rest, and its
    // last one cut off anywhere: it goes, and its marker shows that nothing runs.
    batch.Close();
    platform::DeleteFile(BatchPath(app_, name));
    platform::SetFileAttributes(MarkerPath(app_, name), platform::kAttrNormal);
    return false;
}

std::optional<platform::ChildProcess> ExternalCommandsProvider::Start(std::vector<std::string> argv,
                                                                    bool inputFromNull,
                                                                    const std::string& outputHostPath) {
    platform::StartRequest request{std::move(argv), {}, inputFromNull, !outputHostPath.empty()};
    if (const auto cwd = platform::ToHostPath(platform::GetCurrentDirectory())) request.HostDirectory = *cwd;
    auto started = platform::StartProcess(request, outputHostPath);
    if (!started && !request.HostDirectory.empty()) {
        request.HostDirectory.clear();
        started = platform::StartProcess(request, outputHostPath);
    }
    return started;
}

void ExternalCommandsProvider::Pause(int milliseconds, const std::function<bool()>& over) {
    if (app_.Windows != nullptr)
        PauseWithEvents(app_, milliseconds, over);
    else
        app_.Clock->Sleep(milliseconds);
}

std::optional<std::string> ExternalCommandsProvider::StartInTerminal(const std::vector<std::string>& terminal,
                                                                     const std::string& comspec,
                                                                     const std::string& hostScript,
                                                                     std::string_view name, BatchRun& run) {
    const std::string failed = "The terminal program " + terminal.front() + " could not ";
    const auto startMark = platform::ToHostPath(StartMarkPath(app_, name));
    if (!startMark) return failed + "be given the batch";
    std::vector<std::string> argv = terminal;
    argv.insert(argv.end(), {"/bin/sh", "-c", std::string(kTakeStartMark), "zarvik", *startMark, comspec, hostScript});
    run.Process = Start(std::move(argv), false);
    if (!run.Process) return failed + "be started";
    for (;;) {
        if ((run.Shell = StartedShell(name))) return std::nullopt;
        if (const auto code = run.Process->ExitCode()) {
            // Ended without a start: a terminal that hands its command to another process
            // returns at once, and successfully; one that could not open says so by its status.
            // One that ran the batch to its end (its mark gone with it) may return the batch's.
            if (*code == 0 || !platform::PathExists(BatchPath(app_, name))) return std::nullopt;
            // The mark is taken here before the batch runs without a window, so that a start
            // the terminal made after all cannot run it a second time; where it is taken
            // already, the batch has started.
            platform::File mark;
            if (!mark.Open(StartMarkPath(app_, name), platform::File::Mode::CreateNew, platform::File::Links::Refuse))
                return std::nullopt;
            run.Process.reset();
            return failed + "start (exit status " + std::to_string(*code) + ")";
        }
        if (force_ && force_->Reactivated) return std::nullopt;
        Pause(kStartPollMs);
    }
}

std::optional<int> ExternalCommandsProvider::StartedShell(std::string_view name) const {
    const auto text = platform::ReadWholeFile(StartMarkPath(app_, name), 64);
    if (!text || text->empty() || text->back() != '\n') return std::nullopt;
    int pid = 0;
    for (const char c : std::string_view(*text).substr(0, text->size() - 1)) {
        if (c < '0' || c > '9' || pid > 1'000'000'000 / 10) return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool ExternalCommandsProvider::Run(std::string_view batchPath, std::string_view name, int16_t style, bool toTheEnd,
                                   BatchEnd& end, std::string_view who, BatchFor forWhom) {
    ReportFollowedEnds();
    const std::string marker = MarkerPath(app_, name);
    const bool awaitFile = !app_.WaitForFile.empty();
    bool awaited = awaitFile;
    NoteDialogShown(app_);
    if (app_.Windows != nullptr) {
        if (!force_) {
            force_ = std::make_unique<FormForce>(app_, *app_.Windows);
            force_->TimerFollow.Tick = [this] { ReportFollowedEnds(); };
        }
        force_->Prepare(app_);
        force_->Show(false);
    }

    const std::string comspec = platform::GetEnv("COMSPEC").value_or("/bin/sh");
    const auto hostScript = platform::ToHostPath(batchPath);
    BatchRun run;
    bool quiet = style == kStyleMinimizedNoFocus;
    // A batch that is not there (it could not be written whole) is not started.
    const bool startable = hostScript && platform::PathExists(batchPath) && platform::FindProgram(comspec);
    if (startable && !quiet) {
        std::optional<std::string> failure;
        if (const auto terminal = platform::TerminalCommand())
            failure = StartInTerminal(*terminal, comspec, *hostScript, name, run);
        else
            failure = "No terminal program is installed (x-terminal-emulator, or ZARVIK_TERMINAL)";
        if (failure) {
            quiet = true;
            if (forWhom == BatchFor::User) app_.Main->SetStatusText(*failure + ": the batch runs without a window");
        }
    }
    // Without a window nobody sees what the batch prints: it is kept for the report.
    if (startable && quiet) {
        const auto output = platform::ToHostPath(OutputPath(app_, name));
        run.Process = Start({comspec, *hostScript}, true, output.value_or(std::string()));
    }
    if (!run.Process) {
        if (force_) force_->Hide();
        platform::SetFileAttributes(marker, platform::kAttrNormal);
        return false;
    }
    bool ran = true;

    const auto reactivated = [this] { return force_ && force_->Reactivated; };
    if (IsSet(app_.CommandWaits)) {
        // The poll's interval bounds how long an end goes unseen: a batch that has ended (a
        // lister that refused its archive at once) is not waited for to the interval's end.
        const auto shellEnded = [&] {
            return quiet ? run.Process->ExitCode().has_value() : run.Shell && !platform::ProcessRuns(*run.Shell);
        };
        for (;;) {
            Pause(app_.Opt.DOSDelay, shellEnded);
            if (awaited && NonEmptyFile(app_.WaitForFile)) awaited = false;
            bool exists = false;
            const bool hidden = IsHidden(marker, exists);
            if (reactivated()) break;
            // The batch has ended once its shell has, whatever its lines did (a shell that
            // was killed never shows its marker): without a window the shell is the process
            // started here; in a terminal, the one that took the start mark.
            if (quiet ? run.Process->ExitCode().has_value() : !platform::ProcessRuns(run.Shell.value_or(0))) {
                if (quiet || run.Shell) break;
                run.Shell = StartedShell(name);
            }
            // A marker shown ends the wait; without a window, where the marker is the batch's
            // last line, the shell's end does, which comes right after it.
            if ((!exists || !hidden) && !(quiet && toTheEnd)) break;
        }
        // An awaited file that is still missing once the batch has ended will not come.
        if (awaited && !NonEmptyFile(app_.WaitForFile)) ran = false;
    }
    if (force_) force_->Hide();
    end.Ran = ran;
    if (quiet) {
        if (run.Process->ExitCode()) {
            end = EndOf(name, *run.Process);
            end.Ran = ran;
        } else {
            run.Process->ReapWhenItEnds();
            followed_.push_back({std::string(name), std::move(*run.Process), std::string(who)});
            if (force_) {
                force_->TimerFollow.SetInterval(std::max<int>(app_.Opt.DOSDelay, kStartPollMs));
                force_->TimerFollow.SetEnabled(true);
            }
        }
    }
    return ran;
}

BatchEnd ExternalCommandsProvider::EndOf(std::string_view name, platform::ChildProcess& shell) {
    BatchEnd end;
    end.Windowless = true;
    end.ExitStatus = shell.ExitCode();
    const std::string output = OutputPath(app_, name);
    // Only the end of a long output is read: the last lines are what is shown.
    constexpr int64_t kTailBytes = 8192;
    if (platform::File f; f.Open(output, platform::File::Mode::Read, platform::File::Links::Refuse)) {
        const int64_t size = f.Size();
        const int64_t from = std::max<int64_t>(0, size - kTailBytes);
        std::string bytes(static_cast<size_t>(size - from), '\0');
        const int64_t got = bytes.empty() ? 0 : f.ReadAt(from, bytes.data(), bytes.size());
        bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
        end.LastLines = LastPrintedLines(bytes, from == 0);
        // The pause's question is the batch's own, which nobody could answer.
        if (!end.LastLines.empty() && end.LastLines.back() == kPausePrompt) end.LastLines.pop_back();
    }
    platform::DeleteFile(output);
    return end;
}

void ExternalCommandsProvider::ReportFollowedEnds() {
    if (reporting_) return;
    // The ended ones leave the list before a report lets events run, which may come here again.
    std::vector<std::pair<BatchEnd, std::string>> ended;
    for (auto it = followed_.begin(); it != followed_.end();) {
        if (!it->Shell.ExitCode()) {
            ++it;
            continue;
        }
        ended.emplace_back(EndOf(it->Name, it->Shell), it->Who);
        it = followed_.erase(it);
    }
    if (followed_.empty() && force_) force_->TimerFollow.SetEnabled(false);
    reporting_ = true;
    for (const auto& [end, who] : ended)
        if (end.Failed()) MessageBox(app_, PrintedWithoutWindow(end, who));
    reporting_ = false;
}

bool ExternalCommandsProvider::RunAndReport(std::string_view batchPath, std::string_view name, int16_t style,
                                            bool toTheEnd, std::string_view who) {
    BatchEnd end;
    const bool ran = Run(batchPath, name, style, toTheEnd, end, who);
    if (end.Failed()) MessageBox(app_, PrintedWithoutWindow(end, who));
    return ran;
}

bool ExternalCommandsProvider::RunBatchFile(std::string_view batchPath, std::string_view name, int16_t style) {
    return RunAndReport(batchPath, name, style, true, kTheBatch);
}

bool ExternalCommandsProvider::RunBatchFileAndWait(std::string_view batchPath, std::string_view name, int16_t style) {
    return RunBatchFileWaiting(batchPath, name, style, true);
}

bool ExternalCommandsProvider::RunBatchFileWaiting(std::string_view batchPath, std::string_view name, int16_t style,
                                                   bool wait) {
    app_.CommandWaits = wait ? kTrue : kFalse;
    return RunBatchFile(batchPath, name, style);
}

BatchEnd ExternalCommandsProvider::RunBatchFileFollowed(std::string_view batchPath, std::string_view name,
                                                        int16_t style, BatchFor forWhom) {
    app_.CommandWaits = kTrue;
    BatchEnd end;
    end.Ran = Run(batchPath, name, style, true, end, kTheBatch, forWhom);
    return end;
}

void ExternalCommandsProvider::RunAndWait(std::string& command, int16_t /*style*/) {
    command = std::string(TrimCommand(command));
    const std::string comspec = platform::GetEnv("COMSPEC").value_or("/bin/sh");
    if (!platform::FindProgram(FirstWord(command))) {
        MessageBox(app_, app_.Language.Text(6));
        return;
    }
    platform::StartRequest request{{comspec, "-c", command}, {}, true};
    if (const auto cwd = platform::ToHostPath(platform::GetCurrentDirectory())) request.HostDirectory = *cwd;
    auto program = platform::StartProcess(request);
    if (!program) {
        MessageBox(app_, app_.Language.Text(6));
        return;
    }
    app_.Main->SetStatusText("Running external program ... Exit to continue ...");
    for (;;) {
        if (app_.Windows != nullptr) app_.Windows->DoEvents();
        if (program->ExitCode()) break;
        Pause(app_.Opt.WINDelay);
    }
}

int16_t ExternalCommandsProvider::RunProgram(std::string_view command, int16_t /*style*/) {
    if (!platform::FindProgram(FirstWord(command))) return kTrue;
    const std::string comspec = platform::GetEnv("COMSPEC").value_or("/bin/sh");
    // Nobody follows the program: it is reaped once it ends.
    return Start({comspec, "-c", std::string(TrimCommand(command))}, true) ? kFalse : kTrue;
}

void ExternalCommandsProvider::AddTextToList(std::string_view text) {
    SetBusyPointer(app_, true);
    std::vector<std::string> lines = app_.Main->OutputListLines();
    std::string rest(text);
    for (size_t cr = rest.find('\r'); cr != std::string::npos; cr = rest.find('\r')) {
        lines.push_back(rest.substr(0, cr));
        rest.erase(0, std::min(rest.size(), cr + 2));
    }
    for (size_t at = rest.find(kRegistryEndMark); at != std::string::npos; at = rest.find(kRegistryEndMark, at + 1))
        rest.replace(at, kRegistryEndMark.size(), "\r");
    lines.push_back(rest);
    app_.Main->ShowOutputList(lines);
    SetBusyPointer(app_, false);
}

void ExternalCommandsProvider::RunCommandBatch(int16_t button, int16_t pause) {
    // The lines that the interpreter expanded carry their file arguments marked; a line
    // changed since then is taken as it stands.
    std::vector<std::string> list = app_.Main->OutputListLines();
    if (list.size() <= 3) return;
    const std::vector<std::string> marked = app_.ListArguments;
    for (size_t i = 0; i < list.size() && i < marked.size(); ++i)
        if (UnmarkedText(marked[i]) == list[i]) list[i] = marked[i];
    const int32_t flags =
        button >= 0 && static_cast<size_t>(button) < app_.Opt.Buttons.size()
            ? app_.Opt.Buttons[static_cast<size_t>(button)][static_cast<size_t>(app_.ExecBank & 1)].Flags
            : 0;
    const bool archive = IsArchiveView(app_, app_.ActiveSide);
    const int16_t style = (flags & kButtonInvisible) && !archive ? kStyleMinimizedNoFocus : kStyleNormalFocus;

    const auto runBatch = [&](const std::vector<std::string>& commandLines, Flag waits) {
        const std::string name = CreateTempBatchFile();
        if (name.empty()) return true;
        const std::string markerLine = "attrib -h " + MarkArgument(MarkerPath(app_, name));
        std::vector<std::string> lines(list.begin(), list.begin() + 3);
        if (flags & kButtonClearHiddenAtOnce) lines.push_back(markerLine);
        lines.insert(lines.end(), commandLines.begin(), commandLines.end());
        if (IsSet(pause) || archive) lines.emplace_back("PAUSE");
        lines.push_back(markerLine);
        if (!WriteTempBatchFile(name, lines)) {
            MessageBox(app_, BatchNotWritten(app_, name));
            return false;
        }
        app_.CommandWaits = waits;
        // A marker shown at once lets the wait end while the batch runs on.
        RunAndReport(BatchPath(app_, name), name, style, (flags & kButtonClearHiddenAtOnce) == 0,
                     CommandsNamed(commandLines));
        return true;
    };

    const std::vector<BatchStep> steps = SplitCommandList(list);
    for (size_t i = 0; i < steps.size(); ++i) {
        CancelAllOnUserAbort(app_);
        if (IsSet(app_.CancelAll)) break;
        const BatchStep& step = steps[i];
        if (!step.Internal) {
            const bool last = i + 1 == steps.size();
            // What follows a batch that could not run is left out as well.
            if (!runBatch(step.Lines, !last || (flags & kButtonWait) || archive ? kTrue : kFalse)) break;
            continue;
        }
        // An internal command runs nested inside the one that runs the list.
        app_.CommandHasArgument = kTrue;
        app_.CommandArgument.clear();
        SetCommandBusy(app_, kFalse);
        ExecuteInternalCommand(app_, UnmarkedText(step.Lines.front()));
        SetCommandBusy(app_, kTrue);
        if (app_.Windows != nullptr) app_.Windows->DoEvents();
        app_.CommandHasArgument = kFalse;
    }
}

void ExternalCommandsProvider::ExecuteExternalCommand(int16_t button) { zarvik::ExecuteExternalCommand(app_, button); }

}  // namespace zarvik
