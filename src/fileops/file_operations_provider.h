#pragma once
// The file operations as the rest of the program reaches them, and their command rows.
#include <memory>

#include "fileops/progress_window.h"
#include "shared/command_row.h"
#include "shared/ports/file_operations.h"
#include "shared/stand_ins.h"

namespace zarvik {

class FileOperationsProvider final : public FileOperationsPort {
public:
    // The window becomes the one the file operations run in.
    FileOperationsProvider(App& app, std::unique_ptr<ProgressWindow> window);
    ~FileOperationsProvider() override;
    bool MatchesFilter(std::string_view path, std::string_view filter, int prefix) override;
    bool MemberMatchesFilter(std::string_view name, double size, std::string_view filter) override;
    double CountDirectory(std::string_view path, int32_t row) override;
    bool ProgressWindowBuilt() const override { return window_->Built(); }
    // Outside any operation: asks as a command does, with no operation's name or listing.
    int16_t CheckOverwrite(std::string_view path) override;
    int16_t KillFile(std::string& path) override;
    void CountClustersNeeded(std::span<const CopyListEntry> entries) override;
    OperationOutcome RunOperation(FileOperation operation) override;
    void ShowOperationErrors(OperationOutcome& outcome) override;
    void InternalCompare() override;
    void InternalRename() override;
    void InternalCopy() override;
    void InternalMove() override;

private:
    std::unique_ptr<ProgressWindow> window_;
};

// The rows of the commands that build a work list and start an operation on it, and of those
// that change the selected rows where they are.
void RegisterFileOperationCommands(CommandRegistry& rows);

}  // namespace zarvik
