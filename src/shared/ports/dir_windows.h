#pragma once
// What the directory windows offer the shared services below them: the buffer rings after
// the settings change, and the active listing's selection.
#include <cstdint>
#include <string>

#include "shared/ports/port.h"

namespace zarvik {

class DirWindowsPort : public Port {
public:
    explicit DirWindowsPort(App& app) : Port("Directory windows"), app_(app) {}

    // The buffer ring for the new `BufferCount`.
    virtual void InitDirectoryBuffers() = 0;
    // Rebuilds the drive rows of `DriveList` and drops the user rows.
    virtual void ReadDrives() = 0;
    // Sets `NetworkInfoRead` and `NetworkInfoRead2`.
    virtual void MarkNetworkInfoRead() = 0;
    // The first selected file of the active side joined to its path, or "" when nothing or
    // a directory is selected first.
    virtual std::string FirstSelectedFilePath() const = 0;
    // Index of the next (selected, when selectedOnly is -1) entry of the side after
    // position, or -1; the walk wraps (see `NextSelected`).
    virtual int32_t NextSelected(int32_t& position, int16_t selectedOnly, int side) const = 0;
    // Name of an entry of the side as commands use it (8.3 when `UseDOS83Names` is on).
    virtual std::string EntryName(int side, int32_t index) const = 0;

protected:
    App& app_;
};

}  // namespace zarvik
