/*
 * Hands each call of the port on to the directory windows' free functions, with `zarvik::` where a
 * method of the same name would otherwise hide the function.
 */
#include "dirwindows/dir_windows_provider.h"

#include "app/app.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/drive_table.h"
#include "dirwindows/listing_access.h"
#include "shared/paths.h"

namespace zarvik {

void DirWindowsProvider::InitDirectoryBuffers() { zarvik::InitDirectoryBuffers(app_); }

void DirWindowsProvider::ReadDrives() { zarvik::ReadDrives(app_); }

void DirWindowsProvider::MarkNetworkInfoRead() {
    app_.NetworkInfoRead = kTrue;
    app_.NetworkInfoRead2 = kTrue;
}

// Empty when `FirstSelected` gives a negative index; 0 is a valid entry, joined to the active
// side's path.
std::string DirWindowsProvider::FirstSelectedFilePath() const {
    const int32_t first = FirstSelected(app_, kTrue);
    if (first < 0) return {};
    return JoinPath(app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath, zarvik::EntryName(app_, first));
}

int32_t DirWindowsProvider::NextSelected(int32_t& position, int16_t selectedOnly, int side) const {
    return zarvik::NextSelected(app_, position, selectedOnly, side);
}

std::string DirWindowsProvider::EntryName(int side, int32_t index) const {
    // Entry names are read through the active side; the side asked for is active only for
    // the moment of the read.
    const int16_t active = app_.ActiveSide;
    app_.ActiveSide = static_cast<int16_t>(side);
    std::string name = zarvik::EntryName(app_, index);
    // Put back before returning, since commands act on the active side; the name is already in a
    // local string by then.
    app_.ActiveSide = active;
    return name;
}

}  // namespace zarvik
