#pragma once
// Directory sizes and free space, the sort dialog, the selection window, batch select, reselect and the display filter.
#include "shared/ports/port.h"

namespace zarvik {

class SelectionPort : public Port {
public:
    explicit SelectionPort(App& app) : Port("Sizes, sorting and selection"), app_(app) {}
    // The selection window; runs `PresetAction` at once when it is set.
    virtual void ShowSelectDialog() = 0;
    // "*!ByteCount": the sizes of the selected directories.
    virtual void ByteCount() = 0;
    // Selects again the names selected when the command started.
    virtual void ReselectRememberedNames() = 0;
    // The sort order dialog of the active side.
    virtual void ShowSortDialog() = 0;
protected:
    App& app_;
};

}  // namespace zarvik
