#pragma once
// What loading and saving the settings and "*!Set" need from windows and subsystems that
// are not part of the settings code. The owners fill these in when their pieces exist; an
// empty hook is a step that is skipped, and the settings values are still read or set.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/window_place.h"

namespace zarvik {

struct Options;

struct SettingsHooks {
    // ---- screen ------------------------------------------------------------------------
    // Screen width and height in twips; without a window system a 1024 x 768 screen at
    // 15 twips per pixel.
    std::function<int32_t()> ScreenWidthTwips;
    std::function<int32_t()> ScreenHeightTwips;
    std::function<float()> TwipsPerPixelX;  // 15 when unset
    std::function<float()> TwipsPerPixelY;

    // ---- messages ----------------------------------------------------------------------
    std::function<void(std::string_view text)> MessageBox;  // OK button only

    // ---- directory windows -------------------------------------------------------------
    std::function<void()> ReadDrives;            // rebuilds the drive rows, drops the user rows
    std::function<void()> InitDirectoryBuffers;  // the buffer ring for the new `BufferCount`
    std::function<void()> MarkNetworkInfoRead;   // sets `NetworkInfoRead` and `NetworkInfoRead2`

    // ---- button bank -------------------------------------------------------------------
    std::function<void()> LoadButtons;    // bank labels to match columns x rows
    std::function<void()> SetSliderMain;  // bank sliders and button count

    // ---- archive requester -------------------------------------------------------------
    std::function<void(int16_t value)> SetArchiveWait;      // `CheckWait`
    std::function<void(int16_t value)> SetArchiveKeypress;  // `CheckKey`
    std::function<void(int16_t value)> SetArchiveForce;     // `CheckForce`
    std::function<void(std::string_view text)> SetArchiveOptionText;  // `TextAH`
    std::function<void(std::string_view name)> SelectArchiver;  // `ComboArchiver`, runs its click

    // ---- main window -------------------------------------------------------------------
    std::function<void(int16_t value)> SetAlwaysOnTop;  // `CheckAlwaysOnTop`, runs its click
    std::function<void(int16_t state)> SetWindowState;  // 0 normal, 1 minimised, 2 maximised
    // Moves and sizes the main window; fields left empty stay.
    std::function<void(std::optional<float> left, std::optional<float> top, std::optional<float> width,
                       std::optional<float> height)>
        MoveMainWindow;
    std::function<void()> HideMainWindow;
    std::function<void(int32_t interval)> SetTimerInterval;  // `ZarvTimer`
    std::function<void(int16_t value)> SetFilterBox;         // `CheckFilter`
    std::function<void()> ToggleTreeFiles;                   // `CheckTreeFiles`
    std::function<void()> ApplyRowFont;
    std::function<void()> LayoutMainWindow;  // the resize handling: lays the whole window out
    // Copies the state of the windows and controls the file carries into their mirrors in
    // `Options` (main and drive window places and state, archive requester boxes, pop-up
    // window size) just before the settings are written.
    std::function<void(Options& o)> GatherWindowValues;

    // ---- drive window ------------------------------------------------------------------
    // Moves and sizes the drive window and gives back the place it took.
    std::function<WindowPlace(const WindowPlace& wanted)> PlaceDriveWindow;

    // ---- pop-up menu window ------------------------------------------------------------
    std::function<void(const std::vector<PopupLabel>& labels)> SetPopupLabels;  // `LabelContext`
    std::function<void(float width, float height)> SizePopupWindow;            // `FormContext`

    // ---- commands ----------------------------------------------------------------------
    // The text a command works on when run from a bank button: its argument when one was
    // given and is not empty, else command line 0 of the button in the clicked layer.
    std::function<std::string(int16_t button)> GetButtonArgument;
    // "*!LoadConfig": the first selected file of the active side joined to its path, or ""
    // when nothing or a directory is selected first.
    std::function<std::string()> FirstSelectedFilePath;
    // "*!LoadConfig": the menu button's click handling, whose configuration menu sees
    // `ReloadPending`, takes `CommandArgument` as the file, reloads and applies.
    std::function<void()> RunMenuButton;
};

}  // namespace zarvik
