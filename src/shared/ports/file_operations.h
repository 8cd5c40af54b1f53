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
    explicit FileOperationsPort(App& app, bool null = false) : Port("File operations", null), app_(app) {}
    // The file at path passes the filter language (directories are not tested).
    virtual bool MatchesFilter(std::string_view path, std::string_view filter, int prefix) = 0;
    // The same test on a name and size that are not looked up (an archive member's).
    virtual bool MemberMatchesFilter(std::string_view name, double size, std::string_view filter) = 0;
    // The bytes of the files below the directory that pass the filter, recursively; while
    // `CollectIntoCopyList` is set, what it finds is appended to the work list with the row.
    virtual double CountDirectory(std::string_view path, int32_t row) = 0;
    // The progress window that carries out the operations is there.
    virtual bool ProgressWindowBuilt() const = 0;
    // Settles an existing target: 0 goes ahead. The stand-in writes over nothing: an
    // existing file is kept (4, as Cancel).
    virtual int16_t CheckOverwrite(std::string_view path);
    // Deletes a file before another is written under its name, asking about a read-only one:
    // 1 deleted, 999 there was none; 0 or below it is still there. The stand-in deletes
    // nothing.
    virtual int16_t KillFile(std::string& path);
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

// The stand-in while there are no file operations: every file passes, nothing is counted.
// Test doubles derive from it (not null) to keep these answers for what they leave out.
class NullFileOperations : public FileOperationsPort {
public:
    explicit NullFileOperations(App& app, bool null = true) : FileOperationsPort(app, null) {}
    bool MemberMatchesFilter(std::string_view /*name*/, double /*size*/, std::string_view /*filter*/) override {
        return true;
    }
    bool MatchesFilter(std::string_view /*path*/, std::string_view /*filter*/, int /*prefix*/) override {
        return true;
    }
    double CountDirectory(std::string_view /*path*/, int32_t /*row*/) override { return 0; }
    bool ProgressWindowBuilt() const override { return false; }
    void ShowCopyForm() override { NotConnected(app_, "File operations"); }
    void SetWorkList(std::vector<CopyListEntry> /*entries*/) override {}
    void RunOperation(std::string_view /*name*/) override { NotConnected(app_, "File operations"); }
    void ShowOperationErrors() override {}
    void RunOperationOn(std::string_view /*operation*/, std::vector<CopyListEntry>& /*entries*/) override {
        NotConnected(app_, "File operations");
    }
    void InternalCompare() override { NotConnected(app_, "*!Compare"); }
    void InternalRename() override { NotConnected(app_, "*!Rename"); }
    void InternalCopy() override { NotConnected(app_, "*!Copy"); }
    void InternalMove() override { NotConnected(app_, "*!Move"); }
};

}  // namespace zarvik
