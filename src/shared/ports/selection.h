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
protected:
    App& app_;
};

}  // namespace zarvik
