#pragma once
// The histories, the path log, the drive window and the menu button as the rest of the
// program reaches them.
#include "dirwindows/drive_window.h"
#include "dirwindows/path_history.h"
#include "shared/ports/histories.h"

namespace zarvik {

class FormMain;

class HistoriesProvider final : public HistoriesPort {
public:
    HistoriesProvider(App& app, FormMain& form);
    void AddToHistory(int side, std::string_view path) override;
    void RunMenuButton() override;
    WindowPlace PlaceDriveWindow(const WindowPlace& wanted) override;
    void ShowDriveWindow() override;
    bool DriveWindowIsVisible() override;
    void UnloadDriveWindow() override;
    bool PathLogWindowVisible() override;
    void ShowPathLogWindow(bool show) override;
    void ShowPathHistory(int side) override;
    void EditFileFilter(int button) override;

    PathHistories& Histories() { return histories_; }
    DriveWindow& Drives() { return drives_; }

private:
    FormMain& form_;
    PathHistories histories_;
    DriveWindow drives_;
};

}  // namespace zarvik
