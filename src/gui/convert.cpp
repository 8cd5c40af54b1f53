/*
 * Translates single values between the control model and Qt without touching a form or widget, so
 * the functions can be called in any order. Text is the base layer: font names, filters, captions
 * and paths pass through ToQString and FromQString, UTF-8 on the model's side and UTF-16 on Qt's.
 * Fonts add a choice of host face, and paths the platform's mapping between program and host form.
 * A key, button, pointer or path without a counterpart gets a neutral result (0, the arrow, the
 * text unchanged), not an error. The list of installed font families is the one thing kept between
 * calls.
 */
#include "gui/convert.h"

#include <QFontDatabase>
#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/filesystem.h"
#include "platform/host_names.h"

namespace zarvik::gui {

QColor ToQColor(ui::Color c) {
    // The channels are read from the resolved colour, not from the raw value, so FromQColor of the
    // result need not give back the value passed in.
    c = ui::ResolveColor(c);
    return QColor(ui::RedOf(c), ui::GreenOf(c), ui::BlueOf(c));
}

// Alpha is dropped: a half-transparent red comes back as plain red.
ui::Color FromQColor(const QColor& c) { return ui::RGB(c.red(), c.green(), c.blue()); }

namespace {
// Looks for the words anywhere in the name, in any case: "Liberation Mono" counts through "mono",
// "Courier New" through "courier".
bool FixedPitchName(const QString& n) {
    for (const char* k : {"courier", "mono", "console", "consolas", "fixedsys", "terminal"})
        if (n.contains(QLatin1String(k), Qt::CaseInsensitive)) return true;
    return false;
}
}  // namespace

QString HostFontFamily(const QString& name) {
    // The layouts are measured in twips for these Windows faces; the Liberation faces have
    // the same widths, so captions and rows fit as they were laid out.
    static const std::pair<const char*, const char*> kMetricTwins[] = {
        {"Arial", "Liberation Sans"},          {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"}, {"Helvetica", "Liberation Sans"},
        {"Courier", "Liberation Mono"},        {"Courier New", "Liberation Mono"},
        {"Times", "Liberation Serif"},         {"Times New Roman", "Liberation Serif"},
    };
    // Trimmed for the comparison only; a name without an installed twin goes back exactly as
    // given.
    const QString trimmed = name.trimmed();
    for (const auto& [windows, twin] : kMetricTwins) {
        // The whole name must match: "arial" finds its twin, "Arial Black" keeps its own name.
        if (trimmed.compare(QLatin1String(windows), Qt::CaseInsensitive) != 0) continue;
        // Read once, at the first name that matches, so the application object must exist by then,
        // and fonts installed later are not noticed.
        static const QStringList installed = QFontDatabase::families();
        return installed.contains(QLatin1String(twin)) ? QString::fromLatin1(twin) : name;
    }
    return name;
}

QFont ToQFont(const ui::Font& f) {
    QFont q(HostFontFamily(ToQString(f.Name)));
    // Qt refuses sizes of zero or less; such a font keeps the application's default size.
    if (f.Size > 0) q.setPointSizeF(f.Size);
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    q.setUnderline(f.Underline);
    q.setStrikeOut(f.Strikethrough);
    // Windows font names that the host lacks still get a font of the right kind.
    q.setStyleHint(FixedPitchName(q.family()) ? QFont::TypeWriter : QFont::SansSerif);
    return q;
}

// "Text|*.txt;*.log|All|*.*" splits into four parts and gives "Text (*.txt *.log)" and "All (*)".
QStringList ToQtNameFilters(std::string_view filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Steps by pairs of description and patterns. A last description without patterns is dropped,
    // and an empty filter, which splits into one empty part, gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // "*.*" is every file on Windows; to Qt it is only the names with a period.
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        filters << parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

// For drawing only: text that can be edited must go back through platform::FromLookAlikes, as the
// binder does for a line edit, or the look-alikes would end up in the model.
QString ToDrawnText(std::string_view s) { return ToDisplayText(platform::WithLookAlikes(s)); }

ui::Font FromQFont(const QFont& q) {
    ui::Font f;
    f.Name = FromQString(q.family());
    // -1 for a font set in pixels; ToQFont then leaves the size alone.
    f.Size = q.pointSizeF();
    f.Bold = q.bold();
    f.Italic = q.italic();
    f.Underline = q.underline();
    f.Strikethrough = q.strikeOut();
    return f;
}

// The length comes from the view, so the text needs no terminating zero. Bytes that are not valid
// UTF-8 become replacement characters and do not survive the way back.
QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString ToDisplayText(std::string_view s) {
    QString q = ToQString(s);
    // Pairs go first: were lone CRs replaced before them, "a\r\nb" would become "a\n\nb", with an
    // empty line between.
    q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return q;
}

std::string FromQString(const QString& s) { return s.toStdString(); }

namespace {
// Qt keys that have a virtual-key code of their own. Letters, digits and function keys follow
// from their ranges in VirtualKeyOf.
constexpr std::pair<int, int> kKeyTable[] = {
    {Qt::Key_Backspace, ui::vk::Back},
    {Qt::Key_Tab, ui::vk::Tab},
    {Qt::Key_Backtab, ui::vk::Tab},
    {Qt::Key_Clear, ui::vk::Clear},
    {Qt::Key_Return, ui::vk::Return},
    {Qt::Key_Enter, ui::vk::Return},
    {Qt::Key_Shift, ui::vk::Shift},
    {Qt::Key_Control, ui::vk::Control},
    {Qt::Key_Alt, ui::vk::Menu},
    {Qt::Key_AltGr, ui::vk::Menu},
    {Qt::Key_Pause, ui::vk::Pause},
    {Qt::Key_CapsLock, ui::vk::Capital},
    {Qt::Key_Escape, ui::vk::Escape},
    {Qt::Key_Space, ui::vk::Space},
    {Qt::Key_PageUp, ui::vk::Prior},
    {Qt::Key_PageDown, ui::vk::Next},
    {Qt::Key_End, ui::vk::End},
    {Qt::Key_Home, ui::vk::Home},
    {Qt::Key_Left, ui::vk::Left},
    {Qt::Key_Up, ui::vk::Up},
    {Qt::Key_Right, ui::vk::Right},
    {Qt::Key_Down, ui::vk::Down},
    {Qt::Key_Select, ui::vk::Select},
    {Qt::Key_Print, ui::vk::Snapshot},
    {Qt::Key_Execute, ui::vk::Execute},
    {Qt::Key_Insert, ui::vk::Insert},
    {Qt::Key_Delete, ui::vk::Delete},
    {Qt::Key_Help, ui::vk::Help},
    {Qt::Key_Meta, ui::vk::LWin},
    {Qt::Key_Super_L, ui::vk::LWin},
    {Qt::Key_Super_R, ui::vk::RWin},
    {Qt::Key_Menu, ui::vk::Apps},
    {Qt::Key_NumLock, ui::vk::NumLock},
    {Qt::Key_ScrollLock, ui::vk::Scroll},
    {Qt::Key_Semicolon, ui::vk::Oem1},
    {Qt::Key_Colon, ui::vk::Oem1},
    {Qt::Key_Equal, ui::vk::OemPlus},
    {Qt::Key_Plus, ui::vk::OemPlus},
    {Qt::Key_Comma, ui::vk::OemComma},
    {Qt::Key_Less, ui::vk::OemComma},
    {Qt::Key_Minus, ui::vk::OemMinus},
    {Qt::Key_Underscore, ui::vk::OemMinus},
    {Qt::Key_Period, ui::vk::OemPeriod},
    {Qt::Key_Greater, ui::vk::OemPeriod},
    {Qt::Key_Slash, ui::vk::Oem2},
    {Qt::Key_Question, ui::vk::Oem2},
    {Qt::Key_QuoteLeft, ui::vk::Oem3},
    {Qt::Key_AsciiTilde, ui::vk::Oem3},
    {Qt::Key_BracketLeft, ui::vk::Oem4},
    {Qt::Key_BraceLeft, ui::vk::Oem4},
    {Qt::Key_Backslash, ui::vk::Oem5},
    {Qt::Key_Bar, ui::vk::Oem5},
    {Qt::Key_BracketRight, ui::vk::Oem6},
    {Qt::Key_BraceRight, ui::vk::Oem6},
    {Qt::Key_Apostrophe, ui::vk::Oem7},
    {Qt::Key_QuoteDbl, ui::vk::Oem7},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};
// On the numeric keypad.
constexpr std::pair<int, int> kKeypadTable[] = {
    {Qt::Key_Asterisk, ui::vk::Multiply}, {Qt::Key_Plus, ui::vk::Add},      {Qt::Key_Minus, ui::vk::Subtract},
    {Qt::Key_Period, ui::vk::Decimal},    {Qt::Key_Comma, ui::vk::Decimal}, {Qt::Key_Slash, ui::vk::Divide},
};
}  // namespace

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers mods) {
    bool keypad = mods.testFlag(Qt::KeypadModifier);
    // Qt's codes for digits and capital letters are their ASCII values, as are the virtual-key
    // codes, so they pass unchanged. On the keypad, 7 becomes Numpad0 + 7.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? ui::vk::Numpad0 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return ui::vk::F1 + (qtKey - Qt::Key_F1);
    // Asked before the general table, which would make the keypad's plus OemPlus instead of Add.
    // Keypad keys not listed here, such as Enter, fall through to it.
    if (keypad)
        for (auto [q, v] : kKeypadTable)
            if (q == qtKey) return v;
    for (auto [q, v] : kKeyTable)
        if (q == qtKey) return v;
    // RouteKeyEvent sends no key-down or key-up for 0, but still passes on the character typed.
    return 0;
}

// Other modifiers, such as the keypad's, are left out. RouteKeyEvent corrects the bit of a shift
// key that is itself pressed or released.
int ShiftStateOf(Qt::KeyboardModifiers mods) {
    int s = 0;
    if (mods & Qt::ShiftModifier) s |= ui::kShiftMask;
    if (mods & Qt::ControlModifier) s |= ui::kCtrlMask;
    if (mods & Qt::AltModifier) s |= ui::kAltMask;
    return s;
}

// The one button that caused a press or release; ButtonsOf gives the set held down, as a move or
// drop needs it.
int ButtonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return ui::kLeftButton;
        case Qt::RightButton: return ui::kRightButton;
        case Qt::MiddleButton: return ui::kMiddleButton;
        default: return 0;
    }
}

int ButtonsOf(Qt::MouseButtons b) {
    int r = 0;
    if (b & Qt::LeftButton) r |= ui::kLeftButton;
    if (b & Qt::RightButton) r |= ui::kRightButton;
    if (b & Qt::MiddleButton) r |= ui::kMiddleButton;
    return r;
}

Qt::CursorShape CursorShapeOf(int p) {
    namespace ptr = ui::pointer;
    switch (p) {
        case ptr::Cross: return Qt::CrossCursor;
        case ptr::IBeam: return Qt::IBeamCursor;
        case ptr::SizeAll: return Qt::SizeAllCursor;
        // Qt names the diagonals after the slashes: BDiag runs like "/", FDiag like "\".
        case ptr::SizeNESW: return Qt::SizeBDiagCursor;
        case ptr::SizeNS: return Qt::SizeVerCursor;
        case ptr::SizeNWSE: return Qt::SizeFDiagCursor;
        case ptr::SizeWE: return Qt::SizeHorCursor;
        case ptr::UpArrow: return Qt::UpArrowCursor;
        case ptr::Hourglass: return Qt::WaitCursor;
        case ptr::NoDrop: return Qt::ForbiddenCursor;
        case ptr::ArrowHourglass: return Qt::BusyCursor;
        case ptr::ArrowQuestion: return Qt::WhatsThisCursor;
        case ptr::Hand: return Qt::PointingHandCursor;
        default: return Qt::ArrowCursor;
    }
}

QString ToHostQPath(std::string_view programPath) {
    // An empty path stays empty and is never given to the mapping.
    if (programPath.empty()) return {};
    if (auto host = platform::ToHostPath(programPath)) return ToQString(*host);
    return ToQString(programPath);
}

std::string FromHostQPath(const QString& hostPath) {
    std::string h = FromQString(hostPath);
    if (auto p = platform::FromHostPath(h)) return *p;
    return h;
}

std::string FromDialogQPath(const QString& hostPath) {
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole text.
    // "/home/u/H:\cfg\my.cfg" leaves "H:\cfg\my.cfg".
    const std::string typed = FromQString(hostPath.mid(hostPath.lastIndexOf(QLatin1Char('/')) + 1));
    // The length test comes first because the others read up to typed[2]; the cast is needed
    // because isalpha is undefined for negative characters.
    const bool driveForm = typed.size() > 2 && std::isalpha(static_cast<unsigned char>(typed[0])) != 0 &&
                           typed[1] == ':' && typed[2] == '\\';
    // The form alone is not enough: a host file may really be called "x:\y". Only a name that also
    // maps to a host path is taken as typed; otherwise the dialog's full path is converted.
    if ((driveForm || typed.starts_with("\\\\")) && platform::ToHostPath(typed)) return typed;
    return FromHostQPath(hostPath);
}

}  // namespace zarvik::gui
