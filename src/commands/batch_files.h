#pragma once
// Temporary batch files with their hidden markers, the runs of programs and batches, and
// the provider of the external-commands interface that offers them to the other floors.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/external_commands.h"

namespace zarvik {

class FormForce;

// The number of a batch name at a time of day (seconds since midnight): 0 to 99999,
// advancing about 11.6 per second.
int32_t BatchNumberAt(double timeOfDay);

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
    void RunAndWait(std::string& command, int16_t style) override;
    int16_t RunProgram(std::string_view command, int16_t style) override;
    void RunCommandBatch(int16_t button, int16_t pause) override;
    void AddTextToList(std::string_view text) override;
    void ExecuteExternalCommand(int16_t button) override;

    // The waiting window, made on first use.
    FormForce* Force() { return force_.get(); }

private:
    // Starts the argument vector; the process is remembered so that it is reaped. The
    // process id, or nullopt when nothing could be started.
    std::optional<int> Start(std::vector<std::string> argv, bool inputFromNull);
    void ReapFinished();
    // True while a process that Start gave has not ended.
    bool Running(int pid) const;
    std::vector<int> running_;
    std::unique_ptr<FormForce> force_;
};

}  // namespace zarvik
