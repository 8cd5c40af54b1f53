#pragma once
// The status timer, change notification and the watch folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class StatusWatchPort : public Port {
public:
    explicit StatusWatchPort(App& app, bool null = true) : Port("Status timer and change notification", null), app_(app) {}
    // The swap directory the caption shows.
    virtual void FindPagingDirectory() {}
    // Both sides stop watching their directories.
    virtual void CloseChangeNotifications() {}
protected:
    App& app_;
};

}  // namespace zarvik
