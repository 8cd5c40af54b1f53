#pragma once
// Keys of the main window, seen before the focused control: cursor movement and paging in
// the active directory window, Space and Enter on the cursor row, the type-ahead search, the
// drive pop-ups, the global cancel; every key not used here goes on to the hotkeys.

namespace zarvik {

struct App;
class FormMain;

// Key codes the main window acts on (Windows virtual-key codes).
namespace key {
inline constexpr int Backspace = 8;
inline constexpr int Enter = 13;
inline constexpr int Shift = 16;
inline constexpr int Esc = 27;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int F1 = 112;
inline constexpr int F2 = 113;
inline constexpr int Period = 190;
}  // namespace key

// KeyDown of the main window. Shift state: 1 Shift, 2 Ctrl, 4 Alt, added. A key code set to
// 0 is swallowed. Other parts call it to simulate keys (Enter, Alt+F1, Alt+F2).
void MainFormKeyDown(App& app, int& keyCode, int& shift);
// KeyUp of the main window: the end of a held Shift.
void MainFormKeyUp(App& app, int keyCode, int shift);

// Connects the main window's key events, and the keys it hears in the program's other windows.
void ConnectKeyboard(App& app, FormMain& form);
// The other windows' keys no longer reach the main window (it goes).
void DisconnectKeyboard(FormMain& form);

}  // namespace zarvik
