#pragma once
// The drive table's provider: the drive pop-up, the network view and the drive commands.
#include <cstdint>
#include <memory>

#include "shared/command_row.h"
#include "shared/ports/drive_table.h"

namespace zarvik {

class FormDrives;

class DriveTableProvider final : public DriveTablePort {
public:
    explicit DriveTableProvider(App& app);
    ~DriveTableProvider() override;
    void ShowDrivePopup(int32_t x, int32_t y) override;
    void DriveChange() override;
    void ShowNetwork(int mode) override;

    // The pop-up, made on first use on the App's window system.
    FormDrives& Popup();

private:
    std::unique_ptr<FormDrives> popup_;
};

// False when one of the codes already had a row (nothing is registered then).
bool RegisterDriveTableCommands(CommandRegistry& rows);

}  // namespace zarvik
