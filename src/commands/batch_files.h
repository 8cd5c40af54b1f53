#pragma once
// Temporary batch files with their hidden markers, the runs of programs and batches, and
// the provider of the external-commands interface that offers them to the other floors.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "shared/ports/external_commands.h"

namespace zarvik {

class FormForce;

// The number of a batch name at a time of day (seconds since midnight): 0 to 99999,
// advancing about 11.6 per second.
int32_t BatchNumberAt(double timeOfDay);

// What the user is told when the batch of the name could not be written whole.
std::string BatchNotWritten(const App& app, std::string_view name);

// How the output list's command lines (from index 3 on) fall into batches and internal
// commands: each step is a batch of plain lines or one "*!" line.
struct BatchStep {
    bool Internal = false;
    std::vector<std::string> Lines;  // the plain lines, or the one "*!" line
};
std::vector<BatchStep> SplitCommandList(const std::vector<std::string>& list);

class ExternalCommandsProvider : public ExternalCommandsPort {
public:
    explicit ExternalCommandsProvider(App& app);
    ~ExternalCommandsProvider() override;

    std::string ShortPath(std::string_view path) override;
    std::string CreateTempBatchFile() override;
    bool WriteTempBatchFile(std::string_view name, const std::vector<std::string>& lines) override;
    void CleanTempBatchFiles() override;
    bool RunBatchFile(std::string_view batchPath, std::string_view name, int16_t style) override;
    bool RunBatchFileAndWait(std::string_view batchPath, std::string_view name, int16_t style) override;
    bool RunBatchFileWaiting(std::string_view batchPath, std::string_view name, int16_t style, bool wait) override;
    BatchEnd RunBatchFileFollowed(std::string_view batchPath, std::string_view name, int16_t style,
                                  BatchFor forWhom) override;
    void RunAndWait(std::string& command, int16_t style) override;
    int16_t RunProgram(std::string_view command, int16_t style) override;
    void RunCommandBatch(int16_t button, int16_t pause) override;
    void AddTextToList(std::string_view text) override;
    void ExecuteExternalCommand(int16_t button) override;

    // The waiting window, made on first use.
    FormForce* Force() { return force_.get(); }

private:
    // A batch's run: the process started for it (its shell, or the terminal that runs it) and,
    // in a terminal, the id of the shell that took the batch's start mark.
    struct BatchRun {
        std::optional<platform::ChildProcess> Process;
        std::optional<int> Shell;
    };
    // A batch without a window that was left running: its end is looked for later.
    struct FollowedBatch {
        std::string Name;
        platform::ChildProcess Shell;
        std::string Who;  // how the report names it
    };
    // Starts the argument vector in the current directory (or the program's own where that
    // cannot be entered), its output (with its errors) into the file when one is named;
    // nullopt when nothing could be started.
    std::optional<platform::ChildProcess> Start(std::vector<std::string> argv, bool inputFromNull,
                                                const std::string& outputHostPath = {});
    // Runs the batch as RunBatchFile does; `end` gets what is known of its end. A waited batch
    // without a window whose marker is its last line (`toTheEnd`) is waited for until its
    // shell has ended, unless the user stops waiting; a batch without a window that runs on
    // is followed, and its failure reported as `who` once it has ended. Only of a batch the user
    // runs does the status line say that it runs without a window.
    bool Run(std::string_view batchPath, std::string_view name, int16_t style, bool toTheEnd, BatchEnd& end,
             std::string_view who, BatchFor forWhom = BatchFor::User);
    // Runs the batch and tells the user when it failed without a window.
    bool RunAndReport(std::string_view batchPath, std::string_view name, int16_t style, bool toTheEnd,
                      std::string_view who);
    // The exit status and last lines of a batch without a window whose shell has ended; its
    // output file goes.
    BatchEnd EndOf(std::string_view name, platform::ChildProcess& shell);
    // Reports the followed batches that have ended since and failed.
    void ReportFollowedEnds();
    // Starts the batch in the terminal and waits until it has started there or the terminal
    // has ended. What went wrong when the terminal could not be started, or ended without
    // starting the batch, which then cannot start any more; else nullopt, with `run` filled.
    std::optional<std::string> StartInTerminal(const std::vector<std::string>& terminal, const std::string& comspec,
                                               const std::string& hostScript, std::string_view name, BatchRun& run);
    // The process id the batch's start mark holds, once it is written whole.
    std::optional<int> StartedShell(std::string_view name) const;
    // Lets window events run meanwhile, where there is a window system.
    void Pause(int milliseconds, const std::function<bool()>& over = {});
    std::unique_ptr<FormForce> force_;
    std::vector<FollowedBatch> followed_;
    bool reporting_ = false;
};

}  // namespace zarvik
