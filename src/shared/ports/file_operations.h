#pragma once
// The work list, the file filter language and the file operations.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fileops/fileops_state.h"
#include "shared/ports/port.h"

namespace zarvik {

class FileOperationsPort : public Port {
public:
    explicit FileOperationsPort(App& app) : Port("File operations"), app_(app) {}
    // The file at path passes the filter language (directories are not tested).
    virtual bool MatchesFilter(std::string_view path, std::string_view filter, int prefix) = 0;
    // The same test on a name and size that are not looked up (an archive member's).
    virtual bool MemberMatchesFilter(std::string_view name, double size, std::string_view filter) = 0;
    // The bytes of the files below the directory that pass the filter, recursively; while
    // `CollectIntoCopyList` is set, what it finds is appended to the work list with the row.
    virtual double CountDirectory(std::string_view path, int32_t row) = 0;
    // The progress window that carries out the operations is there.
    virtual bool ProgressWindowBuilt() const = 0;
    // Settles an existing target: 0 goes ahead.
    virtual int16_t CheckOverwrite(std::string_view path) = 0;
    // Deletes a file before another is written under its name, asking about a read-only one:
    // 1 deleted, 999 there was none; 0 or below it is still there.
    virtual int16_t KillFile(std::string& path) = 0;
    // The clusters the files of a list made elsewhere (the members of an image) take on each
    // side's drive: what the destination's space check weighs.
    virtual void CountClustersNeeded(std::span<const CopyListEntry> entries) = 0;
    // Runs an operation that the caller named and gave its entries (and what else it
    // needs), from the active side to the other, and returns its outcome; the answers
    // given hold for the rest of the command.
    virtual OperationOutcome RunOperation(FileOperation operation) = 0;
    // Reports an operation that has ended: its failures offered in the output list.
    virtual void ShowOperationErrors(OperationOutcome& outcome) = 0;
    virtual void InternalCompare() = 0;
    virtual void InternalRename() = 0;
    virtual void InternalCopy() = 0;
    virtual void InternalMove() = 0;

protected:
    App& app_;
};

}  // namespace zarvik
