#pragma once
// The directory windows as the shared services below them reach them.
#include "shared/ports/dir_windows.h"

namespace zarvik {

class DirWindowsProvider final : public DirWindowsPort {
public:
    explicit DirWindowsProvider(App& app) : DirWindowsPort(app) {}
    void InitDirectoryBuffers() override;
    void ReadDrives() override;
    void MarkNetworkInfoRead() override;
    std::string FirstSelectedFilePath() const override;
    int32_t NextSelected(int32_t& position, int16_t selectedOnly, int side) const override;
    std::string EntryName(int side, int32_t index) const override;
};

}  // namespace zarvik
