#pragma once
// Directory sizes and free space, the sort dialog, the selection window, batch select, reselect and the display filter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class SelectionPort : public Port {
public:
    explicit SelectionPort(App& app, bool null = true) : Port("Sizes, sorting and selection", null), app_(app) {}
    // The selection window; runs `PresetAction` at once when it is set.
    virtual void ShowSelectDialog() {
        NotAvailable(app_, "*!Select");
    }
    // "*!ByteCount": the sizes of the selected directories.
    virtual void ByteCount() {
        NotAvailable(app_, "*!ByteCount");
    }
    // The sort-order window `FormSort`.
    virtual void ShowSortDialog() {
        NotAvailable(app_, "*!SortOrder");
    }
    // Selects again the names selected when the command started.
    virtual void ReselectRememberedNames() {}
    // Counts the selected directory row (every selected one for -1) through the work
    // list's `CountDirectory` and shows its size; the stand-in leaves the row as it is.
    virtual void CalculateDirSizes(int32_t /*index*/) {}
    // Asks the user when the clusters counted for the work list do not fit on the
    // destination; a declined question sets `OperationFailed`. The stand-in asks nothing.
    virtual void CheckDestinationSpace(int /*sourceSide*/, int /*destSide*/, std::string_view /*destPath*/) {}
protected:
    App& app_;
};

}  // namespace zarvik
