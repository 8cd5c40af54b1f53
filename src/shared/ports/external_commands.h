#pragma once
// The external command interpreter, brace placeholders, batch files and program runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/batch_end.h"
#include "shared/ports/port.h"

namespace zarvik {

// Window styles of a start: a normal window with the focus, or none to be seen.
inline constexpr int16_t kStyleNormalFocus = 1;
inline constexpr int16_t kStyleMinimizedNoFocus = 7;

// Whose a batch is: the user's (a button, a command, the archive window), or one the program
// writes for its own work (an archiver program that lists or extracts), of which the user
// ran none and is told nothing about how it runs.
enum class BatchFor : uint8_t { User, OwnWork };

class ExternalCommandsPort : public Port {
public:
    explicit ExternalCommandsPort(App& app) : Port("External commands"), app_(app) {}
    // The short (8.3) form of a path, without quotes.
    virtual std::string ShortPath(std::string_view path) = 0;
    // A new batch file in the temporary directory with its hidden marker; its name without
    // directory and extension ("ZRV" and digits), or empty when none could be made.
    virtual std::string CreateTempBatchFile() = 0;
    // Writes the lines into the batch made by CreateTempBatchFile.
    virtual bool WriteTempBatchFile(std::string_view name, const std::vector<std::string>& lines) = 0;
    // Deletes the finished batches and their markers.
    virtual void CleanTempBatchFiles() = 0;
    // Runs a batch and, when `CommandWaits` asks for it, waits for its marker. False when the
    // batch could not be started, or the file it was awaited for did not come.
    virtual bool RunBatchFile(std::string_view batchPath, std::string_view name, int16_t style) = 0;
    // Runs a batch and waits for its marker.
    virtual bool RunBatchFileAndWait(std::string_view batchPath, std::string_view name, int16_t style) = 0;
    // Runs a batch and waits for its marker when `wait` says so (which `CommandWaits` keeps).
    virtual bool RunBatchFileWaiting(std::string_view batchPath, std::string_view name, int16_t style, bool wait) = 0;
    // Runs a batch and waits for its end. What the batch did is told to nobody: the caller
    // names what it left undone, with its exit status and last lines where it ran without a
    // window. (The other runs tell the user themselves of a batch that failed without one.)
    virtual BatchEnd RunBatchFileFollowed(std::string_view batchPath, std::string_view name, int16_t style,
                                          BatchFor forWhom) = 0;
    // Starts a program and waits until it ends; the command is trimmed in place.
    virtual void RunAndWait(std::string& command, int16_t style) = 0;
    // Starts a program without waiting: -1 when it could not be started, else 0.
    virtual int16_t RunProgram(std::string_view command, int16_t style) = 0;
    // Runs the output list from its fourth line on: batches of plain lines, "*!" lines as
    // internal commands.
    virtual void RunCommandBatch(int16_t button, int16_t pause) = 0;
    // Adds a text to the output list, one list line per line of text.
    virtual void AddTextToList(std::string_view text) = 0;
    // Expands and runs the command lines of button `button` in layer `ExecBank`.
    virtual void ExecuteExternalCommand(int16_t button) = 0;
protected:
    App& app_;
};

}  // namespace zarvik
