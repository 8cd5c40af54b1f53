#pragma once
// The floating drive window: one button per counted row of the drive table; a left click
// shows that drive or path on the left side, a right click on the right one.
#include <cstdint>
#include <memory>

#include "shared/window_place.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

class FormDrives2 : public ui::Form {
public:
    explicit FormDrives2(ui::WindowSystem& ws);
    ui::ControlArray<ui::CommandButton> CommandDriveList{*this, "CommandDriveList"};

    double ButtonWidth = 0;  // twips; below 1 until the first activation
    bool Placing = false;    // the activation moves the window: Resize waits
};

class DriveWindow {
public:
    explicit DriveWindow(App& app);
    ~DriveWindow();
    DriveWindow(const DriveWindow&) = delete;
    DriveWindow& operator=(const DriveWindow&) = delete;

    // Modeless, where it stands (it takes its stored place on activation when it was closed).
    void Show();
    bool IsVisible() const;
    // Closed by the program (the main window is minimised): its place is kept.
    void Unload();
    // Moves and sizes the window as the settings file wants it; gives back the place taken.
    WindowPlace Place(const WindowPlace& wanted);

    FormDrives2& Form();

private:
    void Activate(FormDrives2& f);
    void LayOut(FormDrives2& f);
    void ButtonUp(FormDrives2& f, int index, int button);

    App& app_;
    std::unique_ptr<FormDrives2> form_;
};

}  // namespace zarvik
