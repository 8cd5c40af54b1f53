#pragma once
// The status timer, change notification and the watch folder.
#include <string_view>

#include "shared/ports/port.h"

namespace zarvik {

class StatusWatchPort : public Port {
public:
    explicit StatusWatchPort(App& app)
        : Port("Status timer and change notification"), app_(app) {}
    // The swap directory the caption shows.
    virtual void FindPagingDirectory() = 0;
    // Both sides stop watching their directories.
    virtual void CloseChangeNotifications() = 0;
    // The tick of the main window's timer `ZarvTimer`.
    virtual void Tick() = 0;
    // The side is about to read the directory (a program path): its change notification is
    // armed now, so that whatever arrives once the read has begun is seen, also before the
    // next tick.
    virtual void WatchBeforeRead(int side, std::string_view path) = 0;
protected:
    App& app_;
};

}  // namespace zarvik
