#pragma once
// Values shared by the control model, the window systems and the windows written on them:
// colours, fonts, key codes, shift and button masks, message-box flags.
#include <cstdint>
#include <string>

namespace zarvik::ui {

// Colours are Windows COLORREF values: 0x00BBGGRR, red in the low byte. A value with the top
// bit set (0x800000nn) names system colour nn, as the classic controls store them; see
// ResolveColor.
using Color = uint32_t;
// A colour as the settings file keeps it (a signed number).
inline Color AsColor(int32_t c) { return static_cast<Color>(c); }
constexpr Color RGB(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

// System colours (index into the system palette with the top bit set).
inline constexpr Color kSysScrollBar = 0x80000000;
inline constexpr Color kSysDesktop = 0x80000001;
inline constexpr Color kSysActiveCaption = 0x80000002;
inline constexpr Color kSysInactiveCaption = 0x80000003;
inline constexpr Color kSysMenu = 0x80000004;
inline constexpr Color kSysWindow = 0x80000005;
inline constexpr Color kSysWindowText = 0x80000008;
inline constexpr Color kSysButtonFace = 0x8000000F;
inline constexpr Color kSysButtonShadow = 0x80000010;
inline constexpr Color kSysButtonText = 0x80000012;
inline constexpr Color kSysHighlight = 0x8000000D;
inline constexpr Color kSysHighlightText = 0x8000000E;
inline constexpr Color kSysInfoBackground = 0x80000018;
// A plain 0x00BBGGRR value for any colour, system colours mapped through a fixed palette.
Color ResolveColor(Color c);

struct Font {
    std::string Name = "MS Sans Serif";
    double Size = 8.25;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    bool operator==(const Font&) const = default;
};

// Shift state of mouse and key events.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;
// The character KeyPress reports for Enter.
inline constexpr int kEnterKey = 13;
// Mouse buttons.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// Windows virtual-key codes, as KeyDown and KeyUp report them.
namespace vk {
inline constexpr int LButton = 1, RButton = 2, Cancel = 3, MButton = 4;
inline constexpr int Back = 8, Tab = 9, Clear = 12, Return = 13;
inline constexpr int Shift = 16, Control = 17, Menu = 18, Pause = 19, Capital = 20;
inline constexpr int Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36;
inline constexpr int Left = 37, Up = 38, Right = 39, Down = 40;
inline constexpr int Select = 41, Print = 42, Execute = 43, Snapshot = 44, Insert = 45, Delete = 46, Help = 47;
// '0'..'9' are 48..57 and 'A'..'Z' are 65..90, as their characters.
inline constexpr int LWin = 91, RWin = 92, Apps = 93;
inline constexpr int Numpad0 = 96;  // .. Numpad9 = 105
inline constexpr int Multiply = 106, Add = 107, Separator = 108, Subtract = 109, Decimal = 110, Divide = 111;
inline constexpr int F1 = 112;  // .. F24 = 135
inline constexpr int NumLock = 144, Scroll = 145;
inline constexpr int Oem1 = 186;  // ";:"
inline constexpr int OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190;
inline constexpr int Oem2 = 191;    // "/?"
inline constexpr int Oem3 = 192;    // "`~"
inline constexpr int Oem4 = 219;    // "[{"
inline constexpr int Oem5 = 220;    // "\|"
inline constexpr int Oem6 = 221;    // "]}"
inline constexpr int Oem7 = 222;    // "'\""
inline constexpr int Oem102 = 226;  // "<>" of European keyboards
constexpr int F(int n) { return F1 + n - 1; }
}  // namespace vk

// Message boxes: buttons, icon and default-button flags are added; the answer is one of the
// results.
namespace mb {
inline constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
inline constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
inline constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
inline constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}  // namespace mb

// Mouse pointers (MousePointer of controls and of the screen).
namespace pointer {
inline constexpr int Default = 0, Arrow = 1, Cross = 2, IBeam = 3, SizeAll = 5, SizeNESW = 6, SizeNS = 7, SizeNWSE = 8,
                     SizeWE = 9, UpArrow = 10, Hourglass = 11, NoDrop = 12, ArrowHourglass = 13, ArrowQuestion = 14,
                     Hand = 99;
}  // namespace pointer

enum class ScaleMode { Twips = 1, Pixels = 3 };
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };
// Form border styles, numbered as the classic property.
enum class BorderStyle {
    None = 0,
    FixedSingle = 1,
    Sizable = 2,
    FixedDialog = 3,
    FixedToolWindow = 4,
    SizableToolWindow = 5
};
enum class Alignment { Left = 0, Right = 1, Center = 2 };
// Why a form is being unloaded (QueryUnload and Unload).
enum class UnloadMode { FormControlMenu = 0, FormCode = 1, AppWindows = 2, TaskManager = 3, FormOwner = 4 };

}  // namespace zarvik::ui
