#pragma once
// Temporary batch files with their hidden markers, the runs of programs and batches, and
// the provider of the external-commands interface that offers them to the other floors.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/external_commands.h"

namespace zarvik {

class FormForce;

// The number of a batch name at a time of day (seconds since midnight): 0 to 99999,
// advancing about 11.6 per second.
int32_t BatchNumberAt(double timeOfDay);

// One line of a batch as the command interpreter runs it. The lines the program writes in
// the form the batch scheme defines are translated ("echo off" and drive lines vanish,
// "CD", "PAUSE" and the marker's "attrib -h" become their shell forms); every other line is
// the user's shell code and passes unchanged, but for its marked file arguments, which
// become quoted words. Empty for a line that vanishes.
std::string ShellLineOf(std::string_view markedLine);

// The whole script: a short preamble and the translated lines, each ended by a line feed.
std::string BatchScriptOf(const std::vector<std::string>& batchLines);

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
    void RunBatchFile(std::string_view batchPath, std::string_view name, int16_t style) override;
    void RunBatchFileAndWait(std::string_view batchPath, std::string_view name, int16_t style) override;
    void RunAndWait(std::string& command, int16_t style) override;
    int16_t RunProgram(std::string_view command, int16_t style) override;
    void RunCommandBatch(int16_t button, int16_t pause) override;
    void AddTextToList(std::string_view text) override;
    void ExecuteExternalCommand(int16_t button) override;

    // The waiting window, made on first use.
    FormForce* Force() { return force_.get(); }

private:
    // Starts the argument vector; the process is remembered so that it is reaped.
    bool Start(std::vector<std::string> argv, bool inputFromNull);
    void ReapFinished();
    std::vector<int> running_;
    std::unique_ptr<FormForce> force_;
};

}  // namespace zarvik
