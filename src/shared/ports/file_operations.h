#pragma once
// The work list, the file filter language and the file operations.
#include <cstdint>
#include <string>
#include <string_view>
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
    // Runs the operation named by `CopyCommand` over the work list.
    virtual void ShowCopyForm() = 0;
    // A work list made elsewhere (the members of an image) becomes the work list: entries 0
    // to its last, with the clusters its files take on each side's drive.
    virtual void SetWorkList(std::vector<CopyListEntry> entries) = 0;
    // Names the operation and runs it over the work list.
    virtual void RunOperation(std::string_view name) = 0;
    // Reports the operation that `ShowCopyForm` ran.
    virtual void ShowOperationErrors() = 0;
    // Runs the operation over the entries as its work list (`ShowCopyForm`); the entries
    // get back the states it left in them.
    virtual void RunOperationOn(std::string_view operation, std::vector<CopyListEntry>& entries) = 0;
    virtual void InternalCompare() = 0;
    virtual void InternalRename() = 0;
    virtual void InternalCopy() = 0;
    virtual void InternalMove() = 0;

protected:
    App& app_;
};

}  // namespace zarvik
