#pragma once
// The work list, the file filter language and the file operations.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class FileOperationsPort : public Port {
public:
    explicit FileOperationsPort(App& app, bool null = true) : Port("File operations", null), app_(app) {}
    // The entry at path passes the filter; the stand-in lets everything pass.
    virtual bool MatchesFilter(std::string_view /*path*/, std::string_view /*filter*/, int /*prefix*/) {
        return true;
    }
    // Settles an existing target: 0 goes ahead. The stand-in writes over nothing: an
    // existing file is kept (4, as Cancel).
    virtual int16_t CheckOverwrite(std::string_view path);
    // Runs the operation named by `CopyCommand` over the work list.
    virtual void ShowCopyForm() {
        NotAvailable(app_, "File operations");
    }
    // Reports the operation that `ShowCopyForm` ran.
    virtual void ShowOperationErrors() {}
    virtual void InternalCompare() {
        NotAvailable(app_, "*!Compare");
    }
    virtual void InternalRename() {
        NotAvailable(app_, "*!Rename");
    }
    virtual void InternalCopy() {
        NotAvailable(app_, "*!Copy");
    }
    virtual void InternalMove() {
        NotAvailable(app_, "*!Move");
    }
protected:
    App& app_;
};

}  // namespace zarvik
